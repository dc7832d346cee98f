// The language server as another editor meets it: the whole program started with --lsp, a 20 KB
// mission script typed into, and the server left alone.
#include "benchcommon.h"

#include "editor/syntaxcheck.h"
#include "wizard/missionscript.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include <unistd.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// A lower limit for lspScript(), not an exact size: whole functions are added until the script has
// 20480 bytes or more.
constexpr qsizetype kLspScriptBytes = 20 * 1024;
constexpr int kIdleSeconds = 10;

// The server with a client that waits for one kind of message at a time.
class Server
{
public:
    // Returns only once the server has answered the request with id 1, because the protocol lets a
    // client send nothing else before that answer. After "initialized" has gone out, a caller can
    // open documents at once.
    explicit Server(const QString &workspace)
    {
        m_process.start(QStringLiteral(GRIMWAKE_EDITOR), {QStringLiteral("--lsp")});
        require(m_process.waitForStarted(), "the language server's start");
        send({{"id", 1},
              {"method", "initialize"},
              {"params", QJsonObject{{"processId", int(getpid())},
                                     {"rootUri", QUrl::fromLocalFile(workspace).toString()},
                                     {"capabilities", QJsonObject()}}}});
        require(next([](const QJsonObject &message) { return message.value("id") == 1; }).has_value(),
                "the language server's initialize");
        send({{"method", "initialized"}, {"params", QJsonObject()}});
    }

    // The protocol's order for an orderly end: "shutdown" is answered first, then "exit" ends the
    // process. The answer is awaited but not checked, as "exit" is sent either way, and a process
    // still running 10 s later is killed.
    ~Server()
    {
        send({{"id", 2}, {"method", "shutdown"}});
        next([](const QJsonObject &message) { return message.value("id") == 2; });
        send({{"method", "exit"}});
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }

    qint64 pid() const { return m_process.processId(); }

    // The message is taken by value because the "jsonrpc" member is added to it here, so callers
    // leave that out.
    void send(QJsonObject message)
    {
        message.insert("jsonrpc", "2.0");
        const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
        // Content-Length counts the bytes of the UTF-8 body, not its characters: a Polish letter
        // such as "ż" counts as 2.
        m_process.write("Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // No event loop runs while the client waits, so without this call the bytes could stay in
        // QProcess's own buffer and the server would never see them.
        m_process.waitForBytesWritten();
    }

    // Hands back the first message that the test accepts and drops those before it, so callers
    // must ask for messages in the order they arrive. An empty result means that 30 s went by or
    // that no more output could be read, as when the server has ended.
    std::optional<QJsonObject> next(const std::function<bool(const QJsonObject &)> &wanted)
    {
        const QDeadlineTimer deadline(30000);
        for (;;) {
            // Messages already in the buffer are used up before the pipe is waited on, since one
            // read can bring several of them.
            while (const std::optional<QJsonObject> message = take()) {
                if (wanted(*message))
                    return message;
            }
            // The deadline covers the whole call, not each read, so a stream of unwanted messages
            // cannot prolong it.
            if (deadline.hasExpired() || !m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
                return std::nullopt;
            m_buffer += m_process.readAllStandardOutput();
        }
    }

    // Milliseconds from sending the text until a publication of its diagnostics holds the code;
    // those of the texts before it are passed over.
    double diagnosticMs(const QString &uri, const QString &text, int version, const QString &code)
    {
        QElapsedTimer timer;
        timer.start();
        send({{"method", "textDocument/didChange"},
              {"params", QJsonObject{{"textDocument", QJsonObject{{"uri", uri}, {"version", version}}},
                                     {"contentChanges", QJsonArray{QJsonObject{{"text", text}}}}}}});
        // The version ties an answer to the text just sent, as publications for earlier texts may
        // still be in the pipe. One for this version without the code is passed over too, and the
        // wait goes on.
        const std::optional<QJsonObject> published = next([&](const QJsonObject &message) {
            if (message.value("method") != "textDocument/publishDiagnostics"
                || message.value("params").toObject().value("version") != version)
                return false;
            for (const QJsonValue &diagnostic : message.value("params").toObject().value("diagnostics").toArray()) {
                if (diagnostic.toObject().value("code") == code)
                    return true;
            }
            return false;
        });
        // The -1 tells the callers that no such diagnostic came before next() gave up.
        return published ? double(timer.nsecsElapsed()) / 1e6 : -1;
    }

private:
    // Cuts one complete message off the front of m_buffer. When the header or the body has not
    // arrived in full, the buffer stays as it is and a later read completes it.
    std::optional<QJsonObject> take()
    {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return std::nullopt;
        // The 16 is the length of "Content-Length: ", so this relies on that being the only
        // header. With "Content-Length: 52" the blank line is found at 18, the number is read from
        // 16 to 18, the body starts at 22, and the message is complete at 74 bytes.
        const qsizetype length = m_buffer.mid(16, end - 16).toLongLong();
        if (m_buffer.size() < end + 4 + length)
            return std::nullopt;
        const QJsonObject message = QJsonDocument::fromJson(m_buffer.mid(end + 4, length)).object();
        m_buffer.remove(0, end + 4 + length);
        return message;
    }

    QProcess m_process;
    QByteArray m_buffer;
};

// The generated mission with helper functions after it, up to the size.
QByteArray lspScript()
{
    QByteArray script = missionScriptBytes(fullValues());
    // The number in each name keeps the functions distinct, so none defines another one anew.
    for (int n = 0; script.size() < kLspScriptBytes; ++n)
        script += "function Pomocnik" + QByteArray::number(n) + "(x)\r\n\tlocal y = x * 2 -- 'komentarz'\r\n\treturn y + "
            + QByteArray::number(n) + "\r\nend\r\n";
    return script;
}

// The floor of a syntax check: a bare Lua state that parses the text.
double bareParseMs(const QByteArray &script)
{
    QElapsedTimer timer;
    timer.start();
    lua_State *state = luaL_newstate();
    // Loading compiles the text without running it. The "=" makes Lua show the rest of the name
    // unchanged in its messages.
    const int status = luaL_loadbuffer(state, script.constData(), size_t(script.size()), "=Mission.lua");
    lua_close(state);
    // The text given here must fail to parse; a status of 0 would mean that the row compares the
    // server with a parse of sound code.
    require(status != 0, "the bare parse of a broken script");
    return double(timer.nsecsElapsed()) / 1e6;
}

// The CPU time of a process's threads and its children's, in milliseconds, to the nanosecond the
// scheduler counts (the clock ticks of "stat" are 10 ms).
double processTreeCpuMs(qint64 pid)
{
    const auto threadsMs = [](const QString &process) {
        double ms = 0;
        for (const QString &task : QDir(process + "/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile schedstat(process + "/task/" + task + "/schedstat");
            // The first number in schedstat is the time spent on the CPU in nanoseconds: 2500000
            // adds 2.5 ms. A thread that ended after the listing has no file to open and adds
            // nothing.
            if (schedstat.open(QIODevice::ReadOnly))
                ms += schedstat.readAll().split(' ').value(0).toDouble() / 1e6;
        }
        return ms;
    };
    const auto parentOf = [](const QString &process) {
        QFile stat(process + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            return qint64(0);
        const QByteArray line = stat.readAll();
        // The command name stands in brackets and may itself hold spaces or brackets, so fields
        // are counted from the last ")". For "812 (a b) S 640 ..." what is left is "S 640 ...",
        // and field 1 is the parent, 640.
        return line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
    };
    double ms = threadsMs(QStringLiteral("/proc/%1").arg(pid));
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        entry.toLongLong(&number);
        // Only entries with a number for a name are processes. Direct children are counted, not
        // their children in turn; a process that has gone meanwhile yields parent 0, which matches
        // no pid asked for.
        if (number && parentOf("/proc/" + entry) == pid)
            ms += threadsMs("/proc/" + entry);
    }
    return ms;
}

} // namespace

// All rows share one server, one open document and one rising version number. The files are
// written before the server starts, and each run first puts the whole text back, so that a
// diagnostic can only come from the edit being timed.
void lspRows(BenchContext &context)
{
    const QString campaign = context.dir + "/lsp/Data/Campaigns/Lsp";
    const QByteArray script = lspScript();
    const QString path = campaign + "/BriefingRoom/M00/Mission.lua";
    for (const char *mission : {"M00", "M01", "M02", "M03"}) {
        QDir().mkpath(campaign + "/BriefingRoom/" + mission);
        writeRaw(campaign + "/BriefingRoom/" + mission + "/Mission.lua", script);
    }
    const QString uri = QUrl::fromLocalFile(path).toString();
    const QString text = QString::fromUtf8(script);
    // This edit no longer parses, while the next one still does and only names a field that does
    // not exist, so the two lead to different diagnostics.
    const QString broken = QString(text).replace("function LoadMission", "function = LoadMission");
    const QString misspelt = QString(text).replace("NewMission.Money", "NewMission.Mony");
    // If the generated script lost either phrase, replace() would change nothing and the
    // diagnostic waited for would not come.
    require(broken != text && misspelt != text, "the benchmark's script edits");
    const QByteArray brokenBytes = broken.toUtf8();

    Server server(campaign);
    server.send({{"method", "textDocument/didOpen"},
                 {"params", QJsonObject{{"textDocument", QJsonObject{{"uri", uri}, {"languageId", "lua"},
                                                                     {"version", 1}, {"text", text}}}}}});
    int version = 1;
    // Between runs the text is whole again and every check of it has answered.
    const auto restored = [&] {
        // The answers that arrive during the sleep are left unread; diagnosticMs() later skips
        // them by their version. The first run sends the whole text as version 2 and the broken
        // one as 3, the next run 4 and 5.
        server.send({{"method", "textDocument/didChange"},
                     {"params", QJsonObject{{"textDocument", QJsonObject{{"uri", uri}, {"version", ++version}}},
                                            {"contentChanges", QJsonArray{QJsonObject{{"text", text}}}}}}});
        QThread::msleep(LiveSyntaxCheck::DelayMs + 1000);
    };

    const std::optional<std::pair<Timings, Timings>> syntax = measuredInTurns(
        11,
        [&] {
            restored();
            return server.diagnosticMs(uri, broken, ++version, QStringLiteral("syntax-error"));
        },
        [&] { return bareParseMs(brokenBytes); });
    require(syntax.has_value(), "the language server's syntax diagnostic");
    row("lsp: syntax error, 20KB", *syntax);

    const std::optional<std::pair<Timings, Timings>> fields = measuredInTurns(
        11,
        [&] {
            restored();
            const double ms = server.diagnosticMs(uri, misspelt, ++version, QStringLiteral("unknown-field"));
            // The typing pause is taken off because the bare run has none: with a pause of 500 ms,
            // a diagnostic after 620 ms counts as 120. A failure is passed on as -1 before the
            // subtraction.
            return ms < 0 ? -1 : ms - LiveSyntaxCheck::DelayMs;
        },
        [&] {
            QElapsedTimer timer;
            timer.start();
            require(bareLoadMission(misspelt.toUtf8(), 0) > 0, "the bare run of the script");
            return double(timer.nsecsElapsed()) / 1e6;
        });
    require(fields.has_value(), "the language server's field diagnostic");
    row("lsp: field check, pause", *fields);
    remark("lsp: the field check's row counts from the end of the typing pause (the window's 500 ms)");

    // Left alone with its document open: what it and its checker processes use, beside a
    // process that only waits for input.
    restored();
    QProcess waiting;
    waiting.start(QStringLiteral("cat"));
    require(waiting.waitForStarted(), "the idle baseline's start");
    // Both processes are read in the same order before and after the sleep, so their intervals
    // match. Only the differences are printed, which leaves out the CPU time of the rows above.
    const double serverBefore = processTreeCpuMs(server.pid());
    const double waitingBefore = processTreeCpuMs(waiting.processId());
    QThread::sleep(kIdleSeconds);
    const double serverMs = processTreeCpuMs(server.pid()) - serverBefore;
    const double waitingMs = processTreeCpuMs(waiting.processId()) - waitingBefore;
    // With its input closed, cat reads the end of the file and ends by itself.
    waiting.closeWriteChannel();
    waiting.waitForFinished();
    std::printf("  lsp: idle for %d s, the server and its checkers used %.3f ms of CPU (cat waiting for input: %.3f ms)\n",
                kIdleSeconds, serverMs, waitingMs);
    std::fflush(stdout);
}
