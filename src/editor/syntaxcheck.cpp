#include "editor/syntaxcheck.h"

#include "common/backgroundwork.h"
#include "common/inerttext.h"
#include "editor/codeeditor.h"
#include "editor/editortexts.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>
#include <Qsci/qscistyle.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

QImage errorImage()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(128, 0, 0));
    painter.setBrush(QColor(220, 30, 30));
    painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(5, 5), QPointF(11, 11));
    painter.drawLine(QPointF(11, 5), QPointF(5, 11));
    return image;
}

const QsciStyle &noteStyle()
{
    // Style number -1 makes QScintilla allocate a new one, so a single shared object keeps each
    // note from using up another.
    static const QsciStyle style(-1, QStringLiteral("Błąd składni"), QColor(160, 0, 0), QColor(255, 228, 228),
                                 QFont());
    return style;
}

} // namespace

LiveSyntaxCheck::LiveSyntaxCheck(CodeEditor *editor, QStatusBar *statusBar)
    : QObject(editor), m_editor(editor)
{
    editor->markerDefine(errorImage(), CodeEditor::SyntaxErrorMarker);
    editor->setAnnotationDisplay(QsciScintilla::AnnotationBoxed);

    // A normal status-bar widget: hints shown over it leave it as it was.
    m_status = new QLabel(statusBar);
    m_status->setObjectName(QStringLiteral("SyntaxStatus"));
    // It shows Lua's message, which quotes the script: never markup.
    m_status->setTextFormat(Qt::PlainText);
    statusBar->addWidget(m_status, 1);

    m_delay.setSingleShot(true);
    m_delay.setInterval(DelayMs);
    connect(&m_delay, &QTimer::timeout, this, &LiveSyntaxCheck::start);
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &LiveSyntaxCheck::finished);
    connect(editor, &QsciScintilla::textChanged, this, &LiveSyntaxCheck::textChanged);
    connect(editor, &CodeEditor::saved, this, &LiveSyntaxCheck::saved);
}

QString LiveSyntaxCheck::statusText() const
{
    return m_status->text();
}

void LiveSyntaxCheck::textChanged()
{
    // A check started at generation 7 is dropped in finished() if the counter has reached 8 by
    // then.
    ++m_generation;
    m_reportSave = false;
    m_delay.start();
}

void LiveSyntaxCheck::saved()
{
    m_reportSave = true;
    // A check of this very text already under way answers for the save.
    if (m_running && m_runningGeneration == m_generation) {
        m_runningReportsSave = true;
        return;
    }
    // The save checks the text now, so the waiting delay must not check the same text again.
    m_delay.stop();
    start();
}

void LiveSyntaxCheck::start()
{
    if (m_running) {
        m_pending = true;
        return;
    }
    m_running = true;
    m_pending = false;
    m_runningGeneration = m_generation;
    m_runningReportsSave = m_reportSave;
    m_watcher.setFuture(runInBackground([bytes = m_editor->textBytes(), encoding = m_editor->encoding()] {
        // The check reads the text as the file will hold it.
        Compile compile;
        compile.script = fileBytesOfEditor(bytes, encoding);
        compile.error = checkLuaSyntax(compile.script);
// The sanitizers' allocator leaves glibc's heap unset, whose lazy setup races in malloc_trim.
#if defined(__GLIBC__) && !defined(GRIMWAKE_SANITIZE)
        // The compile of a large script leaves its tens of megabytes in this worker's heap otherwise.
        malloc_trim(0);
#endif
        return compile;
    }));
}

void LiveSyntaxCheck::finished()
{
    // Cleared before the start() below, which would otherwise only set m_pending again and never
    // run.
    m_running = false;
    // Taken out of the future, which would otherwise hold the text's copy until the next check.
    const Compile compile = m_watcher.future().takeResult();
    if (m_runningGeneration == m_generation) {
        show(compile.error, m_runningReportsSave);
        emit compiled(compile.script, !compile.error);
    }
    if (m_pending)
        start();
}

void LiveSyntaxCheck::show(const std::optional<LuaError> &error, bool afterSave)
{
    const bool caretInView = m_editor->caretLineInView();
    if (m_shownLine >= 0) {
        m_editor->markerDeleteAll(CodeEditor::SyntaxErrorMarker);
        m_editor->clearAnnotations(m_shownLine);
        m_shownLine = -1;
    }
    m_status->clear();
    if (error) {
        const int line = error->line > 0 ? error->line : 1;
        m_shownLine = std::clamp(line - 1, 0, std::max(0, m_editor->lines() - 1));
        m_editor->markerAdd(m_shownLine, CodeEditor::SyntaxErrorMarker);
        const QString message = inertLine(error->message, Tabs::Kept);
        m_editor->annotate(m_shownLine, EditorTexts::SyntaxErrorNote.arg(message), noteStyle());
        m_status->setText(afterSave ? EditorTexts::SavedWithSyntaxError.arg(line)
                                    : EditorTexts::SyntaxErrorStatus.arg(line).arg(message));
    }
    if (caretInView)
        m_editor->showCaretLineWithNote();
    emit shown();
}
