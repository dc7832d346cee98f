/*
 * Runs a language server for campaign scripts over standard input and output. A reader thread
 * posts the bytes to the server's own thread, where they are cut into messages, checked for form
 * and handed on as a request, which is answered, or a notification, which is not. Opening,
 * changing and saving a document start its checks; their findings come back by signal, are
 * published and are kept for the code actions. A client begins with initialize, then opens files,
 * and ends with shutdown and exit. State is changed on the server's thread alone, apart from the
 * link it shares with the waiting threads.
 */
#include "app/lspserver.h"

#include "app/apptexts.h"
#include "app/lspchannel.h"
#include "app/lspchecks.h"
#include "app/lspprotocol.h"
#include "app/lspscript.h"
#include "app/lsptext.h"
#include "app/lsptexts.h"
#include "app/lspworkspace.h"
#include "campaigns/campaigncheck.h"
#include "campaigns/fieldcheck.h"
#include "common/fileerror.h"
#include "common/folders.h"
#include "common/inerttext.h"
#include "common/gamepaths.h"
#include "common/missionfiles.h"
#include "common/textencoding.h"
#include "common/textfile.h"
#include "editor/completionfields.h"
#include "editor/editortexts.h"
#include "lua/scriptchecker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Read ahead of the messages handled: past it the reader waits, so a client that floods the
// server fills its own pipe, not the server's memory.
constexpr qsizetype kInputAhead = 4 * 1024 * 1024;
// What one read takes at most; a smaller amount is passed on as it comes.
constexpr std::size_t kReadBytes = 64 * 1024;

enum class MessageType { Warning = 2 };
enum class SymbolKind { Field = 8, Function = 12 };
constexpr int kFieldCompletion = 5;
constexpr int kErrorSeverity = 1;
constexpr int kWarningSeverity = 2;

class LspServer;

// Between the threads that wait on the operating system and the server: once the server is
// gone they touch nothing of it.
struct ServerLink
{
    // Guards server and ahead, which the waiting threads and the server both touch.
    std::mutex mutex;
    std::condition_variable room;
    // Set back to null when the server goes. A thread tests and uses it under one hold of the
    // mutex, so the server cannot vanish in between.
    LspServer *server = nullptr;
    // Bytes posted to the server that received() has not taken yet.
    qsizetype ahead = 0;
};

// An open file. m_documents holds it from didOpen() to didClose(), and forget() deletes it
// together with its checks.
struct Document
{
    QString uri;
    CampaignScript script;
    int version = 0;
    LspText text;
    // The encoding of the file on disk, decided again at each opening and saving. The text itself
    // is kept decoded.
    TextEncoding encoding = TextEncoding::Utf8;
    LspDocumentChecks *checks = nullptr;
    // The findings as last published. Code actions work from these, so they match what the client
    // displays.
    QList<LspFinding> shown;
};

bool isInteger(const QJsonValue &value)
{
    // JSON numbers arrive as doubles. Up to 2^53 a double holds each whole number exactly; beyond
    // it two different ids could come out the same.
    const double d = value.toDouble();
    return value.isDouble() && d == std::floor(d) && std::abs(d) <= 9007199254740992.0;
}

// The file of a file: address; empty for any other.
QString localPath(const QString &uri)
{
    const QUrl url(uri, QUrl::StrictMode);
    return url.isValid() && url.isLocalFile() ? url.toLocalFile() : QString();
}

// The help as the window's tool tip shows it, in Markdown or plain text: its rich text knows
// bold, italics and line breaks.
QString helpAs(const QString &richText, bool markdown)
{
    QString out;
    for (qsizetype i = 0; i < richText.size();) {
        const QChar c = richText[i];
        if (c == QLatin1Char('<')) {
            const qsizetype close = richText.indexOf(QLatin1Char('>'), i);
            // A tag that never closes runs to the end of the text and is dropped. Tags other than
            // those handled here are dropped too, and the text between them stays.
            const QStringView tag = QStringView(richText).mid(i + 1, (close < 0 ? richText.size() : close) - i - 1);
            if (tag == QLatin1String("br"))
                out += markdown ? QStringLiteral("  \n") : QStringLiteral("\n");
            else if (markdown && (tag == QLatin1String("b") || tag == QLatin1String("/b")))
                out += QStringLiteral("**");
            else if (markdown && (tag == QLatin1String("i") || tag == QLatin1String("/i")))
                out += QLatin1Char('*');
            i = close < 0 ? richText.size() : close + 1;
            continue;
        }
        if (c == QLatin1Char('&')) {
            static const std::pair<const char *, char> kEntities[] = {
                {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
            bool decoded = false;
            for (const auto &[entity, character] : kEntities) {
                if (QStringView(richText).mid(i).startsWith(QLatin1String(entity))) {
                    out += QLatin1Char(character);
                    i += qsizetype(qstrlen(entity));
                    decoded = true;
                    break;
                }
            }
            if (decoded) {
                // A decoded "&", "<" or ">" gets a backslash, or Markdown could read it as markup
                // again: "&lt;b&gt;" comes out as "\<b\>".
                if (markdown && QStringLiteral("&<>").contains(out.back()))
                    out.insert(out.size() - 1, QLatin1Char('\\'));
                continue;
            }
        }
        // Characters with a meaning in Markdown are escaped, so a name such as "a_b" is shown as
        // written.
        if (markdown && QStringLiteral("\\`*_[]#|~").contains(c))
            out += QLatin1Char('\\');
        out += c;
        ++i;
    }
    return out;
}

QString kindName(bool markdown)
{
    return markdown ? QStringLiteral("markdown") : QStringLiteral("plaintext");
}

// Whether the client lists Markdown among the formats it shows.
bool takesMarkdown(const QJsonValue &formats)
{
    return formats.toArray().contains(QStringLiteral("markdown"));
}

// The server itself. Its methods run on the thread that created it; the reader and the watcher of
// the client's process reach it only through queued calls. The answer methods are const: a request
// reads the documents and never changes them.
class LspServer : public QObject
{
public:
    LspServer();
    ~LspServer() override;

    void received(const QByteArray &bytes);
    void inputEnded();
    void clientEnded();

private:
    void handle(const QByteArray &body);
    void request(const QJsonValue &id, const QString &method, const QJsonObject &params);
    void notification(const QString &method, const QJsonObject &params);
    void send(const QJsonObject &message);
    void end(int status);
    void showMessage(MessageType type, const QString &text, const QString &method = QStringLiteral("window/showMessage"));

    QJsonValue initialize(const QJsonObject &params);
    void didOpen(const QJsonObject &params);
    void didChange(const QJsonObject &params);
    void didSave(const QJsonObject &params);
    void didClose(const QJsonObject &params);
    void publish(Document &document);
    void forget(Document *document);

    // The answers to the requests on an open document; index: the request's position.
    QJsonValue hover(const Document &document, qsizetype index, const QJsonObject &params) const;
    QJsonValue completion(const Document &document, qsizetype index, const QJsonObject &params) const;
    QJsonValue definition(const Document &document, qsizetype index, const QJsonObject &params) const;
    QJsonValue symbols(const Document &document, qsizetype index, const QJsonObject &params) const;
    QJsonValue codeActions(const Document &document, qsizetype index, const QJsonObject &params) const;

    QJsonObject range(const LspText &text, qsizetype start, qsizetype end) const;
    QJsonObject lineRange(const LspText &text, int line) const;
    QJsonObject diagnostic(const Document &document, const LspFinding &finding) const;
    QJsonArray symbolTree(const Document &document, const QList<ScriptSymbol> &symbols) const;
    void flatSymbols(const Document &document, const QList<ScriptSymbol> &symbols, const QString &container,
                     QJsonArray &out) const;

    std::shared_ptr<ServerLink> m_link = std::make_shared<ServerLink>();
    LspFrameReader m_reader;
    // The three flags go up in the order of the session and never come down: requests are refused
    // before the first and after the second, and nothing is sent after the third.
    bool m_initialized = false;
    bool m_shutdown = false;
    bool m_ended = false;
    PositionEncoding m_encoding = PositionEncoding::Utf16;
    bool m_hoverMarkdown = false;
    bool m_completionMarkdown = false;
    bool m_symbolTree = false;
    bool m_versionedEdits = false; // the client takes a workspace edit's documentChanges
    LspWorkspace m_workspace;
    // By the address exactly as the client wrote it, which is also the one sent back to it. The
    // map owns the documents.
    QHash<QString, Document *> m_documents;
    mutable QHash<QString, QJsonArray> m_completions; // the fields with their help, by mission folder
};

// The reader is detached because a blocking read cannot be called off. It holds its own share of
// the link, so the mutex it waits on outlives the server.
LspServer::LspServer()
{
    m_link->server = this;
    std::thread([link = m_link] {
        std::unique_ptr<char[]> buffer(new char[kReadBytes]);
        for (;;) {
            const std::size_t got = readStandardInput(buffer.get(), kReadBytes);
            std::unique_lock lock(link->mutex);
            // The limit is tested before a block is added, so the amount ahead can pass it by less
            // than one block: at 4 MiB less one byte another 64 KiB still goes in.
            link->room.wait(lock, [&link] { return !link->server || link->ahead < kInputAhead; });
            if (!link->server)
                return;
            LspServer *server = link->server;
            if (got == 0) {
                // Queued like the bytes before it, so the end of input is handled after everything
                // that was read.
                QMetaObject::invokeMethod(server, [server] { server->inputEnded(); }, Qt::QueuedConnection);
                return;
            }
            // Counted and posted under the same lock. The call is queued because the server
            // belongs to another thread, and Qt drops queued calls whose receiver has been
            // deleted.
            link->ahead += qsizetype(got);
            QMetaObject::invokeMethod(
                server, [server, bytes = QByteArray(buffer.get(), qsizetype(got))] { server->received(bytes); },
                Qt::QueuedConnection);
        }
    }).detach();
}

// The documents go first, while the server they report to is whole. Clearing the pointer under the
// lock then shuts the threads out, and the wake-up lets a reader waiting for room see it and
// leave.
LspServer::~LspServer()
{
    for (Document *document : std::as_const(m_documents))
        forget(document);
    const std::lock_guard lock(m_link->mutex);
    m_link->server = nullptr;
    m_link->room.notify_all();
}

void LspServer::received(const QByteArray &bytes)
{
    {
        // The room is given back before the messages are handled, and the lock is let go with this
        // block, so the reader can fetch more during a slow request.
        const std::lock_guard lock(m_link->mutex);
        m_link->ahead -= bytes.size();
        m_link->room.notify_all();
    }
    if (m_ended)
        return;
    m_reader.append(bytes);
    // One read may hold several messages or a part of one. The flag is tested each time round
    // because a message such as "exit" can end the server with more still in the buffer.
    while (!m_ended) {
        const std::optional<LspFrameReader::Frame> frame = m_reader.next();
        if (!frame)
            break;
        if (!frame->fault.isEmpty())
            send(lspErrorResponse(QJsonValue::Null, LspErrorCode::ParseError, frame->fault));
        else
            handle(frame->body);
    }
}

void LspServer::inputEnded()
{
    // The protocol's exit rule: status 0 when shutdown came first, 1 otherwise.
    end(m_shutdown ? 0 : 1);
}

void LspServer::clientEnded()
{
    end(1);
}

// Only the first call counts, so the status is that of the first reason to stop. exit() merely
// asks the event loop to leave, and the code that called goes on running; m_ended keeps it from
// sending or reading more.
void LspServer::end(int status)
{
    if (m_ended)
        return;
    m_ended = true;
    QCoreApplication::exit(status);
}

void LspServer::send(const QJsonObject &message)
{
    if (m_ended)
        return;
    const QByteArray frame = lspFrame(message);
    // When the output cannot be written no answer can reach the client any more, so the server
    // ends with status 1.
    if (!writeProtocolOutput(frame.constData(), std::size_t(frame.size())))
        end(1);
}

void LspServer::showMessage(MessageType type, const QString &text, const QString &method)
{
    send(lspNotification(method, QJsonObject{{QStringLiteral("type"), int(type)},
                                             {QStringLiteral("message"), inertLine(text)}}));
}

// Sorts a body by its form before any of it is acted on. Broken JSON and a malformed message get
// an error, a message without a method is passed over as a reply, and the rest goes to request()
// or notification() by whether it has an id.
void LspServer::handle(const QByteArray &body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        send(lspErrorResponse(QJsonValue::Null, LspErrorCode::ParseError, LspTexts::NotJson.arg(error.errorString())));
        return;
    }
    // An array gives an empty object here, and isObject() below refuses it, so a batch of messages
    // gets a single InvalidRequest.
    const QJsonObject message = document.object();
    const QJsonValue id = message.value(QStringLiteral("id"));
    const QJsonValue method = message.value(QStringLiteral("method"));
    const QJsonValue params = message.value(QStringLiteral("params"));
    const bool hasId = message.contains(QStringLiteral("id"));
    // An id has to be a string or a whole number. An explicit null counts as given but not good,
    // so such a message is refused instead of passing for a notification.
    const bool goodId = id.isString() || isInteger(id);
    const bool wellFormed = document.isObject() && message.value(QStringLiteral("jsonrpc")) == QStringLiteral("2.0")
        && (!hasId || goodId) && (method.isUndefined() || method.isString());
    if (!wellFormed) {
        // The id is repeated only when it is usable; otherwise the error carries null.
        send(lspErrorResponse(goodId ? id : QJsonValue::Null, LspErrorCode::InvalidRequest, LspTexts::NotRequest));
        return;
    }
    // A reply to the server: it asks the client nothing that needs one.
    if (method.isUndefined())
        return;
    // Parameters given by position, as an array, are refused. Missing or null ones are taken as an
    // empty object.
    if (!params.isUndefined() && !params.isObject() && !params.isNull()) {
        // A notification gets no answer, not even for a fault.
        if (hasId)
            send(lspErrorResponse(id, LspErrorCode::InvalidParams, LspTexts::BadParams.arg(method.toString())));
        return;
    }
    if (hasId)
        request(id, method.toString(), params.toObject());
    else
        notification(method.toString(), params.toObject());
}

// Each path through here sends exactly one response, which the client needs to close its request.
// The tests go from the session's state to the method, the parameters, the file and last the open
// document, so the error names the first thing that does not fit.
void LspServer::request(const QJsonValue &id, const QString &method, const QJsonObject &params)
{
    const auto fail = [&](int code, const QString &text) { send(lspErrorResponse(id, code, text)); };
    if (method == QLatin1String("initialize")) {
        if (m_initialized)
            return fail(LspErrorCode::InvalidRequest, LspTexts::InitializedTwice);
        const QJsonValue result = initialize(params);
        send(lspResponse(id, result));
        return;
    }
    if (!m_initialized)
        return fail(LspErrorCode::ServerNotInitialized, LspTexts::NotInitialized);
    if (m_shutdown)
        return fail(LspErrorCode::InvalidRequest, LspTexts::ShuttingDown);
    if (method == QLatin1String("shutdown")) {
        // The flag is set before the checkers are stopped, so findings that still come in are not
        // published.
        m_shutdown = true;
        stopCheckers();
        send(lspResponse(id, QJsonValue::Null));
        return;
    }
    // One request on a document. With positioned set, the position is required and turned into an
    // index; without it the answer gets index 0 and ignores it. A new request of this kind needs a
    // row here and a capability in initialize().
    struct Row
    {
        const char *method;
        bool positioned;
        QJsonValue (LspServer::*answer)(const Document &, qsizetype, const QJsonObject &) const;
        QJsonValue unopened; // the answer for a file the client has not opened
    };
    static const Row kRows[] = {
        {"textDocument/hover", true, &LspServer::hover, QJsonValue::Null},
        {"textDocument/completion", true, &LspServer::completion, QJsonValue::Null},
        {"textDocument/definition", true, &LspServer::definition, QJsonValue::Null},
        {"textDocument/documentSymbol", false, &LspServer::symbols, QJsonArray()},
        {"textDocument/codeAction", false, &LspServer::codeActions, QJsonArray()},
    };
    const Row *row = nullptr;
    for (const Row &candidate : kRows) {
        if (method == QLatin1String(candidate.method))
            row = &candidate;
    }
    if (!row)
        return fail(LspErrorCode::MethodNotFound, LspTexts::UnknownMethod.arg(method));
    const QJsonValue uri = params.value(QStringLiteral("textDocument")).toObject().value(QStringLiteral("uri"));
    const QJsonObject position = params.value(QStringLiteral("position")).toObject();
    const bool positionGiven = isInteger(position.value(QStringLiteral("line")))
        && isInteger(position.value(QStringLiteral("character")));
    if (!uri.isString() || (row->positioned && !positionGiven))
        return fail(LspErrorCode::InvalidParams, LspTexts::BadParams.arg(method));
    const QString path = localPath(uri.toString());
    if (path.isEmpty())
        return fail(LspErrorCode::RequestFailed, LspTexts::NotFile.arg(inertLine(uri.toString())));
    if (!m_workspace.holds(path))
        return fail(LspErrorCode::RequestFailed, LspTexts::OutsideCampaign.arg(inertLine(QDir::toNativeSeparators(path))));
    const Document *document = m_documents.value(uri.toString());
    // A file is served only while the client has it open: no other text is the user's.
    if (!document) {
        send(lspResponse(id, row->unopened));
        return;
    }
    qsizetype index = 0;
    if (row->positioned) {
        // Clamped while still doubles, since casting a double that an int cannot hold is
        // undefined. A line of 5000000000 becomes INT_MAX and a negative one 0.
        const LspPosition at{int(std::clamp(position.value(QStringLiteral("line")).toDouble(), 0.0, double(INT_MAX))),
                             int(std::clamp(position.value(QStringLiteral("character")).toDouble(), 0.0, double(INT_MAX)))};
        index = document->text.indexOf(at, m_encoding);
    }
    send(lspResponse(id, (this->*row->answer)(*document, index, params)));
}

// Nothing here is answered. "exit" is taken in any state, even before initialize; the others count
// only between initialize and shutdown.
void LspServer::notification(const QString &method, const QJsonObject &params)
{
    if (method == QLatin1String("exit")) {
        end(m_shutdown ? 0 : 1);
        return;
    }
    if (!m_initialized || m_shutdown)
        return;
    if (method == QLatin1String("textDocument/didOpen"))
        didOpen(params);
    else if (method == QLatin1String("textDocument/didChange"))
        didChange(params);
    else if (method == QLatin1String("textDocument/didSave"))
        didSave(params);
    else if (method == QLatin1String("textDocument/didClose"))
        didClose(params);
    // Any other notification ($/cancelRequest, initialized, settings) asks nothing of this server.
}

QJsonValue LspServer::initialize(const QJsonObject &params)
{
    // Set at the start, so a second initialize is refused whatever this one contained.
    m_initialized = true;
    const QJsonObject capabilities = params.value(QStringLiteral("capabilities")).toObject();
    const QJsonObject text = capabilities.value(QStringLiteral("textDocument")).toObject();
    const QJsonArray offered = capabilities.value(QStringLiteral("general")).toObject().value(QStringLiteral("positionEncodings")).toArray();
    // Neovim 0.7 offers its encodings as clangd's extension does.
    const QJsonValue offsetEncoding = capabilities.value(QStringLiteral("offsetEncoding"));
    const QString utf8 = QStringLiteral("utf-8");
    // UTF-16 stays the default, as the protocol has it, and UTF-8 is taken whenever the client
    // offers it. The choice has to be settled before the first position is read, since the same
    // character number means different places in the two.
    if (offered.contains(utf8) || offsetEncoding.toArray().contains(utf8))
        m_encoding = PositionEncoding::Utf8;
    m_hoverMarkdown = takesMarkdown(text.value(QStringLiteral("hover")).toObject().value(QStringLiteral("contentFormat")));
    m_completionMarkdown = takesMarkdown(text.value(QStringLiteral("completion"))
                                             .toObject()
                                             .value(QStringLiteral("completionItem"))
                                             .toObject()
                                             .value(QStringLiteral("documentationFormat")));
    m_symbolTree = text.value(QStringLiteral("documentSymbol"))
                       .toObject()
                       .value(QStringLiteral("hierarchicalDocumentSymbolSupport"))
                       .toBool();
    m_versionedEdits = capabilities.value(QStringLiteral("workspace"))
                           .toObject()
                           .value(QStringLiteral("workspaceEdit"))
                           .toObject()
                           .value(QStringLiteral("documentChanges"))
                           .toBool();

    const QJsonArray folders = params.value(QStringLiteral("workspaceFolders")).toArray();
    for (const QJsonValue &folder : folders)
        m_workspace.addFolder(localPath(folder.toObject().value(QStringLiteral("uri")).toString()));
    // The older ways to name the folder count only when the client gives no list: first rootUri,
    // then rootPath, which is a plain path and not an address.
    if (folders.isEmpty()) {
        const QString root = localPath(params.value(QStringLiteral("rootUri")).toString());
        m_workspace.addFolder(root.isEmpty() ? params.value(QStringLiteral("rootPath")).toString() : root);
    }

    // The client's death ends the server even when it leaves the server's input open.
    const QJsonValue processId = params.value(QStringLiteral("processId"));
    // A client may send null for its process, and then there is no watcher. The end of input still
    // ends the server.
    if (isInteger(processId) && processRuns(qint64(processId.toDouble()))) {
        std::thread([link = m_link, pid = qint64(processId.toDouble())] {
            waitForProcessEnd(pid);
            const std::lock_guard lock(link->mutex);
            if (LspServer *server = link->server)
                QMetaObject::invokeMethod(server, [server] { server->clientEnded(); }, Qt::QueuedConnection);
        }).detach();
    }
    prestartChecker(CheckerRole::Interactive);
    prestartChecker(CheckerRole::Batch);

    const QString encoding = m_encoding == PositionEncoding::Utf8 ? utf8 : QStringLiteral("utf-16");
    // A change value of 1 asks the client for the whole text at each edit. didChange() handles
    // edits by range all the same.
    QJsonObject result{
        {QStringLiteral("capabilities"),
         QJsonObject{
             {QStringLiteral("positionEncoding"), encoding},
             {QStringLiteral("textDocumentSync"),
              QJsonObject{{QStringLiteral("openClose"), true},
                          {QStringLiteral("change"), 1},
                          {QStringLiteral("save"), QJsonObject{{QStringLiteral("includeText"), false}}}}},
             {QStringLiteral("hoverProvider"), true},
             {QStringLiteral("completionProvider"),
              QJsonObject{{QStringLiteral("triggerCharacters"), QJsonArray{QStringLiteral(".")}}}},
             {QStringLiteral("definitionProvider"), true},
             {QStringLiteral("documentSymbolProvider"), true},
             {QStringLiteral("codeActionProvider"), true},
         }},
        {QStringLiteral("serverInfo"), QJsonObject{{QStringLiteral("name"), QStringLiteral("grimwake-editor")}}},
    };
    // Answered only to a client that offered its encodings by this field; others find the choice
    // in positionEncoding.
    if (offsetEncoding.isArray())
        result.insert(QStringLiteral("offsetEncoding"), encoding);
    return result;
}

void LspServer::didOpen(const QJsonObject &params)
{
    const QJsonObject item = params.value(QStringLiteral("textDocument")).toObject();
    const QString uri = item.value(QStringLiteral("uri")).toString();
    const QJsonValue text = item.value(QStringLiteral("text"));
    const QString path = localPath(uri);
    if (path.isEmpty() || !text.isString())
        return;
    if (!m_workspace.holds(path)) {
        // Goes to the client's log instead of a message window, as opening a file from elsewhere
        // is nothing the user has to act on.
        showMessage(MessageType::Warning, LspTexts::OutsideCampaign.arg(QDir::toNativeSeparators(path)),
                    QStringLiteral("window/logMessage"));
        return;
    }
    const std::optional<CampaignScript> script = campaignScriptOf(path);
    if (!script)
        return;
    // Opening an address that is already open replaces its document. The old one has to be taken
    // out and deleted first, or insert() would overwrite the only pointer to it.
    forget(m_documents.take(uri));
    auto *document = new Document{uri, *script, item.value(QStringLiteral("version")).toInt(), LspText(text.toString()),
                                  TextEncoding::Utf8, nullptr, {}};
    document->checks = new LspDocumentChecks(*script, this);
    m_documents.insert(uri, document);
    // The checks are both sender and context, so deleting them cuts the connections. That is why
    // the lambda may hold the bare document pointer: forget() deletes the checks before the
    // document.
    connect(document->checks, &LspDocumentChecks::findingsChanged, document->checks, [this, document] { publish(*document); });
    connect(document->checks, &LspDocumentChecks::checkerUnavailable, document->checks, [this](const QString &reason) {
        showMessage(MessageType::Warning, EditorTexts::FieldCheckOff.arg(reason));
    });
    // These parameters name the document as those of a save do, so the same path picks the
    // encoding and starts the checks. It has to follow the insert, because didSave() looks the
    // document up.
    didSave(params);
}

void LspServer::didChange(const QJsonObject &params)
{
    const QJsonObject item = params.value(QStringLiteral("textDocument")).toObject();
    Document *document = m_documents.value(item.value(QStringLiteral("uri")).toString());
    if (!document)
        return;
    // Kept from before the first change, so that one LineShift covers all changes of this message
    // together.
    const LspText before = document->text;
    // The changes apply in order, each to the text the one before it left, so the positions of a
    // later change are looked up in the changed text.
    for (const QJsonValue &change : params.value(QStringLiteral("contentChanges")).toArray()) {
        const QJsonObject edit = change.toObject();
        const QJsonValue text = edit.value(QStringLiteral("text"));
        if (!text.isString())
            continue;
        if (!edit.contains(QStringLiteral("range"))) {
            document->text = LspText(text.toString());
            continue;
        }
        const QJsonObject range = edit.value(QStringLiteral("range")).toObject();
        const auto position = [](const QJsonValue &value) {
            const QJsonObject at = value.toObject();
            return LspPosition{at.value(QStringLiteral("line")).toInt(), at.value(QStringLiteral("character")).toInt()};
        };
        document->text.replace(document->text.indexOf(position(range.value(QStringLiteral("start"))), m_encoding),
                               document->text.indexOf(position(range.value(QStringLiteral("end"))), m_encoding),
                               text.toString());
    }
    // The old version stays when the client sends none.
    document->version = item.value(QStringLiteral("version")).toInt(document->version);
    // The checks read bytes in the file's encoding, not the client's text. The shift lets the
    // findings already shown move with their lines until new ones arrive.
    document->checks->changed(fileBytesOfEditor(document->text.text().toUtf8(), document->encoding),
                              LineShift(before, document->text));
}

void LspServer::didSave(const QJsonObject &params)
{
    Document *document = m_documents.value(params.value(QStringLiteral("textDocument")).toObject().value(QStringLiteral("uri")).toString());
    if (!document)
        return;
    // The file's own encoding decides the bytes the checks get, as it decides what the game reads.
    document->encoding = TextEncoding::Utf8;
    try {
        if (QFileInfo(document->script.path).isFile())
            document->encoding = decideEncoding(readFileBytes(document->script.path));
    } catch (const FileError &) {
        // A file that cannot be read is taken as UTF-8 text, as a new one is.
    }
    document->checks->checkNow(fileBytesOfEditor(document->text.text().toUtf8(), document->encoding));
}

void LspServer::didClose(const QJsonObject &params)
{
    Document *document = m_documents.take(params.value(QStringLiteral("textDocument")).toObject().value(QStringLiteral("uri")).toString());
    if (!document)
        return;
    // The client keeps diagnostics until they are replaced, so an empty list clears them. It is
    // sent before forget(), which deletes the address used here.
    send(lspNotification(QStringLiteral("textDocument/publishDiagnostics"),
                         QJsonObject{{QStringLiteral("uri"), document->uri}, {QStringLiteral("diagnostics"), QJsonArray()}}));
    forget(document);
}

// Accepts null, so callers can pass what take() gave them for an unknown address. The checks go
// first, because their connections still point at the document.
void LspServer::forget(Document *document)
{
    if (!document)
        return;
    delete document->checks;
    delete document;
}

QJsonObject LspServer::range(const LspText &text, qsizetype start, qsizetype end) const
{
    const auto position = [this, &text](qsizetype index) {
        const LspPosition at = text.positionOf(index, m_encoding);
        return QJsonObject{{QStringLiteral("line"), at.line}, {QStringLiteral("character"), at.character}};
    };
    return {{QStringLiteral("start"), position(start)}, {QStringLiteral("end"), position(end)}};
}

// The range of a line's text without its indent: "  x = 1" gives characters 2 to 7. On a line of
// blanks only, it covers the whole line, as there is no text to start at.
QJsonObject LspServer::lineRange(const LspText &text, int line) const
{
    const QStringView content = text.line(line);
    qsizetype first = 0;
    while (first < content.size() && content[first].isSpace())
        ++first;
    if (first == content.size())
        first = 0;
    return range(text, text.lineStart(line) + first, text.lineStart(line) + content.size());
}

QJsonObject LspServer::diagnostic(const Document &document, const LspFinding &finding) const
{
    // Findings count lines from 1 and the protocol from 0. A finding without a line, 0, becomes -1
    // and is clamped to the first line; one behind the last line goes to the last.
    const int line = std::clamp(finding.line - 1, 0, document.text.lineCount() - 1);
    return {
        {QStringLiteral("range"), lineRange(document.text, line)},
        {QStringLiteral("severity"), isErrorFinding(finding.kind) ? kErrorSeverity : kWarningSeverity},
        {QStringLiteral("code"), findingCode(finding.kind)},
        {QStringLiteral("source"), QStringLiteral("grimwake")},
        {QStringLiteral("message"), inertLine(finding.text)},
    };
}

void LspServer::publish(Document &document)
{
    // After shutdown the client waits for nothing but the exit.
    if (m_shutdown)
        return;
    // Stored before sending, so a code action asked for next sees the same list as the client. The
    // version sent along tells the client which text the findings belong to.
    document.shown = document.checks->findings();
    QJsonArray diagnostics;
    for (const LspFinding &finding : std::as_const(document.shown))
        diagnostics.append(diagnostic(document, finding));
    send(lspNotification(QStringLiteral("textDocument/publishDiagnostics"),
                         QJsonObject{{QStringLiteral("uri"), document.uri},
                                     {QStringLiteral("version"), document.version},
                                     {QStringLiteral("diagnostics"), diagnostics}}));
}

QJsonValue LspServer::hover(const Document &document, qsizetype index, const QJsonObject &) const
{
    ScriptSpan span;
    // The span is filled only when a field is found, and it is read below only in that case.
    const std::optional<QString> field = newMissionFieldAt(document.text.text(), index, &span);
    const QString help = field ? fieldHelpText(*field, document.script.mission) : QString();
    if (help.isEmpty())
        return QJsonValue::Null;
    return QJsonObject{
        {QStringLiteral("contents"),
         QJsonObject{{QStringLiteral("kind"), kindName(m_hoverMarkdown)}, {QStringLiteral("value"), helpAs(help, m_hoverMarkdown)}}},
        {QStringLiteral("range"), range(document.text, span.start, span.end)},
    };
}

QJsonValue LspServer::completion(const Document &document, qsizetype index, const QJsonObject &) const
{
    // Away from "NewMission." the answer is an empty list. All the fields are sent otherwise, not
    // just those that match what is typed; narrowing them down is the client's part.
    const std::optional<qsizetype> start = fieldCompletionStart(document.text.text(), index);
    QJsonArray items;
    if (start) {
        // The help depends on the mission, so the items are built once for each mission folder.
        // They are stored without the edit, whose range differs from request to request.
        if (!m_completions.contains(document.script.mission)) {
            QJsonArray fields;
            for (const QString &field : completionFields()) {
                QJsonObject item{{QStringLiteral("label"), field}, {QStringLiteral("kind"), kFieldCompletion}};
                const QString help = fieldHelpText(field, document.script.mission);
                if (!help.isEmpty())
                    item.insert(QStringLiteral("documentation"),
                                QJsonObject{{QStringLiteral("kind"), kindName(m_completionMarkdown)},
                                            {QStringLiteral("value"), helpAs(help, m_completionMarkdown)}});
                fields.append(item);
            }
            m_completions.insert(document.script.mission, fields);
        }
        // From the start of the name to the index: with "NewMission.Ty" typed, "Ty" is replaced
        // and not doubled.
        const QJsonObject replaced = range(document.text, *start, index);
        for (const QJsonValue &field : m_completions.value(document.script.mission)) {
            QJsonObject item = field.toObject();
            item.insert(QStringLiteral("textEdit"),
                        QJsonObject{{QStringLiteral("range"), replaced}, {QStringLiteral("newText"), item.value(QStringLiteral("label"))}});
            items.append(item);
        }
    }
    return QJsonObject{{QStringLiteral("isIncomplete"), false}, {QStringLiteral("items"), items}};
}

QJsonValue LspServer::definition(const Document &document, qsizetype index, const QJsonObject &) const
{
    const std::optional<int> number = nextMissionAt(document.text.text(), index);
    if (!number)
        return QJsonValue::Null;
    // Matched as the campaign check matches a link's folder: whatever the case.
    const QString wanted = missionFolderName(*number);
    for (const QString &folder : listSubfolders(document.script.briefingRoom)) {
        if (folder.compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        // Built with the folder's name as listed, not as wanted, so the address has the spelling
        // on the disk and opens where case matters.
        const QString target = document.script.briefingRoom + QLatin1Char('/') + folder + QLatin1Char('/') + GamePaths::MissionFile;
        if (!fileExists(target) || !m_workspace.holds(target))
            return QJsonValue::Null;
        // An empty text stands in for the target, which is not read: its only position is the
        // start, where the mission opens.
        const LspText start;
        return QJsonObject{{QStringLiteral("uri"), QUrl::fromLocalFile(target).toString(QUrl::FullyEncoded)},
                           {QStringLiteral("range"), range(start, 0, 0)}};
    }
    return QJsonValue::Null;
}

// Mirrors the nesting of the symbols by calling itself for the children. selectionRange is the
// name alone and lies inside range, as the protocol demands.
QJsonArray LspServer::symbolTree(const Document &document, const QList<ScriptSymbol> &symbols) const
{
    QJsonArray out;
    for (const ScriptSymbol &symbol : symbols) {
        out.append(QJsonObject{
            {QStringLiteral("name"), symbol.name},
            {QStringLiteral("kind"), int(symbol.kind == ScriptSymbol::Kind::Function ? SymbolKind::Function : SymbolKind::Field)},
            {QStringLiteral("range"), range(document.text, symbol.range.start, symbol.range.end)},
            {QStringLiteral("selectionRange"), range(document.text, symbol.nameSpan.start, symbol.nameSpan.end)},
            {QStringLiteral("children"), symbolTree(document, symbol.children)},
        });
    }
    return out;
}

// For clients that do not take a tree: parents come before their children, and nesting is left
// only as containerName, the name of the symbol directly around. At the top level that name is
// empty and is not sent.
void LspServer::flatSymbols(const Document &document, const QList<ScriptSymbol> &symbols, const QString &container,
                            QJsonArray &out) const
{
    for (const ScriptSymbol &symbol : symbols) {
        QJsonObject item{
            {QStringLiteral("name"), symbol.name},
            {QStringLiteral("kind"), int(symbol.kind == ScriptSymbol::Kind::Function ? SymbolKind::Function : SymbolKind::Field)},
            {QStringLiteral("location"), QJsonObject{{QStringLiteral("uri"), document.uri},
                                                     {QStringLiteral("range"), range(document.text, symbol.range.start, symbol.range.end)}}},
        };
        if (!container.isEmpty())
            item.insert(QStringLiteral("containerName"), container);
        out.append(item);
        flatSymbols(document, symbol.children, symbol.name, out);
    }
}

QJsonValue LspServer::symbols(const Document &document, qsizetype, const QJsonObject &) const
{
    const QList<ScriptSymbol> found = scriptSymbols(document.text.text());
    if (m_symbolTree)
        return symbolTree(document, found);
    QJsonArray flat;
    flatSymbols(document, found, QString(), flat);
    return flat;
}

QJsonValue LspServer::codeActions(const Document &document, qsizetype, const QJsonObject &params) const
{
    QJsonArray actions;
    const QJsonValue only = params.value(QStringLiteral("context")).toObject().value(QStringLiteral("only"));
    // Without this list the client takes actions of any kind.
    if (only.isArray()) {
        const QJsonArray kinds = only.toArray();
        const bool quickfix = std::any_of(kinds.cbegin(), kinds.cend(), [](const QJsonValue &kind) {
            return kind == QStringLiteral("quickfix") || kind == QString();
        });
        if (!quickfix)
            return actions;
    }
    const QJsonObject asked = params.value(QStringLiteral("range")).toObject();
    const int first = asked.value(QStringLiteral("start")).toObject().value(QStringLiteral("line")).toInt();
    // A missing end line falls back to the first, so the request then covers that one line.
    const int last = asked.value(QStringLiteral("end")).toObject().value(QStringLiteral("line")).toInt(first);
    // The bytes the checks would get now: a fix worked out on others is not offered.
    const QByteArray script = fileBytesOfEditor(document.text.text().toUtf8(), document.encoding);
    for (const LspFinding &finding : document.shown) {
        // The same clamp as in diagnostic(), so a fix is offered on the line where its finding is
        // displayed: one without a line is found on the first.
        const int line = std::clamp(finding.line - 1, 0, document.text.lineCount() - 1);
        if (line < first || line > last)
            continue;
        // Gives nothing once the text has changed since the check, even while the finding is still
        // shown on its moved line. The fixes return with the next results.
        for (const TextFix &fix : findingFixes(finding, script, document.encoding, document.text.text())) {
            QJsonArray edits;
            for (const TextReplacement &replacement : fix.replacements)
                edits.append(QJsonObject{{QStringLiteral("range"), range(document.text, replacement.start, replacement.end)},
                                         {QStringLiteral("newText"), replacement.text}});
            // A client that takes a document's version applies the edit only to the text it was made for.
            const QJsonObject edit = m_versionedEdits
                ? QJsonObject{{QStringLiteral("documentChanges"),
                               QJsonArray{QJsonObject{{QStringLiteral("textDocument"),
                                                       QJsonObject{{QStringLiteral("uri"), document.uri},
                                                                   {QStringLiteral("version"), document.version}}},
                                                      {QStringLiteral("edits"), edits}}}}}
                : QJsonObject{{QStringLiteral("changes"), QJsonObject{{document.uri, edits}}}};
            // The diagnostic is built again from the same finding, so the client can tie the
            // action to the entry it displays.
            actions.append(QJsonObject{
                {QStringLiteral("title"), inertLine(fix.title)},
                {QStringLiteral("kind"), QStringLiteral("quickfix")},
                {QStringLiteral("isPreferred"), fix.preferred},
                {QStringLiteral("diagnostics"), QJsonArray{diagnostic(document, finding)}},
                {QStringLiteral("edit"), edit},
            });
        }
    }
    return actions;
}

} // namespace

// The streams are taken before the server exists, since its constructor already starts reading.
// Calls the reader posts before exec() wait in the queue until the loop runs. The status returned
// is the one end() passed to exit().
int runLanguageServer()
{
    if (!takeProtocolStreams())
        return 1;
    LspServer server;
    return QCoreApplication::exec();
}
