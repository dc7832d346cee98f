// The script editor: typing, the find bar and the live syntax check in a 5 MB script.
#include "benchcommon.h"
#include "windowtimer.h"

#include "app/mainwindow.h"
#include "editor/codeeditor.h"
#include "editor/fieldwarnings.h"
#include "editor/findbar.h"
#include "editor/syntaxcheck.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <tuple>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// The slowest of a few keystrokes typed into the editor, each after a pause
// long enough for a syntax check to start.
double slowestKeystrokeMs(QsciScintilla &editor)
{
    double slowest = 0;
    // The first key lays the text out: a cost of the load, not of typing.
    for (int i = -1; i < 8; ++i) {
        QEventLoop pause;
        QTimer::singleShot(560, &pause, &QEventLoop::quit);
        pause.exec();
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&editor, &press);
        QApplication::sendEvent(&editor, &release);
        QApplication::processEvents(QEventLoop::AllEvents);
        if (i >= 0)
            slowest = std::max(slowest, double(timer.nsecsElapsed()) / 1e6);
    }
    return slowest;
}


void pauseMs(int ms)
{
    QEventLoop pause;
    QTimer::singleShot(ms, &pause, &QEventLoop::quit);
    pause.exec();
}

// A program in a process of its own showing the 5 MB script on the X server of
// DISPLAY: keys reach it through XTEST (one xdotool reading commands from a pipe,
// so no process starts per key) and its window's drawing is seen through Damage,
// the same way for ours and for the peer.
class WindowUnderTest
{
public:
    WindowUnderTest()
    {
        m_x = xcb_connect(nullptr, nullptr);
        m_damageEvent = setUpDamage(m_x);
    }
    ~WindowUnderTest()
    {
        stop();
        xcb_disconnect(m_x);
    }
    WindowUnderTest(const WindowUnderTest &) = delete;
    WindowUnderTest &operator=(const WindowUnderTest &) = delete;

    bool available() const { return m_damageEvent != 0 && !QStandardPaths::findExecutable("xdotool").isEmpty(); }

    // Starts the program and waits until its window shows; false when it does not within a minute.
    bool start(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
    {
        m_process.setProcessEnvironment(environment);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(program, arguments);
        if (!m_process.waitForStarted())
            return false;
        QElapsedTimer waited;
        waited.start();
        while (m_window == 0 && waited.elapsed() < 60000) {
            QProcess search;
            search.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--pid", QString::number(m_process.processId())});
            search.waitForFinished();
            m_window = search.readAllStandardOutput().split('\n').first().trimmed().toUInt();
            if (m_window == 0)
                QThread::msleep(100);
        }
        return m_window != 0;
    }

    QProcess &process() { return m_process; }

    // What the process and every process it started hold in memory now, in MB.
    double residentMb() const { return treeResidentMiB(m_process.processId()); }

    // Watches the window's drawing and readies the keys.
    void prepareTyping()
    {
        const quint32 damage = xcb_generate_id(m_x);
        xcb_damage_create(m_x, damage, m_window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        m_keys.start(QStringLiteral("xdotool"), {"-"});
        m_keys.waitForStarted();
    }

    // Gives the window the keyboard: the two windows take turns.
    void focus()
    {
        QProcess::execute(QStringLiteral("xdotool"), {"windowfocus", "--sync", QString::number(m_window)});
        pauseMs(200);
    }

    // Milliseconds from Ctrl+S until the program has put Mission.lua into folder on the disk: both
    // write a temporary file beside it, sync it and rename it over the file; -1 past 10 s. (Geany
    // opens and closes the file itself first, so a close is no sign of the save.)
    double saveMs(const QString &folder)
    {
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watch < 0 || inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_MOVED_TO) < 0)
            return -1;
        QElapsedTimer timer;
        timer.start();
        m_keys.write("key ctrl+s\n");
        m_keys.waitForBytesWritten();
        double savedMs = -1;
        alignas(inotify_event) char buffer[4096];
        while (savedMs < 0 && timer.elapsed() < 10000) {
            QApplication::processEvents(QEventLoop::AllEvents);
            pollfd fd{watch, POLLIN, 0};
            poll(&fd, 1, 1);
            const ssize_t got = read(watch, buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->len > 0 && qstrcmp(event->name, "Mission.lua") == 0)
                    savedMs = double(timer.nsecsElapsed()) / 1e6;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        close(watch);
        return savedMs;
    }

    void key(const char *name)
    {
        m_keys.write("key " + QByteArray(name) + "\n");
        m_keys.waitForBytesWritten();
    }

    // Milliseconds from sending a key until the window draws more than a caret; -1 past 5 s.
    double keyMs()
    {
        drain();
        QElapsedTimer timer;
        timer.start();
        m_keys.write("key x\n");
        m_keys.waitForBytesWritten();
        pollfd fd{xcb_get_file_descriptor(m_x), POLLIN, 0};
        while (timer.elapsed() < 5000) {
            // The bench's own window may be the one typed into: it keeps handling its events.
            QApplication::processEvents(QEventLoop::AllEvents);
            poll(&fd, 1, 1);
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_x)) {
                const bool drawn = (event->response_type & 0x7f) == m_damageEvent &&
                                   reinterpret_cast<xcb_damage_notify_event_t *>(event)->area.width > 4;
                std::free(event);
                if (drawn)
                    return double(timer.nsecsElapsed()) / 1e6;
            }
        }
        return -1;
    }

    void stop()
    {
        if (m_keys.state() != QProcess::NotRunning) {
            m_keys.closeWriteChannel();
            m_keys.waitForFinished(2000);
        }
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

private:
    void drain()
    {
        std::free(xcb_get_input_focus_reply(m_x, xcb_get_input_focus(m_x), nullptr));
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_x))
            std::free(event);
    }

    xcb_connection_t *m_x = nullptr;
    std::uint8_t m_damageEvent = 0;
    QProcess m_process;
    QProcess m_keys;
    quint32 m_window = 0;
};

// Reads the driven editor's answers until "done".
bool waitDone(QProcess &process)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000) {
        if (process.canReadLine()) {
            if (process.readLine().trimmed() == "done")
                return true;
            continue;
        }
        process.waitForReadyRead(100);
    }
    return false;
}

struct PeerRound
{
    double oursMb = -1;
    double peerMb = -1;
    std::vector<double> oursKeys;
    std::vector<double> peerKeys;
    std::vector<double> oursSaves;
    std::vector<double> peerSaves;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Ours (the editor program on the benchmark's game, the 5 MB mission open, caret on its
// middle line) and Geany on the same file, side by side; keys go to one and then the other.
PeerRound typeAgainstGeany(BenchContext &context, const QString &geany, bool accessibility, const QString &busAddress)
{
    PeerRound round;
    const QString script = context.dir + "/peer/Mission.lua";
    // A campaign of its own for the program: the benchmark's window has the large one open.
    const QString mission = context.game + "Data/Campaigns/Rowna/BriefingRoom/M00/";
    QDir().mkpath(mission);
    writeRaw(mission + "Mission.lua", context.script);
    QDir().mkpath(context.dir + "/peer/config");
    QDir().mkpath(context.dir + "/peer/xdg/gtk-3.0");
    writeRaw(script, context.script);
    // No blinking caret: every drawing after a key is the key's.
    writeRaw(context.dir + "/peer/xdg/gtk-3.0/settings.ini", "[Settings]\ngtk-cursor-blink=false\n");
    const int middle = int(context.script.count('\n') / 2) + 1;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
    environment.remove("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    environment.remove("NO_AT_BRIDGE");
    // The editor's journal of unsaved edits stays in the benchmark's folder.
    environment.insert("XDG_DATA_HOME", context.dir + "/peer/data");
    QProcessEnvironment oursEnvironment = environment;
    QProcessEnvironment peerEnvironment = environment;
    peerEnvironment.insert("XDG_CONFIG_HOME", context.dir + "/peer/xdg");
    if (accessibility)
        oursEnvironment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    else
        peerEnvironment.insert("NO_AT_BRIDGE", "1");

    WindowUnderTest ours;
    WindowUnderTest peer;
    if (!ours.available() || !ours.start(context.game + "grimwake-editor", {"--drive"}, oursEnvironment))
        return round;
    ours.process().write("campaign Rowna\n");
    if (!waitDone(ours.process()))
        return round;
    ours.process().write(QByteArray("line ") + QByteArray::number(middle) + "\n");
    if (!waitDone(ours.process()))
        return round;
    if (!peer.start(geany, {"-c", context.dir + "/peer/config", "--line", QString::number(middle), script}, peerEnvironment))
        return round;
    // Both have read the file, laid it out and run what they run after loading.
    pauseMs(4000);
    round.oursMb = ours.residentMb();
    round.peerMb = peer.residentMb();
    ours.prepareTyping();
    peer.prepareTyping();
    // A first key lays the line out; not timed.
    for (WindowUnderTest *w : {&ours, &peer}) {
        w->focus();
        w->keyMs();
    }
    for (int i = 0; i < 9; ++i) {
        // Each after a pause long enough for our checks to start: a key must not wait for them.
        for (auto [w, keys] : {std::make_pair(&ours, &round.oursKeys), std::make_pair(&peer, &round.peerKeys)}) {
            w->focus();
            pauseMs(400);
            keys->push_back(w->keyMs());
        }
    }
    if (accessibility)
        return round;
    // Saves, each of a text one letter changed, with the history on for ours as it ships.
    for (int i = 0; i < 7; ++i) {
        for (auto [w, saves, folder] : {std::make_tuple(&ours, &round.oursSaves, mission),
                                        std::make_tuple(&peer, &round.peerSaves, context.dir + "/peer")}) {
            w->focus();
            w->key("x");
            pauseMs(600);
            saves->push_back(w->saveMs(folder));
        }
    }
    return round;
}

// A session bus for the programs typed into, with its accessibility bus up.
struct SessionBus
{
    QString address;
    qint64 pid = 0;

    SessionBus()
    {
        QProcess daemon;
        daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--fork", "--print-address=1", "--print-pid=1"});
        daemon.waitForFinished();
        const QList<QByteArray> lines = daemon.readAllStandardOutput().split('\n');
        if (lines.size() >= 2) {
            address = QString::fromUtf8(lines[0].trimmed());
            pid = lines[1].trimmed().toLongLong();
            // Started here, not on demand: Qt's bridge waits for it, and nothing else may ask first.
            QProcess send;
            // Its reply would land in the table.
            send.setStandardOutputFile(QProcess::nullDevice());
            send.start(QStringLiteral("dbus-send"), {"--bus=" + address, "--dest=org.a11y.Bus", "--print-reply",
                                                     "/org/a11y/bus", "org.a11y.Bus.GetAddress"});
            send.waitForFinished();
        }
    }
    ~SessionBus()
    {
        if (pid > 0)
            QProcess::execute(QStringLiteral("kill"), {QString::number(pid)});
    }
};

} // namespace

void editingRows(BenchContext &context)
{
    TForm1 &form = *context.form;
    form.SelectMission(0);
    form.ListBox1Click();
    settle();
    {
        // Every line of the large script holds the word: the find bar marks and counts them all.
        CodeEditor editor;
        FindBar bar(&editor);
        editor.loadBytes(context.script);
        editor.show();
        bar.openFind();
        // Until every match is counted and marked, on the worker and in slices.
        const double ours = medianMs(5, [&] { bar.FindText->clear(); }, [&] {
            bar.FindText->setText("komentarz");
            while (bar.isBusy())
                QApplication::processEvents(QEventLoop::AllEvents);
        });
        long found = 0;
        // The same work with the component alone: every match found, marked and counted, in one go.
        bar.FindText->clear();
        constexpr int kBaselineIndicator = 12;
        const double base = medianMs(5, [&] {
            editor.SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kBaselineIndicator);
            editor.SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL,
                                 editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
        }, [&] {
            const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
            editor.SendScintilla(QsciScintillaBase::SCI_SETSEARCHFLAGS, 0L);
            editor.SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kBaselineIndicator);
            for (long from = 0; from < length;) {
                editor.SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, static_cast<unsigned long>(from));
                editor.SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, static_cast<unsigned long>(length));
                const long start = editor.SendScintilla(QsciScintillaBase::SCI_SEARCHINTARGET, 9UL, "komentarz");
                if (start < 0)
                    break;
                ++found;
                from = editor.SendScintilla(QsciScintillaBase::SCI_GETTARGETEND);
                editor.SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start),
                                     from - start);
            }
        });
        bar.FindText->setText("komentarz");
        while (bar.isBusy())
            QApplication::processEvents(QEventLoop::AllEvents);
        row("find bar, 5 MB", ours, base);
        require(found > 0 && !bar.matches().isEmpty(), "find bar");
    }
    {
        const QByteArray bytes = largeScript(kScriptBytes);
        bool parsed = true;
        const double ours = medianMs(11, [] {}, [&] { parsed = !checkLuaSyntax(bytes) && parsed; });
        const double base = medianMs(11, [] {}, [&] {
            lua_State *L = luaL_newstate();
            parsed = luaL_loadbuffer(L, bytes.constData(), size_t(bytes.size()), "=Mission.lua") == 0 && parsed;
            lua_close(L);
        });
        row("parse a 5 MB script", ours, base);
        require(parsed, "parse");
    }
    {
        // What this process holds after the syntax and field checks of the 5 MB mission, against before.
        form.SelectMission(0);
        form.ListBox1Click();
        pauseMs(3000);
        const double before = processStatusMiB(QStringLiteral("self"), "VmRSS");
        QEventLoop checked;
        QObject::connect(form.SynEdit1->findChild<LiveFieldCheck *>(), &LiveFieldCheck::shown, &checked, &QEventLoop::quit);
        QTimer::singleShot(60000, &checked, &QEventLoop::quit);
        form.SynEdit1->markSaved();
        checked.exec();
        pauseMs(500);
        row("memory after a check, MB", processStatusMiB(QStringLiteral("self"), "VmRSS"), before);
    }
    {
        // The main window's editor holds a 5 MB mission and checks it as it is typed in;
        // the baseline is the same editor with its check taken away. The keys go into a name
        // on the middle line, so the text still parses: each pause compiles all of it and the
        // field check runs it (typed at the start, the compile stops at the first line).
        form.SelectMission(0);
        form.ListBox1Click();
        form.SynEdit1->setFocus();
        form.SynEdit1->setCursorPosition(form.SynEdit1->lines() / 2, 10);
        const double ours = slowestKeystrokeMs(*form.SynEdit1);
        delete form.SynEdit1->findChild<LiveSyntaxCheck *>();
        const double base = slowestKeystrokeMs(*form.SynEdit1);
        row("slowest key, 5 MB", ours, base);
        form.SynEdit1->setModifiedFlag(false);
    }
    {
        // Typing "en" into the find bar finds it twice on every line, about 180,000 times: the longest
        // the window is held, by a key or by a slice of the marking that follows, against one frame.
        CodeEditor editor;
        FindBar bar(&editor);
        editor.loadBytes(context.script);
        editor.resize(form.SynEdit1->size());
        editor.show();
        bar.openFind();
        settle();
        double slowest = 0;
        for (const QString &letter : {QStringLiteral("e"), QStringLiteral("n")}) {
            QElapsedTimer held;
            held.start();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, letter);
            QApplication::sendEvent(bar.FindText, &press);
            slowest = std::max(slowest, double(held.nsecsElapsed()) / 1e6);
            QElapsedTimer waited;
            waited.start();
            while (bar.isBusy() && waited.elapsed() < 60000) {
                held.restart();
                QApplication::processEvents(QEventLoop::AllEvents);
                slowest = std::max(slowest, double(held.nsecsElapsed()) / 1e6);
                QThread::msleep(1);
            }
        }
        require(bar.matches().size() > 150000, "find bar marks");
        row("find bar, longest hold", slowest, 1000.0 / 60);
    }
    {
        // Ours and Geany, each a program of its own on the same file, typed into in turns with the
        // accessibility bus off and on; and what each process holds with the file open.
        const QString geany = QStandardPaths::findExecutable(QStringLiteral("geany"));
        WindowUnderTest probe;
        if (geany.isEmpty() || !probe.available()) {
            std::printf("| type, against Geany    | needs geany, xdotool and an X server with Damage |\n");
        } else {
            QFile::copy(QStringLiteral(GRIMWAKE_EDITOR), context.game + "grimwake-editor");
            QFile::copy(QStringLiteral(GRIMWAKE_CHECKER), context.game + "grimwake-checker");
            const SessionBus bus;
            for (const bool accessibility : {false, true}) {
                const PeerRound round = typeAgainstGeany(context, geany, accessibility, bus.address);
                const auto measured = [](const std::vector<double> &keys) {
                    return keys.size() == 9 && std::none_of(keys.begin(), keys.end(), [](double k) { return k < 0; });
                };
                require(round.oursMb > 0 && round.peerMb > 0 && measured(round.oursKeys) && measured(round.peerKeys),
                        "typing against Geany");
                row(accessibility ? "type 5 MB, a11y, Geany" : "type 5 MB, Geany", median(round.oursKeys),
                    median(round.peerKeys));
                row(accessibility ? "memory 5 MB, a11y, MB" : "memory 5 MB, Geany, MB", round.oursMb, round.peerMb, 1.0);
                if (!accessibility) {
                    require(round.oursSaves.size() == 7 && round.peerSaves.size() == 7
                                && std::none_of(round.oursSaves.begin(), round.oursSaves.end(), [](double s) { return s < 0; })
                                && std::none_of(round.peerSaves.begin(), round.peerSaves.end(), [](double s) { return s < 0; }),
                            "saving against Geany");
                    row("save 5 MB vs Geany", timingsOf(round.oursSaves), timingsOf(round.peerSaves), 1.3);
                }
            }
        }
    }
}
