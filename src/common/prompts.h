#pragma once

#include <QString>

class QDialog;

// Every message, question, error box and modal dialog goes through here, so
// tests can answer them without a real modal loop.
class Prompts
{
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~Prompts() = default;

    // A plain message with an OK button.
    virtual void inform(const QString &text) = 0;
    // Yes and No; anything but Yes counts as No.
    virtual bool ask(const QString &text) = 0;
    // Yes, No and Cancel for a question whose No throws edits away; Esc and the close box are
    // Cancel, which decides nothing. title: the box's title (empty: the program's own).
    virtual Answer askYesNoCancel(const QString &text, const QString &title) = 0;
    // Tak, Nie and "Później" for a question whose No deletes something kept for the user;
    // Później, Esc and the close box are Cancel: the question comes again another time.
    virtual Answer askYesNoLater(const QString &text, const QString &title) = 0;
    // The standard error report of a command that failed.
    virtual void showError(const QString &text) = 0;
    // Shows the dialog modally and returns its result.
    virtual int runModal(QDialog &dialog) = 0;
};

// The title of a box about one thing, e.g. a mission: "Edytor Kampanii - M03".
QString promptTitle(const QString &about);

// The prompts in force; the message-box implementation unless one was set.
Prompts &prompts();

// Installs another implementation (tests); nullptr restores the default.
void setPrompts(Prompts *replacement);
