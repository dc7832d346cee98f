#include "benchcommon.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents(QEventLoop::AllEvents);
}

double medianMs(int runs, const std::function<void()> &setup, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        setup();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::pair<double, double> medianInTurns(int runs, const std::function<void()> &setup, const std::function<void()> &ours,
                                        const std::function<void()> &baseline)
{
    std::vector<double> oursMs;
    std::vector<double> baselineMs;
    for (int i = 0; i < runs; ++i) {
        oursMs.push_back(medianMs(1, setup, ours));
        baselineMs.push_back(medianMs(1, [] {}, baseline));
    }
    std::sort(oursMs.begin(), oursMs.end());
    std::sort(baselineMs.begin(), baselineMs.end());
    return {oursMs[oursMs.size() / 2], baselineMs[baselineMs.size() / 2]};
}

double medianOf(int runs, const std::function<double()> &measure)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double ms = measure();
        if (ms < 0)
            return -1;
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

namespace {

// Counts the paints of a widget.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

} // namespace

double keystrokeMs(QsciScintilla &editor)
{
    PaintCounter paints(editor.viewport());
    const int middle = editor.lines() / 2;
    editor.setCursorPosition(middle, 10);
    editor.ensureCursorVisible();
    return medianMs(11, [] { settle(); }, [&] {
        const int before = paints.count;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(&editor, &press);
        QApplication::sendEvent(&editor, &release);
        QElapsedTimer waited;
        waited.start();
        while (paints.count == before && waited.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents);
    });
}

void row(const char *name, double ours, double baseline)
{
    std::printf("| %-22s | %10.2f | %10.2f | %6.2f |\n", name, ours, baseline, ours / baseline);
    std::fflush(stdout);
}

void require(bool done, const char *what)
{
    if (done)
        return;
    std::fprintf(stderr, "the benchmark did not do its work: %s\n", what);
    std::exit(1);
}

QByteArray largeScript(qsizetype size)
{
    QByteArray line = "\tNewMission.Waypoint1 = 12345 -- 'komentarz' &amp; end\r\n";
    QByteArray script;
    script.reserve(size + line.size());
    while (script.size() < size)
        script += line;
    return script;
}

void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
}

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3
        + usage.ru_stime.tv_usec / 1e3;
}

MissionWizardValues fullValues()
{
    MissionWizardValues v;
    v.ComboBox1 = 9;
    v.SpinEdit1 = 32;
    v.SpinEdit2 = 5;
    v.SpinEdit4 = 5000;
    v.CheckBox1 = true;
    v.SpinEdit7 = 4;
    for (int i = 0; i < 10; ++i) {
        v.ListBox1 << QString::number(10000 + i);
        v.ListBox3 << QString::number(20000 + i);
    }
    for (int i = 0; i < 5; ++i)
        v.ListBox2 << QString::number(30000 + i);
    v.GroupBox5Enabled = true;
    v.ZadanieA = 3;
    v.ZadanieB = 12;
    v.ZadanieTekstA = 1;
    v.SpinEdit15 = 2;
    v.SpinEdit17 = 120;
    v.SpinEdit18 = 50;
    return v;
}
