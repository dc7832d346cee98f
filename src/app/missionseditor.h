#pragma once

#include <QDialog>

#include <functional>

class CodeEditor;
struct JournalSubject;
class QLabel;
class ScriptDocument;
class QStatusBar;
class QToolBar;
class QToolButton;

// The plain text editor of a campaign's BriefingRoom/Missions.lua (and of its Description.txt).
class TForm3 : public QDialog
{
    Q_OBJECT

public:
    // path: the file to edit; a missing file starts an empty editor.
    // Throws FileError when an existing file cannot be read.
    explicit TForm3(const QString &path, QWidget *parent = nullptr);

    QToolBar *ToolBar1;
    QToolButton *ToolButton2;
    QToolButton *ToolButton4;
    CodeEditor *SynEdit1;
    // A notice too long for the status bar of a window this narrow, wrapped above it until the next edit.
    QLabel *Notice;
    QStatusBar *StatusBar1;

    // "Zapisz": the text into the file.
    void ToolButton2Click();
    // "Wyjscie": closes, asking about unsaved edits first.
    void ToolButton4Click();

    // Keeps unsaved edits in a journal under this subject, and first offers one left behind; the
    // versions its saves replace go to the history of the subject's game folder.
    void keepJournal(const JournalSubject &subject);

    // "Historia pliku": the versions of the file; one restored becomes unsaved edits.
    void showHistory();

    // Closing with unsaved edits asks first; the edits are never dropped silently.
    void reject() override;

private:
    ScriptDocument *m_document;
};

// Opens the plain text editor on path, modally, with its caption and journal; prepare (when
// given) acts on its editor before it is shown. A file that cannot be read is reported.
void editTextFile(const QString &path, const QString &caption, const JournalSubject &subject, QWidget *parent,
                  const std::function<void(CodeEditor &)> &prepare = {});
