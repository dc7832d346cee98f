/*
 * Runs the mission field check on a worker and shows its findings as gutter marks and boxed notes
 * in the editor. A compile result starts a job stamped with the text's generation, a counter
 * raised by each change of the text. The worker gets copies of what it needs and a shared cancel
 * flag, and its result returns through the future watcher to finished(), which drops it if the run
 * was cancelled or the text has changed since. Otherwise show() replaces the marks and notes of
 * the last check.
 */
#include "editor/fieldwarnings.h"

#include "common/backgroundwork.h"
#include "common/inerttext.h"
#include "common/missionfiles.h"
#include "editor/codeeditor.h"
#include "editor/editortexts.h"
#include "editor/syntaxcheck.h"

#include <QImage>
#include <QPainter>
#include <Qsci/qscistyle.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <map>
#include <set>
#include <vector>

namespace {

QImage warningImage()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(150, 110, 0));
    painter.setBrush(QColor(250, 200, 20));
    painter.drawPolygon(QPolygonF({QPointF(8, 0.5), QPointF(15.5, 15), QPointF(0.5, 15)}));
    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(8, 5.5), QPointF(8, 10));
    painter.drawPoint(QPointF(8, 13));
    return image;
}

// The warning with a light bulb: the line's finding has fixes. Drawn over the plain warning.
QImage fixImage()
{
    QImage image = warningImage();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(90, 70, 0));
    painter.setBrush(QColor(255, 250, 170));
    painter.drawEllipse(QPointF(12, 9.5), 3.5, 3.5);
    painter.setBrush(QColor(120, 120, 120));
    painter.drawRect(QRectF(10.5, 13, 3, 2.5));
    return image;
}

// Built once, at the first call: the number -1 has QScintilla allocate a style number, and these
// are limited, so a new style for each note would use them up.
const QsciStyle &noteStyle()
{
    static const QsciStyle style(-1, QStringLiteral("Ostrzeżenie"), QColor(110, 80, 0), QColor(255, 246, 196), QFont());
    return style;
}

} // namespace

LiveFieldCheck::LiveFieldCheck(CodeEditor *editor, LiveSyntaxCheck *compiles, std::function<QString()> missionFolder)
    : QObject(editor), m_editor(editor), m_missionFolder(std::move(missionFolder))
{
    editor->markerDefine(warningImage(), CodeEditor::FieldWarningMarker);
    editor->markerDefine(fixImage(), CodeEditor::FixMarker);
    editor->setAnnotationDisplay(QsciScintilla::AnnotationBoxed);

    connect(&m_watcher, &QFutureWatcherBase::finished, this, &LiveFieldCheck::finished);
    connect(editor, &QsciScintilla::textChanged, this, [this] {
        ++m_generation;
        giveUpRunning();
    });
    connect(compiles, &LiveSyntaxCheck::compiled, this,
            [this](const QByteArray &script, bool parses) { start({script, parses, m_generation}); });
}

// Raises the flag without waiting: the worker holds its own copies and uses nothing of this
// object.
LiveFieldCheck::~LiveFieldCheck()
{
    giveUpRunning();
}

void LiveFieldCheck::giveUpRunning()
{
    // m_cancel is null until the first start(), and m_running is not set before then.
    if (m_running)
        m_cancel->store(true);
}

QList<int> LiveFieldCheck::shownLines() const
{
    QList<int> lines;
    for (const int line : m_shownLines)
        lines << line + 1;
    return lines;
}

void LiveFieldCheck::start(const Job &job)
{
    if (m_off)
        return;
    if (m_running) {
        giveUpRunning();
        m_pending = true;
        m_pendingJob = job;
        return;
    }
    m_running = true;
    m_pending = false;
    m_pendingJob = Job();
    m_runningGeneration = job.generation;
    // Each run gets a fresh flag: the last one may still be raised and would cancel this run at
    // once.
    m_cancel = std::make_shared<std::atomic_bool>(false);
    m_watcher.setFuture(runInBackground([job, number = qMax(0, missionNumberOfFolder(m_missionFolder())),
                                         cancel = m_cancel] {
        Result result;
        // A script that does not parse gives the game nothing: no field of it is checked.
        result.script = job.script;
        if (job.parses)
            result.findings = checkMissionScriptFields(job.script, number, &result.unavailable, cancel.get());
        // Read after the check, so findings cut short by a cancel are marked as such.
        result.cancelled = cancel->load();
// The sanitizers' allocator leaves glibc's heap unset, whose lazy setup races in malloc_trim.
#if defined(__GLIBC__) && !defined(GRIMWAKE_SANITIZE)
        malloc_trim(0);
#endif
        return result;
    }));
}

void LiveFieldCheck::finished()
{
    m_running = false;
    const Result result = m_watcher.result();
    // Tested before the reason below, so a cancelled run cannot switch the check off.
    if (result.cancelled) {
        if (m_pending)
            start(m_pendingJob);
        return;
    }
    if (!result.unavailable.isEmpty()) {
        m_off = true;
        emit unavailable(result.unavailable);
        return;
    }
    // An edit can come after the worker read its flag but before this call. A run started at
    // generation 7 then meets generation 8, and its findings are not shown.
    if (m_runningGeneration == m_generation)
        show(result.findings, result.script);
    if (m_pending)
        start(m_pendingJob);
}

void LiveFieldCheck::show(const QList<FieldFinding> &findings, const QByteArray &script)
{
    m_findings = findings;
    m_checkedScript = script;
    m_shownGeneration = m_generation;
    // A line that shows a syntax error keeps that note: it is the one that matters there.
    auto syntaxErrorAt = [this](int line) {
        return (m_editor->markersAtLine(line) & (1 << CodeEditor::SyntaxErrorMarker)) != 0;
    };
    // Asked before any note goes or comes, since notes shift the lines on the screen.
    const bool caretInView = m_editor->caretLineInView();
    m_editor->markerDeleteAll(CodeEditor::FieldWarningMarker);
    m_editor->markerDeleteAll(CodeEditor::FixMarker);
    std::set<int> fixable;
    // Taken from all findings, before the limits below, so a line keeps its fix mark even when the
    // finding with the fix gets no note.
    for (const FieldFinding &finding : findings) {
        if (!finding.fixes.isEmpty())
            fixable.insert(std::clamp(finding.line - 1, 0, std::max(0, m_editor->lines() - 1)));
    }
    for (const int line : std::as_const(m_shownLines)) {
        if (!syntaxErrorAt(line))
            m_editor->clearAnnotations(line);
    }
    m_shownLines.clear();
    std::map<int, QStringList> notes;
    const int last = std::max(0, m_editor->lines() - 1);
    for (const FieldFinding &finding : findings)
        notes[std::clamp(finding.line - 1, 0, last)].append(inertLine(finding.text, Tabs::Kept));
    std::vector<std::pair<int, QStringList>> noted;
    // Counts the findings without a note. With 250 lines of one finding each, 200 are noted and
    // the last note reports 50. A line skipped for its syntax error is taken off in full, so its
    // findings are not reported as left out.
    qsizetype left = findings.size();
    for (auto &[line, texts] : notes) {
        if (syntaxErrorAt(line)) {
            left -= texts.size();
            continue;
        }
        if (noted.size() == size_t(MaxNotedLines))
            break;
        if (texts.size() > MaxNotesOnALine)
            texts.resize(MaxNotesOnALine);
        left -= texts.size();
        noted.emplace_back(line, std::move(texts));
    }
    if (left > 0 && !noted.empty())
        noted.back().second.append(EditorTexts::MoreFieldWarnings.arg(left));
    for (const auto &[line, texts] : noted) {
        m_editor->markerAdd(line, CodeEditor::FieldWarningMarker);
        if (fixable.count(line))
            m_editor->markerAdd(line, CodeEditor::FixMarker);
        m_editor->annotate(line, texts.join(QLatin1Char('\n')), noteStyle());
        m_shownLines.append(line);
    }
    if (caretInView)
        m_editor->showCaretLineWithNote();
    // Sent for an empty list too, so listeners learn that the warnings are gone.
    emit shown();
}
