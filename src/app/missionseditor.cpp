#include "app/missionseditor.h"

#include "app/apptexts.h"
#include "app/historywindow.h"
#include "app/toolbuttons.h"
#include "app/versionkeeping.h"
#include "common/fileerror.h"
#include "common/prompts.h"
#include "common/textfile.h"
#include "editor/codeeditor.h"
#include "editor/editorcommands.h"
#include "editor/encodingindicator.h"
#include "editor/findbar.h"
#include "editor/journalkeeper.h"
#include "editor/syntaxcheck.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TForm3::TForm3(const QString &path, QWidget *parent)
    : QDialog(parent), m_path(path)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(AppTexts::EditorCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    resize(610, 356);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(48, 48));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolButton2 = addToolButton(ToolBar1, "ToolButton2", QStringLiteral("Zapisz"), QString(), "save48.png");
    ToolBar1->addSeparator();
    ToolButton4 = addToolButton(ToolBar1, "ToolButton4", AppTexts::Wyjscie.caption, QString(), "exit.png");
    layout->addWidget(ToolBar1);

    SynEdit1 = new CodeEditor(this);
    SynEdit1->setObjectName(QStringLiteral("SynEdit1"));
    layout->addWidget(SynEdit1, 1);
    layout->addWidget(new FindBar(SynEdit1, this));
    addLineCommands(SynEdit1);

    Notice = new QLabel(this);
    Notice->setObjectName(QStringLiteral("Notice"));
    Notice->setTextFormat(Qt::PlainText);
    Notice->setWordWrap(true);
    Notice->setContentsMargins(6, 3, 6, 3);
    Notice->hide();
    layout->addWidget(Notice);
    connect(SynEdit1, &QsciScintilla::textChanged, Notice, &QWidget::hide);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(23);
    layout->addWidget(StatusBar1);
    StatusBar1->addPermanentWidget(new EncodingIndicator(
        SynEdit1, [this] { return QFileInfo(m_path).fileName(); }, [this] { return m_loadedFile.bytes(); },
        [this](const QString &notice) {
            Notice->setText(notice);
            Notice->show();
        },
        StatusBar1));
    // Description.txt opens here too: only a Lua script is checked.
    if (path.endsWith(QLatin1String(".lua"), Qt::CaseInsensitive))
        new LiveSyntaxCheck(SynEdit1, StatusBar1);

    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this), &QShortcut::activated, ToolButton2,
            &QToolButton::click);
    connect(ToolButton2, &QToolButton::clicked, this, &TForm3::ToolButton2Click);
    auto *history = new QAction(AppTexts::FileHistoryCaption, this);
    history->setObjectName(QStringLiteral("MenuItem4"));
    SynEdit1->addContextMenuAction(history);
    connect(history, &QAction::triggered, this, &TForm3::showHistory);
    connect(new QShortcut(historyShortcut(), this), &QShortcut::activated, this, &TForm3::showHistory);
    connect(ToolButton4, &QToolButton::clicked, this, &TForm3::ToolButton4Click);

    QByteArray bytes;
    // Anything in the file's place is read, so a folder or a pipe there is reported.
    if (QFileInfo::exists(path))
        bytes = readFileBytes(path);
    SynEdit1->loadBytes(bytes);
    m_loadedFile.remember(path, bytes);
    SynEdit1->setFocus();
}

bool TForm3::save()
{
    const QString fileName = QFileInfo(m_path).fileName();
    const auto ask = [&fileName] { return prompts().ask(AppTexts::ChangedOutsideQuestion.arg(fileName)); };
    try {
        EditorSave save;
        if (!beginEditorSave(m_loadedFile, m_path, SynEdit1->replacedSinceSave(), ask, save))
            return false;
        if (!settleEncodingBeforeSave(*SynEdit1, fileName))
            return false;
        if (!finishEditorSave(StatusBar1, m_gameFolder, m_path, std::move(save), SynEdit1->fileBytes(), ask, m_loadedFile))
            return false;
        if (m_journal)
            m_journal->discard();
    } catch (const FileError &error) {
        prompts().showError(error.message());
        return false;
    }
    SynEdit1->setModifiedFlag(false);
    SynEdit1->markSaved();
    return true;
}

void TForm3::showHistory()
{
    const QString fileName = QFileInfo(m_path).fileName();
    QList<HistoryWindow::Entry> entries;
    if (!m_gameFolder.isEmpty()) {
        for (const FileVersion &version : fileHistory().versions(m_gameFolder, m_path))
            entries << HistoryWindow::Entry{QString(), version};
    }
    HistoryWindow window(AppTexts::FileHistoryTitle.arg(fileName), entries, SynEdit1->fileBytes(), AppTexts::NoVersions,
                         [this, fileName](const HistoryWindow::Entry &, const QByteArray &bytes) {
                             if (SynEdit1->modifiedFlag()) {
                                 switch (prompts().askYesNoCancel(AppTexts::FileSaveQuestion.arg(fileName), m_questionTitle)) {
                                 case Prompts::Answer::Yes:
                                     if (!save())
                                         return false;
                                     break;
                                 case Prompts::Answer::No:
                                     break;
                                 case Prompts::Answer::Cancel:
                                     return false;
                                 }
                             }
                             SynEdit1->restoreFileBytes(bytes);
                             return true;
                         },
                         this);
    prompts().runModal(window);
}

void TForm3::keepJournal(const JournalSubject &subject)
{
    m_questionTitle = promptTitle(subject.campaign);
    m_gameFolder = subject.gameFolder;
    m_journal = new JournalKeeper(
        SynEdit1, [subject] { return subject; }, [this]() -> const LoadedFile & { return m_loadedFile; },
        [this](const QString &notice) { StatusBar1->showMessage(notice); }, this);
    m_journal->offerRecovery();
}

void TForm3::ToolButton2Click()
{
    save();
}

void TForm3::ToolButton4Click()
{
    reject();
}

void TForm3::reject()
{
    if (SynEdit1->modifiedFlag()) {
        switch (prompts().askYesNoCancel(AppTexts::FileSaveQuestion.arg(QFileInfo(m_path).fileName()), m_questionTitle)) {
        case Prompts::Answer::Yes:
            if (!save())
                return;
            break;
        case Prompts::Answer::No:
            if (m_journal)
                m_journal->discard();
            break;
        case Prompts::Answer::Cancel:
            return;
        }
    }
    QDialog::reject();
}

void editTextFile(const QString &path, const QString &caption, const JournalSubject &subject, QWidget *parent,
                  const std::function<void(CodeEditor &)> &prepare)
{
    try {
        TForm3 editor(path, parent);
        editor.setWindowTitle(caption);
        editor.keepJournal(subject);
        if (prepare)
            prepare(*editor.SynEdit1);
        prompts().runModal(editor);
    } catch (const FileError &error) {
        prompts().showError(error.message());
    }
}
