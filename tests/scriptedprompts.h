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
    Answer askYesNoCancel(const QString &text) override
    {
        shown << text;
        return answers.isEmpty() ? Answer::Cancel : answers.dequeue();
    }
    void showError(const QString &text) override { errors << text; }
    int runModal(QDialog &dialog) override
    {
        if (dialogs.isEmpty())
            return QDialog::Rejected;
        return dialogs.dequeue()(dialog);
    }

    QStringList shown;
    QStringList errors;
    QQueue<Answer> answers;
    QQueue<std::function<int(QDialog &)>> dialogs;
};
