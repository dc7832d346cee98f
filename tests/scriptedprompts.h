#pragma once

#include "common/prompts.h"

#include <QDialog>
#include <QQueue>
#include <QStringList>

#include <functional>

// Records every text shown and answers from queues; modal dialogs are filled
// by a test's function instead of a real modal loop.
class ScriptedPrompts final : public Prompts
{
public:
    ScriptedPrompts() { setPrompts(this); }
    ~ScriptedPrompts() override { setPrompts(nullptr); }

    void inform(const QString &text) override { shown << text; }
    bool ask(const QString &text) override
    {
        shown << text;
        return !answers.isEmpty() && answers.dequeue() == Answer::Yes;
    }
    Answer askYesNoCancel(const QString &text, const QString &title) override
    {
        shown << text;
        titles << title;
        return answers.isEmpty() ? Answer::Cancel : answers.dequeue();
    }
    // Answer::Cancel stands for Później.
    Answer askYesNoLater(const QString &text, const QString &title) override
    {
        return askYesNoCancel(text, title);
    }
    void showError(const QString &text) override { errors << text; }
    int runModal(QDialog &dialog) override
    {
        if (dialogs.isEmpty())
            return QDialog::Rejected;
        return dialogs.dequeue()(dialog);
    }

    QStringList shown;
    // The titles of the questions with a Cancel or Później, in order.
    QStringList titles;
    QStringList errors;
    QQueue<Answer> answers;
    QQueue<std::function<int(QDialog &)>> dialogs;
};
