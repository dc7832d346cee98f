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
// Narrower or lower than this, a preview shows too little of a line or of the script.
constexpr int kLeastWidth = 240;
constexpr int kLeastHeight = 200;
const QSize kWantedSize(560, 629);

} // namespace

QRect previewFrame(const QRect &wizardFrame, int buttonsTop, const QSize &wanted, const QRect &screen)
{
    const int screenEnd = screen.right() + 1;
    const int rightRoom = screenEnd - (wizardFrame.right() + 1 + kGap);
    const int leftRoom = wizardFrame.left() - kGap - screen.left();
    const int height = std::min(wanted.height(), screen.height());
    const int y = std::max(screen.top(), std::min(wizardFrame.top(), screen.bottom() + 1 - height));
    auto right = [&](int width) { return QRect(wizardFrame.right() + 1 + kGap, y, width, height); };
    auto left = [&](int width) { return QRect(wizardFrame.left() - kGap - width, y, width, height); };
    if (wanted.width() <= rightRoom)
        return right(wanted.width());
    if (wanted.width() <= leftRoom)
        return left(wanted.width());
    const bool rightWider = rightRoom >= leftRoom;
    if (std::max(rightRoom, leftRoom) >= kLeastWidth)
        return rightWider ? right(rightRoom) : left(leftRoom);

    // No side has room: over the wizard's wider side, at the screen's edge.
    const int width = std::min(wanted.width(), screen.width());
    const int x = rightWider ? screenEnd - width : screen.left();
    const int top = std::max(screen.top(), wizardFrame.top());
    const int above = std::min(wanted.height(), buttonsTop - kGap - top);
    if (above >= kLeastHeight)
        return QRect(x, top, width, above);
    const int below = std::max(screen.top(), wizardFrame.bottom() + 1 + kGap);
    return QRect(x, below, width, std::max(0, std::min(wanted.height(), screen.bottom() + 1 - below)));
}

ScriptPreview::ScriptPreview(const QByteArray &onDisk, QWidget *parent)
    // A dialog of the wizard, not a window of its own: the window manager keeps it in front of
    // the wizard, also when the wizard or the main window is raised.
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                          | Qt::WindowCloseButtonHint),
      m_onDisk(onDisk), m_editor(new CodeEditor(this)), m_statusLine(new QLabel(this))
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
    resize(kWantedSize);
}

void ScriptPreview::showValues(const MissionWizardValues &values)
{
    const QByteArray script = missionScriptBytes(values);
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
    const QStringList dropped = droppedInputs(values);
    m_statusLine->setText(dropped.isEmpty() ? WizardTexts::NothingDropped
                                            : WizardTexts::DroppedNote.arg(dropped.join(QStringLiteral("; "))));
}

void ScriptPreview::placeBeside(TForm4 &wizard)
{
    if (m_wizard != &wizard) {
        m_wizard = &wizard;
        wizard.installEventFilter(this);
    }
    const QRect screen = wizard.screen()->availableGeometry();
    // A window not yet shown has no frame: the wizard's tells how large it will be.
    const QSize frame = wizard.frameGeometry().size() - wizard.size();
    const int buttonsTop = wizard.Panel1->mapToGlobal(QPoint(0, 0)).y();
    const QRect placed = previewFrame(wizard.frameGeometry(), buttonsTop, kWantedSize + frame, screen);
    resize(placed.size() - frame);
    move(placed.topLeft());
}

bool ScriptPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (m_wizard && watched == m_wizard && isVisible()) {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            placeBeside(*m_wizard);
        // Some window managers raise a modal dialog above its own dialogs when it is clicked.
        else if (event->type() == QEvent::WindowActivate)
            raise();
    }
    return QWidget::eventFilter(watched, event);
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

void attachScriptPreview(TForm4 &wizard, const QString &path)
{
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
                if (preview->isVisible())
                    preview->showValues(wizard.Values());
            });
        }
        preview->showValues(wizard.Values());
        preview->placeBeside(wizard);
        preview->show();
        preview->raise();
    });
}
