#pragma once

#include "common/prompts.h"

#include <QDialog>
#include <QEventLoop>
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
        // The wait for a slow read-back closes itself when the read ends: unless a test
        // answers it, it is waited out, so a busy machine does not change what a test sees.
        if (dialog.objectName() == QLatin1String("ReadBackWait") && readBackWait)
            return readBackWait(dialog);
        if (dialog.objectName() == QLatin1String("ReadBackWait")) {
            QEventLoop loop;
            QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
            loop.exec();
            return dialog.result();
        }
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
    std::function<int(QDialog &)> readBackWait;
};
