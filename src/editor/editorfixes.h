#pragma once

#include "campaigns/findingfix.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <functional>

class CodeEditor;
class LiveFieldCheck;
class QAction;
class QPoint;

// Makes an Edit fix on the editor's text as one step to undo; the text counts as modified and
// the file is left to the save. checked: the text, as the file would hold it, the fix was worked
// out on. False, with nothing changed, when the editor no longer holds that text.
bool applyFixInEditor(CodeEditor &editor, const QByteArray &checked, const FindingFix &fix);

// One "Popraw: …" entry for each fix, parented to parent; each calls chosen with its fix.
QList<QAction *> fixActions(const QList<FindingFix> &fixes, QObject *parent,
                            const std::function<void(const FindingFix &)> &chosen);

// The fixes of the live field check's findings in the script editor: the mark of a line whose
// finding has some shows a light bulb, and a click on it, Ctrl+. on the line or the editor's
// context menu offer them. Only fixes worked out on the text the editor still holds are offered.
class EditorFixes : public QObject
{
    Q_OBJECT

public:
    EditorFixes(CodeEditor *editor, LiveFieldCheck *check);

    // The fixes of the findings on a line (from 0).
    QList<FindingFix> fixesOnLine(int line) const;
    // Makes the fix, or says why it cannot be made now.
    void make(const FindingFix &fix);
    // The menu of the line's fixes at a point on the screen, or a notice when it has none.
    void showMenu(int line, const QPoint &at);

signals:
    void notice(const QString &text);

private:
    CodeEditor *m_editor;
    LiveFieldCheck *m_check;
};
