// The language server as its clients meet it: the real program started with --lsp, spoken to in
// Content-Length frames over its standard input and output.
#include "app/lspprotocol.h"
#include "app/lsptext.h"
#include "app/lsptexts.h"
#include "campaigns/campaigncheck.h"
#include "campaigns/checktexts.h"
#include "campaigns/fieldcheck.h"
#include "common/inerttext.h"
#include "common/textfile.h"
#include "common/textencoding.h"
#include "editor/editortexts.h"
#include "lua/luaengine.h"
#include "platform.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <functional>
#include <tuple>

namespace {

// How long a test waits for an answer before it fails: a hung server fails, it never hangs a run.
constexpr int kPatienceMs = 60000;

// Creates the missing folders first, because QFile makes the file but not the folders above it. An
// existing file is replaced, which lets the rows of a data-driven test write the same path one
// after another.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// The tests both send these URIs and compare the server's answers with them as strings, so they go
// through this one spelling: a local path made a file URL, with everything that needs it
// percent-encoded.
QString uriOf(const QString &path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

QByteArray mission(const QByteArray &body, const QByteArray &before = {})
{
    return before + "function LoadMission(id)\n\tNewMission = {}\n\tNewMission.Typ = 1\n" + body
        + "\tAIM_AddMission(NewMission)\nend\n";
}

// A protocol position: line and character both count from 0. What one character unit is depends on
// the encoding agreed on at initialize.
QJsonObject position(int line, int character)
{
    return {{"line", line}, {"character", character}};
}

// The params shared by the requests that ask about one place, such as hover, completion and
// definition.
QJsonObject at(const QString &uri, int line, int character)
{
    return {{"textDocument", QJsonObject{{"uri", uri}}}, {"position", position(line, character)}};
}

QJsonObject documentParams(const QString &uri)
{
    return {{"textDocument", QJsonObject{{"uri", uri}}}};
}

// The server as a client holds it: every byte it writes must be a frame.
class Client
{
public:
    // Starts a server of its own for each Client, so no open document or negotiated setting passes
    // from one test or data row to the next.
    explicit Client(const QStringList &arguments = {"--lsp"})
    {
        m_process.setProgram(QStringLiteral(GRIMWAKE_EDITOR));
        m_process.setArguments(arguments);
        // Standard error stays out of standard output. With the channels merged, a log line would
        // land between the frames and take would count it as garbage.
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        m_process.waitForStarted();
    }

    // A failing QVERIFY or QCOMPARE returns from the middle of a test, so this is where a server
    // that was never told to exit gets ended. After a test that used ended there is nothing left
    // to kill.
    ~Client()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    QProcess &process() { return m_process; }
    // Bytes it wrote that were no frame; empty while it spoke only the protocol.
    const QByteArray &garbage() const { return m_garbage; }

    // Sends the bytes as they are, with no frame added, which is how the tests deliver broken
    // headers and bodies. Waiting for the write matters because these tests run no event loop that
    // would push the data out later.
    void write(const QByteArray &raw)
    {
        m_process.write(raw);
        m_process.waitForBytesWritten();
    }

    // Takes the message by value because it adds the jsonrpc member itself; callers give only the
    // id, method and params.
    void send(QJsonObject message)
    {
        message.insert("jsonrpc", "2.0");
        write(lspFrame(message));
    }

    // Returns the id to wait for without waiting, so a caller could have several requests under
    // way. Ids count up from 1 within one Client.
    int request(const QString &method, const QJsonValue &params = QJsonObject())
    {
        send({{"id", ++m_lastId}, {"method", method}, {"params", params}});
        return m_lastId;
    }

    void notify(const QString &method, const QJsonValue &params = QJsonObject())
    {
        send({{"method", method}, {"params", params}});
    }

    // The next message that satisfies wanted; messages before it are kept for later questions.
    std::optional<QJsonObject> next(const std::function<bool(const QJsonObject &)> &wanted)
    {
        // One deadline covers the whole search. Messages that arrive but do not match do not start
        // the time again, so a server that keeps talking cannot hold the test past the limit.
        const QDeadlineTimer deadline(kPatienceMs);
        for (;;) {
            // Searches what is already queued before it reads more, oldest message first. A match
            // is taken out of the queue, so the same message cannot answer two questions, while
            // the ones passed over stay in their order.
            for (qsizetype i = 0; i < m_messages.size(); ++i) {
                if (wanted(m_messages[i]))
                    return m_messages.takeAt(i);
            }
            // Ends the search with nothing when the time is up or no further output came, which is
            // also what happens once the server is gone. Callers turn the empty optional into a
            // test failure.
            if (deadline.hasExpired() || !readMore(deadline))
                return std::nullopt;
        }
    }

    // An answer is told from the server's own messages by having no method: a request from the
    // server could carry the same id. Error answers match too, so the caller has to look at result
    // or error.
    std::optional<QJsonObject> response(const QJsonValue &id)
    {
        return next([id](const QJsonObject &message) {
            return !message.contains("method") && message.value("id") == id;
        });
    }

    // On a timeout it returns an object with neither result nor error, only "no answer" and the
    // method's name. value("result") is then undefined, which differs from both null and an empty
    // array in a comparison.
    QJsonObject call(const QString &method, const QJsonValue &params = QJsonObject())
    {
        return response(request(method, params)).value_or(QJsonObject{{"no answer", method}});
    }

    // The next publication of the document's diagnostics (its params) that satisfies wanted.
    std::optional<QJsonObject> published(const QString &uri, const std::function<bool(const QJsonObject &)> &wanted)
    {
        // Publications for other documents, and those that wanted turns down, stay queued. A later
        // question may therefore meet an older publication first, which is why tests that care
        // about the text's state ask for its version.
        const std::optional<QJsonObject> message = next([&](const QJsonObject &message) {
            const QJsonObject params = message.value("params").toObject();
            return message.value("method") == "textDocument/publishDiagnostics" && params.value("uri") == uri
                && wanted(params);
        });
        return message ? std::optional(message->value("params").toObject()) : std::nullopt;
    }

    // The diagnostics of the document once a publication of them satisfies wanted.
    std::optional<QJsonArray> diagnostics(const QString &uri, const std::function<bool(const QJsonArray &)> &wanted)
    {
        // Like published, but wanted sees only the list of findings. Checks are answered in
        // several steps, so the usual question is for the first list that holds a certain code,
        // not simply for the next list.
        const std::optional<QJsonObject> published = next([&](const QJsonObject &message) {
            const QJsonObject params = message.value("params").toObject();
            return message.value("method") == "textDocument/publishDiagnostics" && params.value("uri") == uri
                && wanted(params.value("diagnostics").toArray());
        });
        if (!published)
            return std::nullopt;
        return published->value("params").toObject().value("diagnostics").toArray();
    }

    // Does the whole opening handshake: the request, the wait for its answer, then the initialized
    // notification. It returns the full message, with the server's capabilities under result. A
    // null processId means there is no client process for the server to watch.
    QJsonObject initialize(const QString &workspace, const QJsonObject &capabilities = {}, const QJsonValue &processId = QJsonValue::Null)
    {
        const QJsonObject result = call("initialize", QJsonObject{{"processId", processId},
                                                                  {"rootUri", uriOf(workspace)},
                                                                  {"capabilities", capabilities}});
        notify("initialized");
        return result;
    }

    // Hands the server the text as the editor holds it. The file on disk may hold something else
    // or not exist, which several tests use to check a script without writing it.
    void open(const QString &path, const QString &text, int version = 1)
    {
        notify("textDocument/didOpen",
               QJsonObject{{"textDocument", QJsonObject{{"uri", uriOf(path)}, {"languageId", "lua"}, {"version", version},
                                                        {"text", text}}}});
    }

    // A single change without a range replaces the whole text. Callers pass a version higher than
    // the one before, as the protocol asks.
    void change(const QString &path, const QString &text, int version)
    {
        notify("textDocument/didChange",
               QJsonObject{{"textDocument", QJsonObject{{"uri", uriOf(path)}, {"version", version}}},
                           {"contentChanges", QJsonArray{QJsonObject{{"text", text}}}}});
    }

    // The exit status once it ended by itself; -1 when it did not. What it wrote last is read.
    int ended()
    {
        // A crash counts as not having ended by itself: it gives -1 just as a timeout does, so it
        // cannot be mistaken for an exit status of 0 or 1.
        if (!m_process.waitForFinished(kPatienceMs) || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        // The last output may still sit in the process's buffer. Reading it here lets a garbage
        // check after ended cover everything the server wrote.
        take();
        return m_process.exitCode();
    }

    // The messages read and not yet asked for.
    const QList<QJsonObject> &unread() const { return m_messages; }

private:
    bool readMore(const QDeadlineTimer &deadline)
    {
        // A wait for a write reads what arrives meanwhile: that output is there to take, not to wait for.
        if (m_process.bytesAvailable() == 0
            && !m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
        // True means that something was read, not that a message is complete: half a frame stays
        // in m_buffer. next simply looks at its queue again and comes back for the rest.
        take();
        return true;
    }

    // Cuts the collected output into frames. Complete JSON objects go to m_messages, an unfinished
    // frame waits in m_buffer for more bytes, and whatever breaks the format goes to m_garbage,
    // which the tests expect to be empty.
    void take()
    {
        m_buffer += m_process.readAllStandardOutput();
        for (;;) {
            static const QByteArray head = "Content-Length: ";
            // The pipe can split the output anywhere, even inside the header's name. A short rest
            // that still agrees with the start of the header is kept; an empty buffer agrees as
            // well and ends the loop here.
            if (m_buffer.size() < head.size() && head.startsWith(m_buffer))
                return;
            // Once the output is out of step there is no telling where the next frame begins, so
            // everything collected is moved to the garbage rather than searched for a new start.
            if (!m_buffer.startsWith(head)) {
                m_garbage += m_buffer;
                m_buffer.clear();
                return;
            }
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // Takes the number between the header's name and the blank line, so the length has to
            // be the frame's only header. For "Content-Length: 2\r\n\r\n{}" the blank line is
            // found at 17, the number is "2", and the frame takes 17 + 4 + 2 = 23 bytes.
            const qsizetype length = m_buffer.mid(head.size(), end - head.size()).toLongLong();
            // The body has not fully arrived. The header stays in the buffer too and is read again
            // on the next call.
            if (m_buffer.size() < end + 4 + length)
                return;
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(m_buffer.mid(end + 4, length), &error);
            if (error.error != QJsonParseError::NoError || !document.isObject())
                m_garbage += m_buffer.mid(end + 4, length);
            else
                m_messages.append(document.object());
            // Removes one whole frame and goes round again, because one read can bring several
            // frames together.
            m_buffer.remove(0, end + 4 + length);
        }
    }

    QProcess m_process;
    // Output not yet cut into frames; between calls of take it is empty or holds the start of one
    // frame.
    QByteArray m_buffer;
    QByteArray m_garbage;
    // Messages in the order they arrived, until next hands them out.
    QList<QJsonObject> m_messages;
    int m_lastId = 0;
};

bool hasCode(const QJsonArray &diagnostics, const QString &code)
{
    for (const QJsonValue &diagnostic : diagnostics) {
        if (diagnostic.toObject().value("code") == code)
            return true;
    }
    return false;
}

QJsonObject withCode(const QJsonArray &diagnostics, const QString &code)
{
    for (const QJsonValue &diagnostic : diagnostics) {
        if (diagnostic.toObject().value("code") == code)
            return diagnostic.toObject();
    }
    return {};
}

// The line the finding starts on, counted from 0, or -1 when any member on the way to it is
// missing.
int lineOf(const QJsonObject &diagnostic)
{
    return diagnostic.value("range").toObject().value("start").toObject().value("line").toInt(-1);
}

// The index into text of a client's position, counted in encoding ("utf-8" or "utf-16"); the
// text's lines end at "\n".
qsizetype indexOf(const QString &text, const QJsonObject &position, const QString &encoding)
{
    // Steps over one line break for each line. The position must lie inside the text: a line past
    // the end would make the search fail and start over at index 0.
    qsizetype index = 0;
    for (int line = position.value("line").toInt(); line > 0; --line)
        index = text.indexOf('\n', index) + 1;
    // Walks the line character by character and takes each one's size in the client's units off
    // the count. A surrogate pair is taken whole: an emoji moves the index by 2, but costs 2 units
    // in UTF-16 and 4 in UTF-8, and "ż" moves it by 1 and costs 1 or 2.
    for (int units = position.value("character").toInt(); units > 0;) {
        const qsizetype size = text[index].isHighSurrogate() ? 2 : 1;
        units -= encoding == "utf-8" ? int(text.mid(index, size).toUtf8().size()) : int(size);
        index += size;
    }
    return index;
}

// The text with a client's text edits made, as a client makes them.
QString applyEdits(QString text, const QJsonArray &edits, const QString &encoding)
{
    // All positions refer to the text before any edit, so every one of them is turned into an
    // index before the first replacement is made.
    QList<std::tuple<qsizetype, qsizetype, QString>> places;
    for (const QJsonValue &edit : edits) {
        const QJsonObject range = edit.toObject().value("range").toObject();
        places.append({indexOf(text, range.value("start").toObject(), encoding),
                       indexOf(text, range.value("end").toObject(), encoding), edit.toObject().value("newText").toString()});
    }
    // Sorted by where they start and then made from the last to the first. Turning "Mony" into
    // "Money" adds one character, so going forwards each later index would be off by one more.
    std::sort(places.begin(), places.end());
    for (qsizetype i = places.size() - 1; i >= 0; --i) {
        const auto &[start, end, with] = places[i];
        text.replace(start, end - start, with);
    }
    return text;
}

// The code actions of the findings on one line (from 0) of the document; only, when given: the
// kinds asked for.
QJsonArray codeActions(Client &client, const QString &path, int line, const QJsonArray &diagnostics,
                       const QJsonValue &only = QJsonValue::Undefined)
{
    // An undefined only leaves the member out of the request altogether, which is not the same as
    // sending an empty list of kinds.
    QJsonObject context{{"diagnostics", diagnostics}};
    if (!only.isUndefined())
        context.insert("only", only);
    // The range covers just the first character of the line, a tab in these scripts. The tests
    // expect the fixes of a finding on that line all the same, wherever in the line the faulty
    // name stands.
    return client
        .call("textDocument/codeAction",
              QJsonObject{{"textDocument", QJsonObject{{"uri", uriOf(path)}}},
                          {"range", QJsonObject{{"start", position(line, 0)}, {"end", position(line, 1)}}},
                          {"context", context}})
        .value("result")
        .toArray();
}

} // namespace

// The tests share one game folder on disk but send their scripts as opened text, so the missions
// written by initTestCase stay as they were. The tests that need a file in a certain encoding use
// folders of their own beside the game.
class TestLsp : public QObject
{
    Q_OBJECT

private:
    // Deleted with everything in it when the test object goes.
    QTemporaryDir m_dir;
    QString m_game;     // a game folder with two campaigns
    QString m_campaign; // "Kampania", the one the tests work in
    QString m_other;    // "Obca", another campaign of the same game

    // Without a campaign it means m_campaign. The paths are set by initTestCase, which Qt Test
    // runs before the first test and also before the functions that supply the data.
    QString missionPath(const QString &mission, const QString &campaign = QString()) const
    {
        return (campaign.isEmpty() ? m_campaign : campaign) + "/BriefingRoom/" + mission + "/Mission.lua";
    }

    // The campaign check of the fixture with the mission's script as given: what the window shows.
    QString campaignText(const QString &mission, const QByteArray &script, CampaignFinding::Kind kind)
    {
        // Runs the check in the test's own process. The expected text thus comes from the code
        // that makes it, and a changed wording needs no change here.
        const CampaignReport report = checkCampaign(m_campaign + "/BriefingRoom", mission, script);
        for (const CampaignFinding &finding : report.findings) {
            if (finding.mission == mission && finding.kind == kind)
                return finding.text;
        }
        // Returned as if it were a text, so that a missing finding shows up as a readable
        // difference in the comparison.
        return "no such finding";
    }

private slots:
    // Builds the game. M00 leads to M01 and M01 to M02, where the chain ends; no script names M03,
    // which makes it the mission that cannot be reached. The other campaign has an M00 only.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The temporary folder's path may itself contain a symbolic link. With links resolved, the
        // URIs built here can be compared with those the server works out from the disk.
        m_game = QFileInfo(m_dir.path()).canonicalFilePath() + "/gra";
        m_campaign = m_game + "/Data/Campaigns/Kampania";
        m_other = m_game + "/Data/Campaigns/Obca";
        writeFile(missionPath("M00"), mission("\tNewMission.NextMission = 1\n"));
        writeFile(missionPath("M01"), mission("\tNewMission.NextMission = 2\n"));
        writeFile(missionPath("M02"), mission(""));
        writeFile(missionPath("M03"), mission(""));
        writeFile(m_campaign + "/BriefingRoom/Missions.lua", "Missions = {}\n");
        writeFile(missionPath("M00", m_other), mission(""));
    }

    // A frame or message that is no request gets its error, and the server answers what follows.
    void malformedMessagesAreAnsweredAndTheServerGoesOn_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QList<int>>("errors");
        QTest::addColumn<bool>("nullId");
        // Gives the body its true length, so the rows built with it have their fault in the
        // content and not in the frame.
        const auto frame = [](const QByteArray &body) { return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body; };
        // When the frame or the JSON cannot be read there is no id to answer to, so these rows
        // expect an error with a null id.
        const QList<int> parse{LspErrorCode::ParseError};
        const QList<int> invalid{LspErrorCode::InvalidRequest};
        QTest::newRow("no header at all") << QByteArray("hello\r\n\r\n") << parse << true;
        QTest::newRow("header without its length") << QByteArray("Content-Type: x\r\n\r\n{}") << parse << true;
        QTest::newRow("negative length") << QByteArray("Content-Length: -5\r\n\r\n{}") << parse << true;
        QTest::newRow("length that is no number") << QByteArray("Content-Length: 1e3\r\n\r\n") << parse << true;
        QTest::newRow("length given twice") << QByteArray("Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}") << parse << true;
        // The number fits into 64 bits and is a valid length in form. The error has to come at
        // once: a server that waited for the body would wait until its input ends.
        QTest::newRow("huge length, nothing behind it") << QByteArray("Content-Length: 999999999999999999\r\n\r\n{") << parse << true;
        QTest::newRow("header that never ends") << QByteArray(20000, 'x') << parse << true;
        QTest::newRow("body that is no JSON") << frame("{\"jsonrpc\": ") << parse << true;
        // The size is given because a literal turned into a QByteArray without one would stop at
        // the NUL and leave just "{".
        QTest::newRow("body with a NUL") << frame(QByteArray("{\0}", 3)) << parse << true;
        QTest::newRow("JSON array") << frame("[1, 2]") << invalid << true;
        // The request is invalid but its id can be read, so the error carries that id. An id that
        // is itself an object, as in the next row, cannot be used and the answer's id is null.
        QTest::newRow("no jsonrpc member") << frame("{\"id\": 5, \"method\": \"shutdown\"}") << invalid << false;
        QTest::newRow("id that is an object") << frame("{\"jsonrpc\": \"2.0\", \"id\": {}, \"method\": \"x\"}") << invalid << true;
        QTest::newRow("method that is a number") << frame("{\"jsonrpc\": \"2.0\", \"id\": 5, \"method\": 7}") << invalid << false;
        QTest::newRow("params that are a number")
            << frame("{\"jsonrpc\": \"2.0\", \"id\": 5, \"method\": \"textDocument/hover\", \"params\": 3}")
            << QList<int>{LspErrorCode::InvalidParams} << false;
        QTest::newRow("unknown method") << frame("{\"jsonrpc\": \"2.0\", \"id\": 5, \"method\": \"textDocument/rename\"}")
                                        << QList<int>{LspErrorCode::MethodNotFound} << false;
        QTest::newRow("hover without a position")
            << frame("{\"jsonrpc\": \"2.0\", \"id\": 5, \"method\": \"textDocument/hover\", \"params\": {\"textDocument\": {\"uri\": \"file:///x\"}}}")
            << QList<int>{LspErrorCode::InvalidParams} << false;
        QTest::newRow("second initialize")
            << frame("{\"jsonrpc\": \"2.0\", \"id\": 5, \"method\": \"initialize\", \"params\": {}}") << invalid << false;
        // Two errors are expected, one for each header block, so the reader has to find the second
        // block right after the first fault.
        QTest::newRow("two faults in a row") << QByteArray("garbage\r\n\r\nContent-Length: x\r\n\r\n") << (parse + parse) << true;
        // A notification gets no answer even when its method is unknown. With no errors listed the
        // loop of the test does not run, and nullId is not looked at.
        QTest::newRow("unknown notification, no answer")
            << frame("{\"jsonrpc\": \"2.0\", \"method\": \"workspace/frobnicate\"}") << QList<int>() << true;
    }

    // Sends the broken bytes after a proper handshake, takes the errors in the order they arrive
    // and then makes an ordinary request on the same connection. The raw messages use id 5, which
    // the client's own two requests, 1 and 2, do not reach.
    void malformedMessagesAreAnsweredAndTheServerGoesOn()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QList<int>, errors);
        QFETCH(bool, nullId);
        Client client;
        QVERIFY(client.initialize(m_campaign).contains("result"));
        client.write(raw);
        for (const int code : errors) {
            const std::optional<QJsonObject> answer = client.next([](const QJsonObject &message) { return message.contains("error"); });
            QVERIFY(answer);
            QCOMPARE(answer->value("error").toObject().value("code").toInt(), code);
            QVERIFY(!answer->value("error").toObject().value("message").toString().isEmpty());
            QCOMPARE(answer->value("id").isNull(), nullId);
        }
        // The next well-formed request is answered as ever.
        const QJsonObject symbols = client.call("textDocument/documentSymbol", documentParams(uriOf(missionPath("M00"))));
        // The file of M00 does define a function, but this client has not opened it, and the
        // outline of a document that is not open is expected to be an empty list.
        QCOMPARE(symbols.value("result"), QJsonValue(QJsonArray()));
        QCOMPARE(client.garbage(), QByteArray());
    }

    // A message larger than the server takes costs only itself, even when all of it arrives.
    void oversizedMessageIsSkipped()
    {
        Client client;
        client.initialize(m_campaign);
        // One byte more than the largest body accepted, so the test follows the limit when the
        // constant changes.
        const qsizetype size = LspFrameReader::MaxBodyBytes + 1;
        client.write("Content-Length: " + QByteArray::number(size) + "\r\n\r\n");
        // All the announced bytes really are sent. The server has to read past them, or the spaces
        // would be taken for the start of the next header and the shutdown below would go
        // unanswered.
        client.write(QByteArray(size, ' '));
        const std::optional<QJsonObject> answer = client.next([](const QJsonObject &message) { return message.contains("error"); });
        QVERIFY(answer);
        QCOMPARE(answer->value("error").toObject().value("code").toInt(), LspErrorCode::ParseError);
        QCOMPARE(client.call("shutdown").value("result"), QJsonValue(QJsonValue::Null));
        client.notify("exit");
        QCOMPARE(client.ended(), 0);
    }

    // Before initialize, requests are refused; shutdown and exit end it as the protocol says;
    // it also ends when its input does or its client dies.
    void lifecycle_data()
    {
        // Each word in how switches on one step of the test, in the fixed order shutdown, exit,
        // close, kill. The status is 0 where shutdown came first and 1 in the other rows.
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("status");
        QTest::newRow("shutdown, then exit") << "shutdown exit" << 0;
        QTest::newRow("exit without shutdown") << "exit" << 1;
        QTest::newRow("input ends after shutdown") << "shutdown close" << 0;
        QTest::newRow("input ends") << "close" << 1;
        QTest::newRow("client killed, input left open") << "kill client" << 1;
    }

    // Checks the server's three states by what it does with a hover: refused before initialize,
    // refused with another code after shutdown, and then the way the process ends.
    void lifecycle()
    {
        QFETCH(QString, how);
        QFETCH(int, status);
        Client client;
        // The refusal must leave the server usable, because the same connection is initialized a
        // few lines further down.
        const QJsonObject early = client.call("textDocument/hover", at(uriOf(missionPath("M00")), 0, 0));
        QCOMPARE(early.value("error").toObject().value("code").toInt(), LspErrorCode::ServerNotInitialized);

        // A client of its own that the test can kill: the server watches its process.
        QProcess parent;
#ifdef Q_OS_WIN
        // Windows has no sleep program: a second server idles on its open input.
        parent.start(QStringLiteral(GRIMWAKE_EDITOR), {"--lsp"});
#else
        // Ten minutes is far longer than the one minute allowed for a single answer, so the
        // process does not end by itself while a row is running.
        parent.start("sleep", {"600"});
#endif
        QVERIFY(parent.waitForStarted());
        // The other process has to be running by now, since its id is part of the request. It
        // stays alive to the end except in the kill row, so the other rows cannot end because of
        // it.
        QVERIFY(client.initialize(m_campaign, {}, parent.processId()).contains("result"));
        if (how.contains("shutdown")) {
            QCOMPARE(client.call("shutdown").value("result"), QJsonValue(QJsonValue::Null));
            const QJsonObject late = client.call("textDocument/hover", at(uriOf(missionPath("M00")), 0, 0));
            QCOMPARE(late.value("error").toObject().value("code").toInt(), LspErrorCode::InvalidRequest);
        }
        if (how.contains("exit"))
            client.notify("exit");
        if (how.contains("close"))
            client.process().closeWriteChannel();
        // The server's input is still open and no exit was sent. The death of the process named in
        // initialize is the one reason left for it to end.
        if (how.contains("kill"))
            killProcess(parent.processId());
        // ended waits for the server to stop on its own and gives -1 when it does not, which
        // matches no row.
        QCOMPARE(client.ended(), status);
        parent.kill();
        parent.waitForFinished();
        QCOMPARE(client.garbage(), QByteArray());
    }

    // What the window's checks find comes as diagnostics: the same texts, the kind's severity
    // and the command line's code.
    void diagnosticsOfTheChecks_data()
    {
        using K = CampaignFinding::Kind;
        QTest::addColumn<QString>("mission");
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("line"); // from 0
        QTest::addColumn<int>("severity");
        QTest::addColumn<QString>("text");
        const QByteArray syntax = "function LoadMission(id)\n\tx = = 1\nend\n";
        const QString syntaxText = EditorTexts::SyntaxErrorNote.arg(checkLuaSyntax(syntax)->message);
        QTest::newRow("syntax error") << "M01" << syntax << "syntax-error" << 1 << 1 << syntaxText;
        // Keeping NextMission = 2 leaves the chain from M00 to M02 whole, so the misspelled field
        // is the one thing changed from the script on disk.
        const QByteArray unknown = mission("\tNewMission.Mony = 5000\n\tNewMission.NextMission = 2\n");
        QTest::newRow("unknown field") << "M01" << unknown << "unknown-field" << 3 << 2
                                       << checkMissionScriptFields(unknown, 1).value(0).text;
        // Number 9 has no folder at this point. The link M09 is made by
        // requestsOutsideTheCampaignAreRefused, which is declared further down and so runs later.
        const QByteArray missing = mission("\tNewMission.NextMission = 9\n");
        QTest::newRow("missing next mission") << "M01" << missing << "missing-next" << 3 << 1
                                              << campaignText("M01", missing, K::MissingNext);
        QTest::newRow("unreachable, on no line") << "M03" << mission("") << "unreachable" << 0 << 2
                                                 << CheckTexts::Unreachable.arg("M00");
        const QByteArray failing = mission("\tlocal t = nil\n\tt.x = 1\n");
        QTest::newRow("runtime error") << "M02" << failing << "runtime-error" << 4 << 1
                                       << campaignText("M02", failing, K::RuntimeError);
        const QByteArray name = mission("\tNewMission.NumTroops = Liczba\n\tNewMission.NextMission = 2\n");
        QTest::newRow("undefined name") << "M01" << name << "undefined-name" << 3 << 2
                                        << CheckTexts::UndefinedName.arg("Liczba");
    }

    // Opens the script as text and waits for a publication with the expected code. Other findings
    // may come along with it, so just the one with that code is compared. Severity 1 is an error
    // and 2 a warning.
    void diagnosticsOfTheChecks()
    {
        QFETCH(QString, mission);
        QFETCH(QByteArray, script);
        QFETCH(QString, code);
        QFETCH(int, line);
        QFETCH(int, severity);
        QFETCH(QString, text);
        Client client;
        client.initialize(m_campaign);
        const QString path = missionPath(mission);
        client.open(path, QString::fromUtf8(script));
        const std::optional<QJsonArray> shown
            = client.diagnostics(uriOf(path), [&](const QJsonArray &list) { return hasCode(list, code); });
        QVERIFY(shown);
        const QJsonObject diagnostic = withCode(*shown, code);
        QCOMPARE(lineOf(diagnostic), line);
        QCOMPARE(diagnostic.value("severity").toInt(), severity);
        QCOMPARE(diagnostic.value("source").toString(), QString("grimwake"));
        QCOMPARE(diagnostic.value("message").toString(), text);
        QVERIFY(!text.contains('\n'));
    }

    // As the user types: each text's syntax is checked at once, the findings shown move with the
    // lines an edit adds before the checks answer again, and the checks after the pause answer
    // the last text only.
    void typingFollowsTheLastText()
    {
        Client client;
        client.initialize(m_campaign);
        const QString path = missionPath("M01");
        const QString uri = uriOf(path);
        const QString script = QString::fromUtf8(mission("\tNewMission.Mony = 5000\n\tNewMission.NextMission = 2\n"));
        client.open(path, script);
        QVERIFY(client.diagnostics(uri, [](const QJsonArray &list) { return hasCode(list, "unknown-field"); }));

        client.change(path, "\n\n" + script, 2);
        std::optional<QJsonObject> first = client.published(uri, [](const QJsonObject &p) { return p.value("version") == 2; });
        QVERIFY(first);
        QCOMPARE(lineOf(withCode(first->value("diagnostics").toArray(), "unknown-field")), 5);

        // A syntax error is there at once; after the pause the fields of a text that does not parse are not checked.
        const QString broken = "x = = 1\n" + script;
        client.change(path, broken, 3);
        first = client.published(uri, [](const QJsonObject &p) { return p.value("version") == 3; });
        QVERIFY(first);
        QCOMPARE(lineOf(withCode(first->value("diagnostics").toArray(), "syntax-error")), 0);
        // The first publication for version 3 was taken out of the queue above, so this has to be
        // a further one. By then the field finding is gone and the syntax error stands alone.
        QVERIFY(client.diagnostics(uri, [](const QJsonArray &list) {
            return list.size() == 1 && hasCode(list, "syntax-error");
        }));

        // Two texts before the pause ends: only the last one's fields are shown.
        client.change(path, QString(script).replace("Mony", "Monny"), 4);
        // Sent straight after version 4, so that the pause which follows an edit has not run out
        // for that one.
        client.change(path, QString(script).replace("Mony", "Mani"), 5);
        // Looks at every publication in turn, including older ones still queued. One without the
        // finding gives an empty message and passes both checks. The loop ends with the finding
        // for version 5, or fails when nothing more arrives in time.
        for (;;) {
            const std::optional<QJsonObject> params = client.published(uri, [](const QJsonObject &) { return true; });
            QVERIFY(params);
            const QString message = withCode(params->value("diagnostics").toArray(), "unknown-field").value("message").toString();
            QVERIFY2(!message.contains("Monny"), qPrintable(message));
            if (message.contains("Mani")) {
                QCOMPARE(params->value("version").toInt(), 5);
                break;
            }
        }
        QCOMPARE(client.garbage(), QByteArray());
    }

    // Whatever a script does reaches the client only as a diagnostic's text, on one line; a
    // script that never ends is stopped while the server goes on answering.
    void hostileScripts_data()
    {
        QTest::addColumn<QByteArray>("body");
        // The backslashes are doubled for C++, so Lua gets the escapes and the script itself makes
        // the control characters, a NUL among them.
        QTest::newRow("control characters in an error")
            << QByteArray("\terror(\"z\\n\\27[31mczerwony\\r\\tkoniec\\0!\")\n");
        // The three decimal bytes are the UTF-8 form of U+202E, the mark that reverses the
        // direction of the text after it. The test looks for that character below.
        QTest::newRow("a mark that turns the text") << QByteArray("\terror(\"a\\226\\128\\174b\")\n");
        // Each print writes a well-formed frame holding an empty object, then the line break print
        // adds. Reaching standard output, that break would stand where a header belongs, and take
        // would put it in the garbage.
        QTest::newRow("printed frames and an error")
            << QByteArray("\tfor i = 1, 1000 do print(\"Content-Length: 2\\r\\n\\r\\n{}\") end\n\terror(\"koniec\")\n");
        QTest::newRow("a loop that never ends") << QByteArray("\twhile true do end\n");
        // The handler runs while an error is already being dealt with, so the script has to be
        // stopped there as well and not just in its normal flow.
        QTest::newRow("a loop in an error handler")
            << QByteArray("\txpcall(function() error(\"x\") end, function() while true do end end)\n");
    }

    void hostileScripts()
    {
        QFETCH(QByteArray, body);
        Client client;
        client.initialize(m_campaign);
        const QString path = missionPath("M02");
        client.open(path, QString::fromUtf8(mission(body)));
        // Asked right after the script was opened and before waiting for its findings, so the
        // answer does not depend on the script having finished.
        const QJsonObject hover = client.call("textDocument/hover", at(uriOf(path), 2, 13));
        QVERIFY(hover.value("result").toObject().value("contents").toObject().value("value").toString().contains("Typ"));
        const std::optional<QJsonArray> shown
            = client.diagnostics(uriOf(path), [](const QJsonArray &list) { return hasCode(list, "runtime-error"); });
        QVERIFY(shown);
        for (const QJsonValue &diagnostic : *shown) {
            const QString message = diagnostic.toObject().value("message").toString();
            for (const QChar c : message)
                QVERIFY2(c.unicode() >= 0x20 && c.unicode() != 0x7f && c.unicode() != 0x202e, qPrintable(message));
        }
        // The window's text, made inert.
        const QString text = campaignText("M02", mission(body), CampaignFinding::Kind::RuntimeError);
        // The same check made here gives the text the window would show. The client must get
        // exactly that text after inertLine, so nothing may be lost beyond what inertLine changes.
        QCOMPARE(withCode(*shown, "runtime-error").value("message").toString(), inertLine(text));
        QCOMPARE(client.garbage(), QByteArray());
    }

    // Positions count in the encoding the client and the server agree on.
    void positionEncodings_data()
    {
        QTest::addColumn<QJsonObject>("capabilities");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QJsonValue>("offsetEncoding"); // the answer to Neovim 0.7's offer
        // Undefined is what a QJsonObject returns for a key it lacks, so these rows expect the
        // answer to have no offsetEncoding member at all.
        const QJsonValue none = QJsonValue::Undefined;
        QTest::newRow("nothing offered") << QJsonObject() << "utf-16" << none;
        // UTF-8 is listed second and still expected: the server takes it whenever it is offered,
        // whatever the client's order.
        QTest::newRow("UTF-8 offered")
            << QJsonObject{{"general", QJsonObject{{"positionEncodings", QJsonArray{"utf-16", "utf-8"}}}}} << "utf-8" << none;
        // UTF-32 is passed over although it comes first, and the answer is UTF-16.
        QTest::newRow("UTF-32 and UTF-16 offered")
            << QJsonObject{{"general", QJsonObject{{"positionEncodings", QJsonArray{"utf-32", "utf-16"}}}}} << "utf-16" << none;
        QTest::newRow("UTF-8 offered as Neovim 0.7 does")
            << QJsonObject{{"offsetEncoding", QJsonArray{"utf-8", "utf-16"}}} << "utf-8" << QJsonValue("utf-8");
        QTest::newRow("UTF-16 offered as Neovim 0.7 does")
            << QJsonObject{{"offsetEncoding", QJsonArray{"utf-16"}}} << "utf-16" << QJsonValue("utf-16");
    }

    // Opens a script whose text before the field mixes characters of different sizes, then checks
    // both directions: the position sent with the hover and the ranges that come back with the
    // hover and the diagnostic.
    void positionEncodings()
    {
        QFETCH(QJsonObject, capabilities);
        QFETCH(QString, encoding);
        QFETCH(QJsonValue, offsetEncoding);
        Client client;
        const QJsonObject result = client.initialize(m_campaign, capabilities).value("result").toObject();
        QCOMPARE(result.value("capabilities").toObject().value("positionEncoding").toString(), encoding);
        QCOMPARE(result.value("offsetEncoding"), offsetEncoding);

        // In UTF-16 units Typ starts at 33. In UTF-8 the three Polish letters add a byte each and
        // the emoji adds two, so it starts at 38. A server that counted in the wrong unit would
        // miss the word or return a shifted range.
        const QString before = QString::fromUtf8("\tlocal s = \"żółw 😀\"; NewMission.");
        const QString line = before + "Typ = 1";
        const QString after = QString::fromUtf8("\tNewMission.Mony = \"żółw 😀\"");
        const QString path = missionPath("M02");
        client.open(path, QString::fromUtf8(mission((line + "\n" + after + "\n").toUtf8())));
        const auto units = [&encoding](const QString &text) {
            return encoding == "utf-8" ? int(text.toUtf8().size()) : int(text.size());
        };
        const QJsonObject hover = client.call("textDocument/hover", at(uriOf(path), 3, units(before) + 1)).value("result").toObject();
        const QJsonObject range = hover.value("range").toObject();
        // The range is the field's name alone, without the table: 33 to 36 in UTF-16, 38 to 41 in
        // UTF-8.
        QCOMPARE(range.value("start").toObject(), position(3, units(before)));
        QCOMPARE(range.value("end").toObject(), position(3, units(before) + 3));

        const std::optional<QJsonArray> shown
            = client.diagnostics(uriOf(path), [](const QJsonArray &list) { return hasCode(list, "unknown-field"); });
        QVERIFY(shown);
        // The finding's range goes from behind the leading tab to the end of the line, which is
        // unit 28 in UTF-16 and 33 in UTF-8 for this line.
        const QJsonObject warned = withCode(*shown, "unknown-field").value("range").toObject();
        QCOMPARE(warned.value("start").toObject(), position(4, 1));
        QCOMPARE(warned.value("end").toObject(), position(4, units(after)));
    }

    // The checks get the bytes the file's own encoding gives the text the client shows: in a
    // Windows-1250 file "ż" is one byte.
    void fileEncodingDecidesTheBytesChecked_data()
    {
        QTest::addColumn<QString>("onDisk"); // how the file is written before the client opens it
        QTest::addColumn<bool>("oneByte");
        QTest::newRow("Windows-1250") << "cp1250" << true;
        QTest::newRow("UTF-8") << "utf-8" << false;
        QTest::newRow("not written yet") << "" << false;
    }

    // Lets the script itself reveal how many bytes it was given. The field finding appears when
    // "ż" arrives as one byte and stays away when it arrives as two, although the client sends the
    // same text each time.
    void fileEncodingDecidesTheBytesChecked()
    {
        QFETCH(QString, onDisk);
        QFETCH(bool, oneByte);
        const QString path = m_dir.filePath("kodowanie/Kampania/BriefingRoom/M00/Mission.lua");
        // In Lua # counts bytes. In Windows-1250 the condition is true and the unknown field gets
        // set; in UTF-8 the length is 2 and it does not. The undefined name on the next line is
        // found either way and shows that the checks have answered.
        const QString text = QString::fromUtf8(
            mission("\tif #\"ż\" == 1 then NewMission.Mony = 1 end\n\tNewMission.NumTroops = Liczba\n"));
        QDir().mkpath(QFileInfo(path).path());
        // The rows share this path, so the file of the row before has to go, above all for the row
        // that expects no file.
        QFile::remove(path);
        if (!onDisk.isEmpty())
            writeFile(path, encodeText(text, onDisk == "cp1250" ? TextEncoding::Cp1250 : TextEncoding::Utf8));
        Client client;
        client.initialize(m_dir.filePath("kodowanie"));
        client.open(path, text);
        // The names check runs with the field check: once it shows, the fields have been checked.
        const std::optional<QJsonArray> shown
            = client.diagnostics(uriOf(path), [](const QJsonArray &list) { return hasCode(list, "undefined-name"); });
        QVERIFY(shown);
        QCOMPARE(hasCode(*shown, "unknown-field"), oneByte);
    }

    // Only the campaign the workspace belongs to is served: a folder inside it or above it.
    void requestsOutsideTheCampaignAreRefused_data()
    {
        QTest::addColumn<QString>("workspace");
        QTest::addColumn<QString>("uri");
        QTest::addColumn<bool>("served");
        const QString own = uriOf(missionPath("M01"));
        const QString other = uriOf(missionPath("M00", m_other));
        QTest::newRow("campaign: its mission") << m_campaign << own << true;
        QTest::newRow("campaign: its Missions.lua") << m_campaign << uriOf(m_campaign + "/BriefingRoom/Missions.lua") << true;
        QTest::newRow("campaign: another campaign") << m_campaign << other << false;
        QTest::newRow("mission folder: another mission of its campaign")
            << m_campaign + "/BriefingRoom/M00" << own << true;
        QTest::newRow("mission folder: another campaign") << m_campaign + "/BriefingRoom/M00" << other << false;
        QTest::newRow("game folder: any of its campaigns") << m_game << other << true;
        // From BriefingRoom the first ".." leads to Kampania and the second to Campaigns, so the
        // path ends in the other campaign although its text begins with the served one.
        QTest::newRow("campaign: a way out through ..")
            << m_campaign << "file://" + m_campaign + "/BriefingRoom/../../Obca/BriefingRoom/M00/Mission.lua" << false;
        // The path lies inside the campaign by its name, but M09 is a link to a mission of the
        // other campaign. It has to be judged by where it really leads.
        QTest::newRow("campaign: a mission folder that links outside")
            << m_campaign << uriOf(m_campaign + "/BriefingRoom/M09/Mission.lua") << false;
        QTest::newRow("campaign: no file") << m_campaign << "untitled:Untitled-1" << false;
        QTest::newRow("campaign: no folder of the disk") << m_campaign << "https://example.org/Mission.lua" << false;
    }

    void requestsOutsideTheCampaignAreRefused()
    {
        QFETCH(QString, workspace);
        QFETCH(QString, uri);
        QFETCH(bool, served);
#ifdef Q_OS_WIN
        if (uri.contains("/M09/") && !symbolicLinksAllowed(m_dir.path()))
            QSKIP(NoSymbolicLinks);
#endif
        // Made by the first row that gets here and kept for the later ones, which is why an
        // existing link is accepted.
        QVERIFY(QFileInfo::exists(m_campaign + "/BriefingRoom/M09")
                || makeSymbolicLink(m_other + "/BriefingRoom/M00", m_campaign + "/BriefingRoom/M09"));
        Client client;
        client.initialize(workspace);
        client.notify("textDocument/didOpen",
                      QJsonObject{{"textDocument", QJsonObject{{"uri", uri}, {"languageId", "lua"}, {"version", 1},
                                                               {"text", QString::fromUtf8(mission("\tNewMission.Mony = 1\n"))}}}});
        const QJsonObject hover = client.call("textDocument/hover", at(uri, 2, 13));
        if (served) {
            QVERIFY2(hover.value("result").toObject().value("contents").toObject().value("value").toString().contains("Typ"),
                     QJsonDocument(hover).toJson().constData());
            // Any publication will do, even an empty list: what counts is that the document is
            // checked at all.
            QVERIFY(client.diagnostics(uri, [](const QJsonArray &) { return true; }));
        } else {
            QCOMPARE(hover.value("error").toObject().value("code").toInt(), LspErrorCode::RequestFailed);
            const QJsonObject symbols = client.call("textDocument/documentSymbol", documentParams(uri));
            QCOMPARE(symbols.value("error").toObject().value("code").toInt(), LspErrorCode::RequestFailed);
            // Nothing was checked or published for it, while a mission of the campaign opened after it was.
            const QString path = missionPath("M03");
            client.open(path, QString::fromUtf8(mission("\tNewMission.Mony = 1\n")));
            QVERIFY(client.diagnostics(uriOf(path), [](const QJsonArray &list) { return hasCode(list, "unknown-field"); }));
            for (const QJsonObject &message : client.unread())
                QVERIFY(message.value("params").toObject().value("uri") != uri);
        }
    }

    // The help on a field, as the window's tool tip has it, in the format the client shows.
    void hoverOnAField_data()
    {
        QTest::addColumn<QJsonArray>("formats");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("head");
        // A client that names no format gets plain text. The field's name is the first line in
        // both formats.
        QTest::newRow("plain text") << QJsonArray() << "plaintext" << "NewMission.Typ\n";
        // The two spaces before the line break are Markdown's way to keep it; without them the
        // heading and the help would run together.
        QTest::newRow("Markdown") << QJsonArray{"markdown", "plaintext"} << "markdown" << "**NewMission.Typ**  \n";
    }

    void hoverOnAField()
    {
        QFETCH(QJsonArray, formats);
        QFETCH(QString, kind);
        QFETCH(QString, head);
        Client client;
        client.initialize(m_campaign, {{"textDocument", QJsonObject{{"hover", QJsonObject{{"contentFormat", formats}}}}}});
        const QString path = missionPath("M01");
        client.open(path, QString::fromUtf8(mission("\t-- NewMission.Money w komentarzu\n")));
        const QJsonObject contents
            = client.call("textDocument/hover", at(uriOf(path), 2, 14)).value("result").toObject().value("contents").toObject();
        QCOMPARE(contents.value("kind").toString(), kind);
        const QString value = contents.value("value").toString();
        QVERIFY2(value.startsWith(head), qPrintable(value));
        // The help has to name the range allowed for Typ, 1 to 12, in the wording the checks use.
        QVERIFY(value.contains(CheckTexts::HelpRange.arg(1).arg(12)));
        QVERIFY(!value.contains("<br>"));
        // Not on a field: the function's name, a comment.
        QCOMPARE(client.call("textDocument/hover", at(uriOf(path), 0, 12)).value("result"), QJsonValue(QJsonValue::Null));
        // Position 20 is the end of the word Money, but inside a comment, so a field's name there
        // gets no help.
        QCOMPARE(client.call("textDocument/hover", at(uriOf(path), 3, 20)).value("result"), QJsonValue(QJsonValue::Null));
    }

    // After "NewMission." every field the wizard writes is offered with its help; nowhere else.
    void completionAfterTheTable_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("character"); // where the client asks
        QTest::addColumn<int>("wordStart"); // what the chosen field replaces; -1 when nothing is offered
        // The tab, the ten letters of the table's name and the dot take units 0 to 11, so a
        // field's name starts at 12. With "Mo" already typed the client asks at 14, and the start
        // stays at 12 so that the chosen field replaces what was typed.
        QTest::newRow("after the dot") << "\tNewMission." << 12 << 12;
        QTest::newRow("in a word begun") << "\tNewMission.Mo" << 14 << 12;
        QTest::newRow("in the middle of a word") << "\tNewMission.Money = 1" << 14 << 12;
        QTest::newRow("another table") << "\tSectorY." << 9 << -1;
        // Unit 16 is between the two dots. The text before it looks like a field access, but the
        // dot behind makes it a concatenation.
        QTest::newRow("a concatenation") << "\tx = NewMission.." << 16 << -1;
        QTest::newRow("in a comment") << "\t-- NewMission." << 15 << -1;
        QTest::newRow("in a string") << "\tx = \"NewMission." << 17 << -1;
    }

    void completionAfterTheTable()
    {
        QFETCH(QString, line);
        QFETCH(int, character);
        QFETCH(int, wordStart);
        Client client;
        client.initialize(m_campaign);
        const QString path = missionPath("M01");
        client.open(path, QString::fromUtf8(mission((line + "\n").toUtf8())));
        const QJsonArray items = client.call("textDocument/completion", at(uriOf(path), 3, character))
                                     .value("result").toObject().value("items").toArray();
        if (wordStart < 0) {
            QCOMPARE(items, QJsonArray());
            return;
        }
        QStringList labels;
        for (const QJsonValue &item : items) {
            labels << item.toObject().value("label").toString();
            // Every item has to replace from the start of the word, not just insert at the cursor,
            // or "Mo" followed by the chosen Money would give "MoMoney".
            QCOMPARE(item.toObject().value("textEdit").toObject().value("range").toObject().value("start").toObject(),
                     position(3, wordStart));
            if (item.toObject().value("label") == "Money")
                QVERIFY(item.toObject().value("documentation").toObject().value("value").toString().startsWith("NewMission.Money"));
        }
        // A sample of what must be there; the server may offer more fields than these.
        for (const char *field : {"Typ", "Money", "NextMission", "NextMission2", "NextMission3", "Waypoint"})
            QVERIFY2(labels.contains(QLatin1String(field)), field);
    }

    // A next mission's value leads to that mission's script, when it is a plain number of a folder there is.
    void definitionOfANextMission_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("character");
        QTest::addColumn<QString>("target"); // empty: none
        QTest::newRow("on the value") << "\tNewMission.NextMission2 = 2" << 27 << "M02";
        QTest::newRow("on the field") << "\tNewMission.NextMission3 = 3 -- dalej" << 15 << "M03";
        // Checks two things at once: the field is set inside the table's braces, and the number is
        // written in hexadecimal, so 0x2 has to lead to M02.
        QTest::newRow("in a constructor") << "\tNewMission = { NextMission = 0x2, Typ = 1 }" << 31 << "M02";
        QTest::newRow("no such folder") << "\tNewMission.NextMission = 9" << 26 << "";
        // The sum would be 3 and M03 exists, but the value is not a plain number, so the server
        // must not work it out.
        QTest::newRow("a computed value") << "\tNewMission.NextMission = 2 + 1" << 26 << "";
        QTest::newRow("another field") << "\tNewMission.Money = 2" << 20 << "";
        QTest::newRow("no whole number") << "\tNewMission.NextMission = 2.5" << 26 << "";
    }

    void definitionOfANextMission()
    {
        QFETCH(QString, line);
        QFETCH(int, character);
        QFETCH(QString, target);
        Client client;
        // A mission's folder as the workspace: the campaign's other missions are in it all the same.
        client.initialize(m_campaign + "/BriefingRoom/M01");
        const QString path = missionPath("M01");
        client.open(path, QString::fromUtf8(mission((line + "\n").toUtf8())));
        const QJsonValue result = client.call("textDocument/definition", at(uriOf(path), 3, character)).value("result");
        if (target.isEmpty()) {
            QCOMPARE(result, QJsonValue(QJsonValue::Null));
            return;
        }
        QCOMPARE(result.toObject().value("uri").toString(), uriOf(missionPath(target)));
        // The target is the start of the script, not the line of a function in it.
        QCOMPARE(result.toObject().value("range").toObject().value("start").toObject(), position(0, 0));
    }

    // The outline: named functions, and the NewMission fields set inside the function that sets them.
    void documentSymbols_data()
    {
        QTest::addColumn<bool>("tree");
        QTest::newRow("as a tree") << true;
        QTest::newRow("as a list, for clients without trees") << false;
    }

    void documentSymbols()
    {
        QFETCH(bool, tree);
        Client client;
        client.initialize(m_campaign, {{"textDocument", QJsonObject{{"documentSymbol",
                                                                      QJsonObject{{"hierarchicalDocumentSymbolSupport", tree}}}}}});
        const QString path = missionPath("M01");
        const QString script = "local function helper() end\n"
                               "function Table.method:name() end\n"
                               "Make = function() return \"end\" end -- end\n"
                               "function LoadMission(id)\n"
                               "\tNewMission = { Typ = 1, Money = { 5 }, [\"Skip\"] = 2 }\n"
                               "\tNewMission.NextMission = 2\n"
                               "\tif true then local f = function() end end\n"
                               "\twhile false do repeat until true end\n"
                               "\tAIM_AddMission(NewMission)\n"
                               "end\n";
        client.open(path, script);
        const QJsonArray symbols = client.call("textDocument/documentSymbol", documentParams(uriOf(path))).value("result").toArray();
        // name, kind, container, first line, last line
        using Row = std::tuple<QString, int, QString, int, int>;
        // Kind 12 is a function and 8 a field in the protocol. The fields set in the constructor
        // are listed, except the one with a bracketed key, and the 5 in the nested table gives no
        // entry.
        const QList<Row> expected = {
            {"helper", 12, "", 0, 0},
            {"Table.method:name", 12, "", 1, 1},
            {"Make", 12, "", 2, 2},
            {"LoadMission", 12, "", 3, 9},
            {"NewMission.Typ", 8, "LoadMission", 4, 4},
            {"NewMission.Money", 8, "LoadMission", 4, 4},
            {"NewMission.NextMission", 8, "LoadMission", 5, 5},
            {"f", 12, "LoadMission", 6, 6},
        };
        QList<Row> found;
        // Brings both forms of the answer into the same rows. A tree is walked parent first, with
        // the parent's name passed down as the container. The flat list has its ranges under
        // location, names the container itself and has no children, so the recursion stops at
        // once.
        std::function<void(const QJsonArray &, const QString &)> collect = [&](const QJsonArray &list, const QString &container) {
            for (const QJsonValue &value : list) {
                const QJsonObject symbol = value.toObject();
                const QJsonObject range = (tree ? symbol : symbol.value("location").toObject()).value("range").toObject();
                found.append({symbol.value("name").toString(), symbol.value("kind").toInt(),
                              tree ? container : symbol.value("containerName").toString(),
                              range.value("start").toObject().value("line").toInt(), range.value("end").toObject().value("line").toInt()});
                collect(symbol.value("children").toArray(), symbol.value("name").toString());
            }
        };
        collect(symbols, QString());
        QCOMPARE(found, expected);
    }

    // A finding's fixes of the script's own text come as quick fixes whose edits, applied where the
    // negotiated encoding puts them, give the fixed script; a Windows-1250 file's edits count the
    // text the client shows, not the file's bytes. A fix that needs the window is not offered.
    void codeActionsFixTheText_data()
    {
        QTest::addColumn<QString>("encoding"); // the positions' encoding
        QTest::addColumn<QString>("onDisk");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("title"); // empty: nothing offered
        QTest::addColumn<QString>("fixed");
        // Polish letters and an emoji stand before the faulty name on the same line, so the edit's
        // position differs between the two encodings.
        const QString field = QString::fromUtf8("\tlocal s = \"żółw 😀\"; NewMission.Mony = 5000\n");
        const QString value = QString::fromUtf8("\tlocal s = \"żółw 😀\"; NewMission.NumTroops = 99\n");
        // Mony starts at unit 30 in UTF-16 and at 33 in UTF-8. In the Windows-1250 file it is byte
        // 30, so the UTF-8 rows fail if the server passes the file's byte offset on.
        const QString polish = QString::fromUtf8("\tlocal s = \"żółw\"; NewMission.Mony = 5000 -- zapłata\n");
        const QString places = QString::fromUtf8(
            "\tNewMission.Mony = 1 -- żółw\n\tif NewMission.Mony > 0 then s = \"😀\"; NewMission.Mony = 2 end\n");
        const QString rename = QStringLiteral("Zmień na NewMission.Money");
        const QString range = QStringLiteral("Ustaw 32 — największa wartość");
        for (const QString encoding : {"utf-16", "utf-8"}) {
            const QByteArray suffix = ", " + encoding.toLatin1();
            QTest::newRow("misspelled field" + suffix)
                << encoding << "utf-8" << field << "unknown-field" << rename << QString(field).replace("Mony", "Money");
            QTest::newRow("value out of range" + suffix)
                << encoding << "utf-8" << value << "bad-value" << range << QString(value).replace("99", "32");
            QTest::newRow("every place of a field" + suffix)
                << encoding << "utf-8" << places << "unknown-field" << rename << QString(places).replace("Mony", "Money");
            QTest::newRow("Windows-1250 file" + suffix)
                << encoding << "cp1250" << polish << "unknown-field" << rename << QString(polish).replace("Mony", "Money");
        }
        // The file's encoding cannot hold the emoji: the bytes checked are not the text shown.
        QTest::newRow("character the file cannot hold")
            << "utf-16" << "cp1250" << field << "unknown-field" << QString() << QString();
        QTest::newRow("missing next mission")
            << "utf-16" << "utf-8" << QStringLiteral("\tNewMission.NextMission = 9\n") << "missing-next" << QString() << QString();
    }

    // Judges a fix by its result: the edits are applied to the text as a client would apply them,
    // and the outcome must be the fixed script, character for character. The rows without a title
    // end early, once no action was offered.
    void codeActionsFixTheText()
    {
        QFETCH(QString, encoding);
        QFETCH(QString, onDisk);
        QFETCH(QString, body);
        QFETCH(QString, code);
        QFETCH(QString, title);
        QFETCH(QString, fixed);
        const QString path = m_dir.filePath("poprawki/Kampania/BriefingRoom/M00/Mission.lua");
        const QString text = QString::fromUtf8(mission(body.toUtf8()));
        writeFile(path, encodeText(text, onDisk == "cp1250" ? TextEncoding::Cp1250 : TextEncoding::Utf8));
        Client client;
        client.initialize(m_dir.filePath("poprawki"),
                          QJsonObject{{"general", QJsonObject{{"positionEncodings", QJsonArray{encoding}}}}});
        client.open(path, text);
        const std::optional<QJsonArray> shown
            = client.diagnostics(uriOf(path), [&code](const QJsonArray &list) { return hasCode(list, code); });
        QVERIFY(shown);
        const int line = lineOf(withCode(*shown, code));
        QCOMPARE(line, 3);
        const QJsonArray actions = codeActions(client, path, line, *shown);
        if (title.isEmpty()) {
            QCOMPARE(actions, QJsonArray());
            return;
        }
        QCOMPARE(actions.size(), 1);
        const QJsonObject action = actions.first().toObject();
        QCOMPARE(action.value("title").toString(), title);
        QCOMPARE(action.value("kind").toString(), "quickfix");
        QCOMPARE(action.value("isPreferred").toBool(), true);
        QCOMPARE(action.value("diagnostics").toArray().first().toObject().value("code").toString(), code);
        const QJsonObject changes = action.value("edit").toObject().value("changes").toObject();
        // This client did not say that it takes documentChanges, so the edits come as a plain map
        // from URI to edits, and the script must be its one entry.
        QCOMPARE(changes.keys(), QStringList{uriOf(path)});
        QCOMPARE(applyEdits(text, changes.value(uriOf(path)).toArray(), encoding), QString::fromUtf8(mission(fixed.toUtf8())));
        // The server leaves the file to the client.
        QCOMPARE(readFileBytes(path), encodeText(text, onDisk == "cp1250" ? TextEncoding::Cp1250 : TextEncoding::Utf8));
        // Only the findings in the range asked about are fixed, and only for a client that asks for
        // quick fixes.
        QCOMPARE(codeActions(client, path, line + 1, *shown), QJsonArray());
        QCOMPARE(codeActions(client, path, line, *shown, QJsonArray{"quickfix"}), actions);
        QCOMPARE(codeActions(client, path, line, *shown, QJsonArray{"source", "refactor"}), QJsonArray());
    }

    // A fix is offered for the text it was worked out on: after an edit, not until the checks
    // have answered for the new text; then with the version it fits, for a client that takes one.
    void codeActionsFollowTheDocumentsVersion()
    {
        Client client;
        client.initialize(m_campaign, QJsonObject{{"workspace", QJsonObject{{"workspaceEdit", QJsonObject{{"documentChanges", true}}}}}});
        const QString path = missionPath("M01");
        const QString text = QString::fromUtf8(mission("\tNewMission.Mony = 1\n"));
        client.open(path, text);
        const std::optional<QJsonArray> shown
            = client.diagnostics(uriOf(path), [](const QJsonArray &list) { return hasCode(list, "unknown-field"); });
        QVERIFY(shown);
        // The fix has to be there first; without this check the empty answers after the edits
        // below would prove nothing.
        QCOMPARE(codeActions(client, path, 3, *shown).size(), 1);

        // A line below: the fix would still fit where it was, but it was worked out on another text.
        client.change(path, text + "-- koniec\n", 2);
        // Asked right after the edit, while the findings of the new text are not yet worked out.
        // The diagnostics sent along are still those of version 1.
        QCOMPARE(codeActions(client, path, 3, *shown), QJsonArray());
        // A line above: the finding moves with its line, its fix no longer fits the text.
        const QString above = "-- nowa linia\n" + text;
        client.change(path, above, 3);
        QCOMPARE(codeActions(client, path, 4, *shown), QJsonArray());
        // Its own line edited: the finding goes until the checks of version 4 find it again.
        const QString edited = QString(above).replace("Mony = 1", "Mony = 2");
        client.change(path, edited, 4);
        // Asks for the version and the code together, because a publication for version 4 without
        // the finding can come first, from the syntax check alone.
        const std::optional<QJsonObject> checked = client.published(uriOf(path), [](const QJsonObject &params) {
            return params.value("version").toInt() == 4 && hasCode(params.value("diagnostics").toArray(), "unknown-field");
        });
        QVERIFY(checked);
        QCOMPARE(lineOf(withCode(checked->value("diagnostics").toArray(), "unknown-field")), 4);
        const QJsonArray actions = codeActions(client, path, 4, checked->value("diagnostics").toArray());
        QCOMPARE(actions.size(), 1);
        const QJsonArray changes = actions.first().toObject().value("edit").toObject().value("documentChanges").toArray();
        QCOMPARE(changes.size(), 1);
        const QJsonObject change = changes.first().toObject();
        // The version lets the client refuse the edits when its text has moved on since. It has to
        // be 4, the version the checks answered for.
        QCOMPARE(change.value("textDocument").toObject(), (QJsonObject{{"uri", uriOf(path)}, {"version", 4}}));
        QCOMPARE(applyEdits(edited, change.value("edits").toArray(), "utf-16"), QString(edited).replace("Mony", "Money"));
    }
};

// Gives the test a main function with an application object but no windows, so it needs no
// display. The class is declared in this source file, which is why the moc output is included
// after it.
QTEST_GUILESS_MAIN(TestLsp)
#include "test_lsp.moc"
