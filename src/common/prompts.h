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
    // Yes, No and Cancel; closing the box is Cancel.
    virtual Answer askYesNoCancel(const QString &text) = 0;
    // The standard error report of a command that failed.
    virtual void showError(const QString &text) = 0;
    // Shows the dialog modally and returns its result.
    virtual int runModal(QDialog &dialog) = 0;
};

// The prompts in force; the message-box implementation unless one was set.
Prompts &prompts();

// Installs another implementation (tests); nullptr restores the default.
void setPrompts(Prompts *replacement);
