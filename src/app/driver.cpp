/*
 * Lets a program at the other end of standard input and output operate the window. StdinLines
 * hands each line to run(), which splits it into a command and an argument and acts on the host.
 * While the driver lives it also serves as the prompts: questions are printed and answered at once
 * from a queue, so "answer" lines must come before the command that asks.
 */
#include "app/driver.h"

#include "app/missionhost.h"
#include "app/stdinlines.h"
#include "common/folderlist.h"
#include "editor/codeeditor.h"
#include "editor/scriptdocument.h"

#include <QDialog>

#include <algorithm>
#include <cstdio>

namespace {

void print(const char *kind, const QString &text)
{
    std::printf("%s %s\n", kind, QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

StdinDriver::StdinDriver(MissionHost &host)
    : m_host(host)
{
    connect(new StdinLines(this), &StdinLines::lineRead, this, &StdinDriver::run);
    setPrompts(this);
}

StdinDriver::~StdinDriver()
{
    // The prompts must not keep a pointer to a driver that is gone.
    setPrompts(nullptr);
}

void StdinDriver::run(const QByteArray &line)
{
    const qsizetype space = line.indexOf(' ');
    const QByteArray command = space < 0 ? line : line.left(space);
    const QByteArray argument = space < 0 ? QByteArray() : line.mid(space + 1);
    CodeEditor &editor = m_host.missionDocument().editor();
    if (command == "campaign") {
        TForm2 chooser(m_host, &m_host.hostWindow());
        fillFolderList(m_host.campaignsFolder(), chooser.ListBox1);
        const auto found = chooser.ListBox1->findItems(QString::fromUtf8(argument), Qt::MatchExactly);
        if (!found.isEmpty()) {
            chooser.ListBox1->setCurrentItem(found.first());
            chooser.BitBtn1Click();
        }
    } else if (command == "type") {
        const QByteArray bytes = QByteArray::fromHex(argument);
        // Hex lets one input line carry line breaks and zero bytes: 0D0A adds CR LF. The length is
        // passed because a zero byte would end a plain string.
        editor.SendScintilla(QsciScintillaBase::SCI_ADDTEXT, static_cast<uintptr_t>(bytes.size()), bytes.constData());
    } else if (command == "line") {
        // Lines count from 1 outside and from 0 in the editor, so 12 becomes 11; 0 or a non-number
        // goes to the first line.
        editor.setCursorPosition(std::max(0, argument.toInt() - 1), 0);
        editor.ensureCursorVisible();
        editor.setFocus();
    } else if (command == "answer") {
        if (argument == "yes")
            m_answers.enqueue(Answer::Yes);
        else if (argument == "cancel" || argument == "later")
            m_answers.enqueue(Answer::Cancel);
        else
            m_answers.enqueue(Answer::No);
    } else if (command == "text") {
        print("text", QString::fromLatin1(editor.checkBytes().toHex()));
    } else if (command == "save") {
        m_host.missionDocument().save();
    } else if (command == "status") {
        print("status", m_host.shownNotice());
    } else if (command == "quit") {
        m_host.hostWindow().close();
    }
    // Printed after unknown commands too, so the sender can wait for it after each line.
    std::printf("done\n");
    std::fflush(stdout);
}

void StdinDriver::inform(const QString &text)
{
    print("told", text);
}

bool StdinDriver::ask(const QString &text)
{
    print("asked", text);
    // An empty queue means no, and a queued cancel is used up as a no.
    return !m_answers.isEmpty() && m_answers.dequeue() == Answer::Yes;
}

Prompts::Answer StdinDriver::askYesNoCancel(const QString &text, const QString &)
{
    print("asked", text);
    return m_answers.isEmpty() ? Answer::Cancel : m_answers.dequeue();
}

Prompts::Answer StdinDriver::askYesNoLater(const QString &text, const QString &title)
{
    return askYesNoCancel(text, title);
}

void StdinDriver::showError(const QString &text)
{
    print("error", text);
}

int StdinDriver::runModal(QDialog &dialog)
{
    // The dialog is named but not shown, and the caller sees it as cancelled.
    print("dialog", dialog.objectName());
    return QDialog::Rejected;
}
