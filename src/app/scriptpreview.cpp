/*
 * Shows the script the wizard's current values would write, in a read-only window placed next to
 * the wizard. A click on BitBtn5 creates that window once, with the bytes then on disk as the
 * fixed side of the comparison, and later clicks reuse it. While it is visible, each valuesEdited
 * signal builds the script again, compares it with those bytes and marks the added lines.
 */
#include "app/scriptpreview.h"

#include "common/fileerror.h"
#include "common/textfile.h"
#include "editor/codeeditor.h"
#include "wizard/linediff.h"
#include "wizard/missionscript.h"
#include "wizard/wizarddialog.h"
#include "wizard/wizardtexts.h"

#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Painted as the line's background: the marker is in no margin's mask.
constexpr int kDifferentLine = 20;
const QColor kDifferentColor(255, 246, 180);

constexpr int kGap = 8;

} // namespace

// Example with a gap of 8: a wizard frame at x 100, 600 wide, puts a 560 wide preview at 708,
// ending at 1268. On a screen 1200 wide that is too far, and the left side would need x = -468, so
// the preview covers the wizard's right part from 140.
QPoint previewPosition(const QRect &wizardFrame, const QSize &previewFrame, const QRect &screen)
{
    // QRect::right() is left + width - 1, so the added 1 gives the first column past the frame.
    int x = wizardFrame.right() + 1 + kGap;
    if (x + previewFrame.width() > screen.right() + 1) {
        const int left = wizardFrame.left() - kGap - previewFrame.width();
        x = left >= screen.left() ? left : wizardFrame.right() + 1 - previewFrame.width();
    }
    // The outer max decides when the preview is larger than the screen: its left and top edges
    // stay visible and the excess runs off the right or bottom.
    x = std::max(screen.left(), std::min(x, screen.right() + 1 - previewFrame.width()));
    const int y = std::max(screen.top(), std::min(wizardFrame.top(), screen.bottom() + 1 - previewFrame.height()));
    return {x, y};
}

ScriptPreview::ScriptPreview(const QByteArray &onDisk, QWidget *parent)
    : QWidget(parent, Qt::Window), m_onDisk(onDisk), m_editor(new CodeEditor(this)), m_statusLine(new QLabel(this))
{
    setWindowTitle(WizardTexts::PreviewCaption);
    setObjectName(QStringLiteral("ScriptPreview"));
    m_editor->enableKeywordHighlighting();
    m_editor->setReadOnly(true);
    m_editor->markerDefine(QsciScintilla::Background, kDifferentLine);
    m_editor->setMarkerBackgroundColor(kDifferentColor, kDifferentLine);
    m_statusLine->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(m_editor);
    layout->addWidget(m_statusLine);
    resize(560, 629);
}

void ScriptPreview::showValues(const MissionWizardValues &values)
{
    const QByteArray script = MissionScriptBytes(values);
    // The scroll position is saved before the text is replaced and set again after, so the view
    // stays in place while the user edits values.
    const long firstVisible = m_editor->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE);
    // A read-only document refuses every change, also this one.
    m_editor->setReadOnly(false);
    m_editor->loadBytes(script);
    m_editor->setReadOnly(true);
    m_editor->SendScintilla(QsciScintilla::SCI_SETFIRSTVISIBLELINE, firstVisible);
    m_editor->markerDeleteAll(kDifferentLine);
    int line = 0;
    for (const DiffLine &diff : diffLines(m_onDisk, script)) {
        if (diff.kind == DiffLine::Kind::Removed)
            continue;
        if (diff.kind == DiffLine::Kind::Added) {
            m_editor->markerAdd(line, CodeEditor::ChangedMarker);
            m_editor->markerAdd(line, kDifferentLine);
        }
        ++line;
    }
    const QStringList dropped = DroppedInputs(values);
    m_statusLine->setText(dropped.isEmpty() ? WizardTexts::NothingDropped
                                            : WizardTexts::DroppedNote.arg(dropped.join(QStringLiteral("; "))));
}

QList<int> ScriptPreview::markedLines() const
{
    QList<int> lines;
    // markerFindNext takes a bit mask of markers, not a marker number, and returns -1 after the
    // last marked line.
    for (int line = m_editor->markerFindNext(0, 1 << kDifferentLine); line >= 0;
         line = m_editor->markerFindNext(line + 1, 1 << kDifferentLine))
        lines << line;
    return lines;
}

void AttachScriptPreview(TForm4 &wizard, const QString &path)
{
    // The wizard is also the connection's context, so the captured reference is not used after the
    // wizard is gone.
    QObject::connect(wizard.BitBtn5, &QPushButton::clicked, &wizard, [&wizard, path] {
        auto *preview = wizard.findChild<ScriptPreview *>();
        if (!preview) {
            QByteArray onDisk;
            try {
                if (fileExists(path))
                    onDisk = readFileBytes(path);
            } catch (const FileError &) {
                // Unreadable: every line counts as new, which is what OK would make of it.
            }
            preview = new ScriptPreview(onDisk, &wizard);
            QObject::connect(&wizard, &TForm4::valuesEdited, preview, [&wizard, preview] {
                // Closing the preview only hides it, so edits are skipped meanwhile and the next
                // click refreshes it before showing.
                if (preview->isVisible())
                    preview->showValues(wizard.Values());
            });
        }
        preview->showValues(wizard.Values());
        const QRect screen = wizard.screen()->availableGeometry();
        // A window not yet shown has no frame: the wizard's tells how large it will be.
        const QSize frame = wizard.frameGeometry().size() - wizard.size();
        // resize() takes the size without the frame while move() places the frame, so the frame is
        // subtracted here and added below.
        preview->resize(preview->size().boundedTo(screen.size() - frame));
        preview->move(previewPosition(wizard.frameGeometry(), preview->size() + frame, screen));
        preview->show();
        preview->raise();
    });
}
