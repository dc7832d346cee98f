#pragma once

#include <QDialog>

class CodeEditor;
class QLabel;
class QLineEdit;

// Binds Ctrl+G (go to line) and Ctrl+/ (toggle comment) on the editor.
void addLineCommands(CodeEditor *editor);

// Puts "-- " at the start of every selected line (or the caret's line), or
// takes it off again when every non-empty one starts with "--"; one undo step.
void toggleLineComment(CodeEditor &editor);

// Asks for a line number and puts the caret at the start of that line.
void goToLine(CodeEditor &editor);

// The small box of go to line: it stays open on a number out of range.
class GoToLineDialog : public QDialog
{
    Q_OBJECT

public:
    GoToLineDialog(int lineCount, QWidget *parent = nullptr);

    QLineEdit *LineNumber;
    QLabel *Message;

    // The line chosen, counted from 1.
    int line() const;
    void accept() override;

private:
    int m_lineCount;
};
