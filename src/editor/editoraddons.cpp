/*
 * Builds the add-ons around one document's editor in order of script kind: those for every kind
 * come first, and the function returns early unless the script is a mission's. The later ones
 * build on the earlier, as the field check takes the syntax check and the fixes take the field
 * check.
 */
#include "editor/editoraddons.h"

#include "editor/codeeditor.h"
#include "editor/completion.h"
#include "editor/editorcommands.h"
#include "editor/editorfixes.h"
#include "editor/editortexts.h"
#include "editor/encodingindicator.h"
#include "editor/fieldhelp.h"
#include "editor/fieldwarnings.h"
#include "editor/findbar.h"
#include "editor/scriptdocument.h"
#include "editor/syntaxcheck.h"

#include <QBoxLayout>
#include <QStatusBar>

QWidget *setUpScriptEditor(ScriptDocument &document, ScriptKind kind, QBoxLayout *layout, QStatusBar *statusBar,
                           const std::function<QString()> &missionFolder,
                           const std::function<void(const QString &)> &encodingNotice)
{
    CodeEditor *editor = &document.editor();
    if (kind == ScriptKind::MissionScript)
        editor->enableKeywordHighlighting();
    // The bar goes right after the editor. The editor must already be in the layout, since indexOf
    // would otherwise give -1 and the bar would land at the top.
    layout->insertWidget(layout->indexOf(editor) + 1, new FindBar(editor, layout->parentWidget()));
    addLineCommands(editor);
    if (kind == ScriptKind::MissionScript)
        enableCompletion(editor);

    const auto show = [statusBar](const QString &text) { statusBar->showMessage(text); };
    QObject::connect(&document, &ScriptDocument::notice, statusBar, show);
    // Stays null for plain text; the field check below is reached only for a mission script, where
    // it is set.
    LiveSyntaxCheck *syntaxCheck = kind == ScriptKind::Text ? nullptr : new LiveSyntaxCheck(editor, statusBar);
    // Both lambdas hold the document by reference, so it must outlive their last call.
    auto *encoding = new EncodingIndicator(
        editor, [&document] { return document.fileName(); }, [&document] { return document.loadedFile().bytes(); },
        encodingNotice ? encodingNotice : std::function<void(const QString &)>(show), statusBar);
    statusBar->addPermanentWidget(encoding);
    if (kind != ScriptKind::MissionScript)
        return encoding;
    auto *fieldCheck = new LiveFieldCheck(editor, syntaxCheck, missionFolder);
    QObject::connect(fieldCheck, &LiveFieldCheck::unavailable, statusBar,
                     [statusBar](const QString &reason) { statusBar->showMessage(EditorTexts::FieldCheckOff.arg(reason)); });
    new FieldHoverHelp(editor, missionFolder);
    QObject::connect(new EditorFixes(editor, fieldCheck), &EditorFixes::notice, statusBar, show);
    return encoding;
}
