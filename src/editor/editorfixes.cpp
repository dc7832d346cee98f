/*
 * Offers the field check's fixes in the editor and carries them out. A margin click, a shortcut
 * and the context menu all collect the line's fixes through fixesOnLine, and a chosen one goes
 * through make to applyFixInEditor. Findings speak of byte offsets in the file while the editor
 * holds its own bytes, so offsets and texts are converted before the edit. Whether the text is
 * still the checked one is tested both when fixes are offered and when one is made.
 */
#include "editor/editorfixes.h"

#include "campaigns/checktexts.h"
#include "common/inerttext.h"
#include "editor/codeeditor.h"
#include "editor/editortexts.h"
#include "editor/fieldwarnings.h"

#include <QAction>
#include <QMenu>
#include <QShortcut>

#include <algorithm>

namespace {

// Where the file's byte offsets (in order) lie in the editor's bytes: a CP1250 file's byte is one
// UTF-8 sequence there, a leading byte-order mark none.
QList<qsizetype> editorOffsets(const QByteArray &text, TextEncoding encoding, const QList<qsizetype> &fileOffsets)
{
    if (encoding == TextEncoding::Utf8)
        return fileOffsets;
    static const QByteArray byteOrderMark = "\xef\xbb\xbf";
    QList<qsizetype> offsets;
    const auto *data = reinterpret_cast<const unsigned char *>(text.constData());
    qsizetype at = text.startsWith(byteOrderMark) ? byteOrderMark.size() : 0;
    qsizetype file = 0;
    // One forward pass serves all offsets, as at and file carry over from one to the next; this is
    // why they must be in order. For "aęb", file offset 2 gives editor offset 3, because "ę" takes
    // two bytes here.
    for (const qsizetype wanted : fileOffsets) {
        while (file < wanted && at < text.size()) {
            char32_t code = 0;
            // At least one byte is taken each time, so the loop moves on even if no sequence
            // length comes back.
            at += data[at] < 0x80 ? 1 : std::max(1, utf8SequenceAt(data + at, text.size() - at, code));
            ++file;
        }
        offsets.append(at);
    }
    return offsets;
}

} // namespace

bool applyFixInEditor(CodeEditor &editor, const QByteArray &checked, const FindingFix &fix)
{
    if (fix.kind != FindingFix::Kind::Edit || fix.edits.isEmpty())
        return false;
    const QByteArray text = editor.textBytes();
    const TextEncoding encoding = editor.encoding();
    if (fileBytesOfEditor(text, encoding) != checked)
        return false;
    QList<qsizetype> fileOffsets;
    for (const ScriptEdit &edit : fix.edits)
        fileOffsets << edit.start << edit.end;
    // Sorted offsets mean that each edit ends no earlier than it starts and that no two overlap,
    // which both the mapping and the replacing from the end rely on.
    if (!std::is_sorted(fileOffsets.cbegin(), fileOffsets.cend()))
        return false;
    const QList<qsizetype> offsets = editorOffsets(text, encoding, fileOffsets);
    // Every edit is compared with the text it expects to replace before the first change, so a
    // mismatch in a later one cannot leave the fix half made.
    for (qsizetype i = 0; i < fix.edits.size(); ++i) {
        const qsizetype start = offsets[2 * i], end = offsets[2 * i + 1];
        if (QByteArrayView(text).sliced(start, end - start) != editorBytesOfFile(fix.edits[i].replaced, encoding))
            return false;
    }
    CodeEditor::ChangeBatch batch(editor);
    editor.beginUndoAction();
    // From the last, so the places before stay where they were.
    for (qsizetype i = fix.edits.size() - 1; i >= 0; --i) {
        const QByteArray replacement = editorBytesOfFile(fix.edits[i].replacement, encoding);
        editor.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<uintptr_t>(offsets[2 * i]),
                             static_cast<long>(offsets[2 * i + 1]));
        editor.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<uintptr_t>(replacement.size()),
                             replacement.constData());
    }
    editor.endUndoAction();
    return true;
}

QList<QAction *> fixActions(const QList<FindingFix> &fixes, QObject *parent,
                            const std::function<void(const FindingFix &)> &chosen)
{
    QList<QAction *> actions;
    for (const FindingFix &fix : fixes) {
        auto *action = new QAction(CheckTexts::FixEntry.arg(inertLine(fix.title, Tabs::Kept)), parent);
        // The lambda keeps its own copies of chosen and fix, so an action still works after the
        // list it was built from is gone.
        QObject::connect(action, &QAction::triggered, parent, [chosen, fix] { chosen(fix); });
        actions << action;
    }
    return actions;
}

EditorFixes::EditorFixes(CodeEditor *editor, LiveFieldCheck *check) : QObject(editor), m_editor(editor), m_check(check)
{
    // Without this the margin reports no clicks and the handler below would not run.
    editor->setMarginSensitivity(CodeEditor::MarkMargin, true);
    connect(editor, &QsciScintilla::marginClicked, this, [this](int margin, int line, Qt::KeyboardModifiers) {
        // markersAtLine gives one bit per marker number, so the fix marker is tested by its bit;
        // clicks on lines without it do nothing.
        if (margin == CodeEditor::MarkMargin && (m_editor->markersAtLine(line) & (1u << CodeEditor::FixMarker)))
            showMenu(line, QCursor::pos());
    });
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period), editor);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
        int line = 0, index = 0;
        m_editor->getCursorPosition(&line, &index);
        const long position = m_editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
        // The caret's point is the top of its line; adding the line height opens the menu just
        // below the text instead of over it.
        const QPoint at(int(m_editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, position)),
                        int(m_editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position))
                            + m_editor->textHeight(line));
        showMenu(line, m_editor->viewport()->mapToGlobal(at));
    });
    editor->setLeadingContextActions([this](int line, QObject *parent) {
        return fixActions(fixesOnLine(line), parent, [this](const FindingFix &fix) { make(fix); });
    });
}

QList<FindingFix> EditorFixes::fixesOnLine(int line) const
{
    QList<FindingFix> fixes;
    if (!m_check->shownAreCurrent())
        return fixes;
    for (const FieldFinding &finding : m_check->shownFindings()) {
        if (finding.line - 1 == line)
            fixes += finding.fixes;
    }
    return fixes;
}

void EditorFixes::make(const FindingFix &fix)
{
    // The text may have changed while the menu was open, so the fix is tested again against the
    // script that was checked.
    if (!applyFixInEditor(*m_editor, m_check->checkedScript(), fix))
        emit notice(EditorTexts::FixOutdated);
}

void EditorFixes::showMenu(int line, const QPoint &at)
{
    const QList<FindingFix> fixes = fixesOnLine(line);
    if (fixes.isEmpty()) {
        // An empty list has two causes, and the notice tells them apart: a line without fixes, or
        // findings that no longer match the text.
        emit notice(m_check->shownAreCurrent() ? EditorTexts::NoFixesOnLine : EditorTexts::FixOutdated);
        return;
    }
    // popup returns at once, so the menu lives on the heap and deletes itself when closed, taking
    // the actions parented to it along.
    auto *menu = new QMenu(m_editor);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addActions(fixActions(fixes, menu, [this](const FindingFix &fix) { make(fix); }));
    menu->popup(at);
}
