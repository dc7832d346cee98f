/*
 * Edits one text file in a modal window, with saving, file history and recovery of unsaved edits.
 * editTextFile drives it: the constructor builds the widgets and loads the file, keepJournal then
 * ties the document to its campaign and offers edits left behind, prepare may act on the editor,
 * and the dialog runs until it is closed. The ScriptDocument holds the link between text and file,
 * so saving, history and closing all go through it.
 */
#include "app/missionseditor.h"

#include "app/apptexts.h"
#include "app/historywindow.h"
#include "app/toolbuttons.h"
#include "common/fileerror.h"
#include "common/prompts.h"
#include "common/recoveryjournal.h"
#include "editor/codeeditor.h"
#include "editor/editoraddons.h"
#include "editor/scriptdocument.h"

#include <QAction>
#include <QLabel>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TForm3::TForm3(const QString &path, QWidget *parent)
    : QDialog(parent)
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
    m_document = new ScriptDocument(SynEdit1, this);

    Notice = new QLabel(this);
    Notice->setObjectName(QStringLiteral("Notice"));
    // Plain text, so a notice holding "<" or "&" is shown as written and not read as markup.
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
    // Description.txt opens here too: only a Lua script is checked.
    setUpScriptEditor(*m_document,
                      path.endsWith(QLatin1String(".lua"), Qt::CaseInsensitive) ? ScriptKind::LuaScript : ScriptKind::Text,
                      layout, StatusBar1, {},
                      // The window is too narrow for the encoding's longer notices in its status bar.
                      [this](const QString &notice) {
                          Notice->setText(notice);
                          Notice->show();
                      });

    // Goes through the button's own click, so Ctrl+S does nothing while the button is disabled.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this), &QShortcut::activated, ToolButton2,
            &QToolButton::click);
    connect(ToolButton2, &QToolButton::clicked, this, &TForm3::ToolButton2Click);
    auto *history = new QAction(AppTexts::FileHistoryCaption, this);
    history->setObjectName(QStringLiteral("MenuItem4"));
    SynEdit1->addContextMenuAction(history);
    connect(history, &QAction::triggered, this, &TForm3::showHistory);
    connect(new QShortcut(historyShortcut(), this), &QShortcut::activated, this, &TForm3::showHistory);
    connect(ToolButton4, &QToolButton::clicked, this, &TForm3::ToolButton4Click);

    // Comes after the editor and its notice are wired up. A FileError from here leaves the
    // constructor, so no window appears; editTextFile reports it.
    m_document->load(path);
    SynEdit1->setFocus();
}

void TForm3::showHistory()
{
    showFileHistory(*m_document, m_document->fileName(), this);
}

void TForm3::keepJournal(const JournalSubject &subject)
{
    m_document->setQuestionTitle(promptTitle(subject.campaign));
    m_document->setGameFolder(subject.gameFolder);
    // The lambda holds its own copy of subject, as the document may ask for it after the caller's
    // reference is gone.
    m_document->keepJournal([subject] { return subject; });
    // Comes last, so that recovery already finds the title, the game folder and the journal's
    // subject set.
    m_document->offerRecovery();
}

void TForm3::ToolButton2Click()
{
    m_document->save();
}

void TForm3::ToolButton4Click()
{
    reject();
}

// QDialog sends Esc and the title bar's close button through reject too, so this one question
// covers them as well as ToolButton4. When askBeforeLeaving returns false the window stays open
// with its text.
void TForm3::reject()
{
    if (m_document->askBeforeLeaving())
        QDialog::reject();
}

void editTextFile(const QString &path, const QString &caption, const JournalSubject &subject, QWidget *parent,
                  const std::function<void(CodeEditor &)> &prepare)
{
    try {
        TForm3 editor(path, parent);
        editor.setWindowTitle(caption);
        editor.keepJournal(subject);
        // Runs after keepJournal, so prepare acts on the text as recovery left it, not on text
        // that recovery could still replace.
        if (prepare)
            prepare(*editor.SynEdit1);
        prompts().runModal(editor);
    } catch (const FileError &error) {
        prompts().showError(error.message());
    }
}
