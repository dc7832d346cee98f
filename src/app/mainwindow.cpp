#include "app/mainwindow.h"

#include "app/apptexts.h"
#include "app/campaignsearchpanel.h"
#include "app/campaignview.h"
#include "app/historywindow.h"
#include "app/toolbuttons.h"
#include "common/datafolder.h"
#include "common/fileerror.h"
#include "common/folderlist.h"
#include "common/folders.h"
#include "common/gamepaths.h"
#include "common/prompts.h"
#include "editor/codeeditor.h"
#include "editor/editoraddons.h"
#include "editor/scriptdocument.h"
#include "lua/scriptchecker.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileSystemWatcher>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *makeToolButton(QToolBar *bar, const AppTexts::ToolButtonText &text, const char *icon)
{
    return addToolButton(bar, text.name, text.caption, text.hint, icon);
}

// The status bar shows the hint of the control under the mouse, so entering one without a hint
// empties it. The toolkit only reports leaving a control with a hint; after a dialog closes it
// may enter again the control that was under the mouse when the dialog opened, and never leave it.
class HintFollower final : public QObject
{
public:
    explicit HintFollower(TForm1 *window)
        : QObject(window), m_window(window)
    {
        // Installed on the application object, the filter sees the events of every widget in the
        // program, dialogs included, so eventFilter has to narrow them down itself.
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Enter && watched->isWidgetType()) {
            const auto *widget = static_cast<const QWidget *>(watched);
            // Widgets of other windows are left out, so moving over a dialog does not wipe a
            // message in this window's status bar.
            if (widget->statusTip().isEmpty() && widget->window() == m_window)
                m_window->ShowHintInStatusBar(QString());
        }
        // False lets the event go on to its widget; this filter only listens.
        return false;
    }

private:
    TForm1 *m_window;
};

} // namespace

TForm1::TForm1(const QString &gameFolder, QWidget *parent)
    : QMainWindow(parent), m_gameFolder(gameFolder)
{
    Q_INIT_RESOURCE(icons);
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(AppTexts::MainCaption);
    buildToolBar();
    buildCentralArea();
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->setFixedHeight(23);
    statusBar()->setSizeGripEnabled(true);
    m_encodingField = setUpScriptEditor(*m_document, ScriptKind::MissionScript,
                                        static_cast<QBoxLayout *>(TabSheet1->layout()), statusBar(),
                                        [this] { return QDir(MissionDir).dirName(); });
    m_encodingField->hide();
    // Unsaved edits mark the editor's tab; its text stays the file's name.
    connect(SynEdit1, &CodeEditor::modifiedFlagChanged, this, [this](bool modified) {
        PageControl1->setTabIcon(PageControl1->indexOf(TabSheet1), modified ? CodeEditor::modifiedMark() : QIcon());
    });
    m_hintFollower = new HintFollower(this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer1->start();

    resize(961, 567);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    m_folderWatcher = new QFileSystemWatcher(this);
    connect(m_folderWatcher, &QFileSystemWatcher::directoryChanged, this, &TForm1::missionFoldersChanged);

    CampaignsRoot = GamePaths::CampaignsRoot;
    Form2 = new TForm2(*this, this);
    startJournal();
    // Said once, on the thread of the window, whichever thread met the link.
    const QPointer<QStatusBar> bar(statusBar());
    setDataLinkNotice([bar](const QString &path) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [bar, path] {
            if (bar)
                bar->showMessage(AppTexts::DataLinkLeft.arg(QDir::toNativeSeparators(path)));
        });
    });
    SetCampaignControlsEnabled(false);
    PageControl1->setFocus();
}

TForm1::~TForm1()
{
    setDataLinkNotice({});
    // Widgets hidden while the window is taken apart make the toolkit enter others.
    delete m_hintFollower;
}

void TForm1::buildToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    // Qt lists this action in the main window's context menu; while it is invisible the user has
    // no entry there to hide the tool bar with.
    ToolBar1->toggleViewAction()->setVisible(false);
    ToolBar1->setIconSize(QSize(48, 48));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    ToolButton1 = makeToolButton(ToolBar1, AppTexts::Kampanie, "campaigns.png");
    ToolBar1->addSeparator();
    ToolButton5 = makeToolButton(ToolBar1, AppTexts::Kreator, "wizard.png");
    ToolBar1->addSeparator();
    ToolButton6 = makeToolButton(ToolBar1, AppTexts::DodajMisje, "addmission.png");
    ToolButton8 = makeToolButton(ToolBar1, AppTexts::UsunMisje, "delete.png");
    ToolBar1->addSeparator();
    ToolButton13 = makeToolButton(ToolBar1, AppTexts::MissionsLua, "missions.png");
    ToolButton18 = makeToolButton(ToolBar1, AppTexts::DescriptionTxt, "description.png");
    ToolButton19 = makeToolButton(ToolBar1, AppTexts::Sprawdz, "check.png");
    ToolBar1->addSeparator();
    ToolButton9 = makeToolButton(ToolBar1, AppTexts::Ustawienia, "settings.png");
    ToolBar1->addSeparator();
    ToolButton4 = makeToolButton(ToolBar1, AppTexts::Wyjscie, "exit.png");

    connect(ToolButton1, &QToolButton::clicked, this, &TForm1::ToolButton1Click);
    connect(ToolButton4, &QToolButton::clicked, this, &TForm1::ToolButton4Click);
    connect(ToolButton5, &QToolButton::clicked, this, &TForm1::ToolButton5Click);
    connect(ToolButton6, &QToolButton::clicked, this, &TForm1::ToolButton6Click);
    connect(ToolButton8, &QToolButton::clicked, this, &TForm1::ToolButton8Click);
    connect(ToolButton13, &QToolButton::clicked, this, &TForm1::ToolButton13Click);
    connect(ToolButton18, &QToolButton::clicked, this, &TForm1::ToolButton18Click);
    connect(ToolButton19, &QToolButton::clicked, this, &TForm1::ToolButton19Click);
    connect(ToolButton9, &QToolButton::clicked, this, &TForm1::ToolButton9Click);
}

void TForm1::buildCentralArea()
{
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(5);
    Splitter1->setChildrenCollapsible(false);

    ListBox1 = new QListWidget(Splitter1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    ListBox1->viewport()->installEventFilter(this);
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] {
        // A click beside the entries or a Ctrl+click never leaves the list without the
        // mission whose text the editor holds, so a save always has its target. An arrow key
        // selects its entry only after the change of mission was answered: when the list was
        // put back meanwhile, the selection goes back with it.
        if (SelectedMission().isEmpty() && ListBox1->count() > 0)
            restoreSelectionToLoadedMission();
    });
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] {
        // A mouse click is handled when the button is released.
        if (!m_mouseDownOnList)
            ListBox1Click();
    });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    setMenuIconSize(PopupMenu1, 32);
    MenuItem1 = PopupMenu1->addAction(QIcon(QStringLiteral(":/icons/campaigns.png")), AppTexts::ExploreFolder);
    MenuItem1->setObjectName(QStringLiteral("MenuItem1"));
    MenuItem2 = PopupMenu1->addAction(QIcon(QStringLiteral(":/icons/rename.png")), AppTexts::RenameFolder);
    MenuItem2->setObjectName(QStringLiteral("MenuItem2"));
    connect(MenuItem1, &QAction::triggered, this, &TForm1::MenuItem1Click);
    connect(MenuItem2, &QAction::triggered, this, &TForm1::MenuItem2Click);
    connect(ListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(pos)); });

    auto *right = new QWidget(Splitter1);
    auto *rightLayout = new QHBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);

    ToolBar2 = new QToolBar(right);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setOrientation(Qt::Vertical);
    ToolBar2->setIconSize(QSize(32, 32));
    ToolBar2->setFixedWidth(35);
    fitIconsToBar(ToolBar2);
    ToolButton12 = makeToolButton(ToolBar2, AppTexts::Zapisz, "save.png");
    ToolButton17 = makeToolButton(ToolBar2, AppTexts::Odswiez, "refresh.png");
    // Ctrl+S presses the save button: nothing while it is disabled, else its handler.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this), &QShortcut::activated, ToolButton12,
            &QToolButton::click);
    connect(ToolButton12, &QToolButton::clicked, this, &TForm1::ToolButton12Click);
    connect(ToolButton17, &QToolButton::clicked, this, &TForm1::ToolButton17Click);
    rightLayout->addWidget(ToolBar2);

    PageControl1 = new QTabWidget(right);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget(PageControl1);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto *pageLayout = new QVBoxLayout(TabSheet1);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    ToolBar3 = new QToolBar(TabSheet1);
    ToolBar3->setObjectName(QStringLiteral("ToolBar3"));
    ToolBar3->setIconSize(QSize(16, 16));
    pageLayout->addWidget(ToolBar3);
    SynEdit1 = new CodeEditor(TabSheet1);
    SynEdit1->setObjectName(QStringLiteral("SynEdit1"));
    pageLayout->addWidget(SynEdit1);
    m_document = new ScriptDocument(SynEdit1, this);
    m_document->setGameFolder(m_gameFolder);
    auto *campaignSearch = new CampaignSearchPanel(*this, TabSheet1);
    pageLayout->addWidget(campaignSearch);
    MenuItem3 = PopupMenu1->addAction(QIcon(QStringLiteral(":/icons/search.png")), AppTexts::CampaignSearchMenu);
    MenuItem3->setObjectName(QStringLiteral("MenuItem3"));
    connect(MenuItem3, &QAction::triggered, campaignSearch, &CampaignSearchPanel::openSearch);
    MenuItem4 = PopupMenu1->addAction(AppTexts::FileHistoryCaption);
    MenuItem4->setObjectName(QStringLiteral("MenuItem4"));
    MenuItem5 = PopupMenu1->addAction(AppTexts::CampaignHistoryCaption);
    MenuItem5->setObjectName(QStringLiteral("MenuItem5"));
    connect(MenuItem4, &QAction::triggered, this, &TForm1::MenuItem4Click);
    connect(MenuItem5, &QAction::triggered, this, &TForm1::MenuItem5Click);
    SynEdit1->addContextMenuAction(MenuItem4);
    auto *historyKey = new QShortcut(historyShortcut(), this);
    connect(historyKey, &QShortcut::activated, this, [this] {
        if (SynEdit1->isEnabled())
            MenuItem4Click();
    });
    PageControl1->addTab(TabSheet1, AppTexts::MissionTab);
    rightLayout->addWidget(PageControl1, 1);

    QAction *undo = ToolBar3->addAction(QIcon(QStringLiteral(":/icons/undo.png")), QStringLiteral("Cofnij"));
    undo->setObjectName(QStringLiteral("UndoButton"));
    connect(undo, &QAction::triggered, SynEdit1, &CodeEditor::undo);
    QAction *redo = ToolBar3->addAction(QIcon(QStringLiteral(":/icons/redo.png")), QStringLiteral("Ponów"));
    redo->setObjectName(QStringLiteral("RedoButton"));
    connect(redo, &QAction::triggered, SynEdit1, &CodeEditor::redo);

    Splitter1->addWidget(ListBox1);
    Splitter1->addWidget(right);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({140, 816});
    setCentralWidget(Splitter1);
}

bool TForm1::event(QEvent *event)
{
    if (event->type() == QEvent::StatusTip) {
        ShowHintInStatusBar(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    // Follows a script another program changed while the window was in the background.
    if (event->type() == QEvent::WindowActivate)
        m_document->followChangeOnDisk();
    return QMainWindow::event(event);
}

// Delays the load of a clicked mission until the left button is released. While m_mouseDownOnList
// is set, the currentRowChanged handler does nothing, so dragging across several entries does not
// load each of them; the release then loads the final one.
bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListBox1->viewport()) {
        const auto type = event->type();
        const bool mouseButton = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
            || type == QEvent::MouseButtonDblClick;
        // Only the left button selects, as in the list boxes of the game's platform: a right
        // press opens the context menu on the selected mission, and its release goes to the menu.
        if (mouseButton && static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return true;
        if (type == QEvent::MouseButtonPress) {
            m_mouseDownOnList = true;
        } else if (type == QEvent::MouseButtonRelease) {
            m_mouseDownOnList = false;
            // The event no longer exists when the timer fires, so the position is tested now and
            // the lambda carries only the result.
            const bool onEntry = ListBox1->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint()).isValid();
            // Run once the list has taken the click, so the selection is final. A click on an
            // entry loads it; a drag that ended beside the entries still loads what it selected,
            // so the list never shows one mission while the editor holds another.
            QTimer::singleShot(0, this, [this, onEntry] {
                // With M01 loaded, a press on M01 dragged to M03 and released below the list gives
                // onEntry false and entry "M03", which the editor does not hold, so M03 is loaded.
                // A click into the empty area leaves M01 selected and loads nothing.
                const QString entry = SelectedMission();
                if (onEntry || (!entry.isEmpty() && !holdsMission(entry)))
                    ListBox1Click();
            });
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::ShowHintInStatusBar(const QString &hint)
{
    if (!hint.isEmpty())
        statusBar()->showMessage(hint);
    else
        statusBar()->clearMessage();
}

void TForm1::SetCampaignControlsEnabled(bool enabled)
{
    for (QWidget *control : std::initializer_list<QWidget *>{
             ToolButton5, ToolButton6, ToolButton8, ToolButton13, ToolButton18, ToolButton19, ToolBar2, ToolBar3, ListBox1, SynEdit1})
        control->setEnabled(enabled);
    SynEdit1->clearText();
    m_encodingField->hide();
    PageControl1->setCurrentWidget(TabSheet1);
}

// Runs once a second and brings the controls in line with the list, so code that fills or empties
// the list need not do it.
void TForm1::Timer1Timer()
{
    const bool hasMissions = ListBox1->count() > 0;
    for (QWidget *control : std::initializer_list<QWidget *>{ToolButton12, ToolButton17, ToolButton5, SynEdit1})
        control->setEnabled(hasMissions);
    // Without missions there is no script to save into, so the flag is dropped and leaving asks no
    // question.
    if (!hasMissions)
        SynEdit1->setModifiedFlag(false);
}

// The chooser's list of campaigns is filled through here too; only the mission list's folder is
// watched for changes.
void TForm1::FillFolderList(const QString &folder, QListWidget *list)
{
    fillFolderList(folder, list);
    if (list == ListBox1)
        watchMissionFolders(folder);
}

void TForm1::watchMissionFolders(const QString &folder)
{
    // Qt stops watching a folder that is deleted, so after it was created again this list is empty
    // and the folder is added anew. When it is still the one watched, nothing needs to change.
    const QStringList watched = m_folderWatcher->directories();
    if (watched == QStringList{folder})
        return;
    if (!watched.isEmpty())
        m_folderWatcher->removePaths(watched);
    m_folderWatcher->addPath(folder);
}

void TForm1::missionFoldersChanged(const QString &folder)
{
    // Another program added, removed or renamed a mission folder: the list follows it and
    // stays on the mission whose text the editor holds.
    const QString briefingRoom = CampaignDir + GamePaths::BriefingRoom;
    // A notice about the folder of a campaign that was open before may still arrive; it must not
    // fill the list with that campaign's missions.
    if (folder != briefingRoom)
        return;
    FillFolderList(briefingRoom, ListBox1);
    restoreSelectionToLoadedMission();
}

void TForm1::SelectMission(int row)
{
    // Blocks both handlers connected in buildCentralArea: the one that loads a mission and the one
    // that puts the selection back.
    const QSignalBlocker blocker(ListBox1);
    if (row < 0)
        ListBox1->setCurrentRow(-1, QItemSelectionModel::Clear);
    else
        ListBox1->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

// The current entry can be unselected, for example after a Ctrl+click; that counts as no mission.
QString TForm1::SelectedMission() const
{
    const QListWidgetItem *item = ListBox1->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

// The parts are joined without adding a separator, so BriefingRoom has to bring its own. An empty
// entry gives the folder of all missions, so callers that load check the selection first.
QString TForm1::missionFolder(const QString &entry) const
{
    return CampaignDir + GamePaths::BriefingRoom + entry;
}

bool TForm1::holdsMission(const QString &entry) const
{
    // MissionDir ends with "/" and missionFolder does not, so the separator is added before
    // comparing.
    return missionFolder(entry) + QLatin1Char('/') == MissionDir;
}

QString TForm1::SelectedMissionFolder() const
{
    return missionFolder(SelectedMission());
}

void TForm1::LoadSelectedMission()
{
    loadMission(SelectedMissionFolder() + QLatin1Char('/'));
    m_document->offerRecovery();
}

void TForm1::loadMission(const QString &missionDir)
{
    m_document->load(missionDir + GamePaths::MissionFile);
    m_encodingField->show();
    MissionDir = missionDir;
    m_document->setQuestionTitle(promptTitle(QDir(missionDir).dirName()));
}

bool TForm1::loadMissionEntry(int row)
{
    const QListWidgetItem *item = ListBox1->item(row);
    if (!item)
        return false;
    // Named first: what the click asks may let the list be filled again meanwhile.
    const QString entry = item->text();
    SelectMission(row);
    ListBox1Click();
    return holdsMission(entry);
}

bool TForm1::openMission(const QString &name, int line)
{
    QList<QListWidgetItem *> entries = ListBox1->findItems(name, Qt::MatchExactly);
    if (entries.isEmpty())
        entries = ListBox1->findItems(name, Qt::MatchFixedString);
    if (entries.isEmpty())
        return false;
    const int row = ListBox1->row(entries.first());
    // The mission in the editor is not loaded again: that would drop its edits.
    if (holdsMission(entries.first()->text()))
        SelectMission(row);
    else if (!loadMissionEntry(row))
        return false;
    if (line > 0) {
        SynEdit1->setCursorPosition(line - 1, 0);
        SynEdit1->ensureLineVisible(line - 1);
    }
    raise();
    activateWindow();
    SynEdit1->setFocus();
    return true;
}

QStringList TForm1::missions() const
{
    QStringList names;
    for (int row = 0; row < ListBox1->count(); ++row)
        names << ListBox1->item(row)->text();
    return names;
}

QString TForm1::editedMission() const
{
    return MissionDir.isEmpty() ? QString() : QDir(MissionDir).dirName();
}

void TForm1::showNotice(const QString &text)
{
    statusBar()->showMessage(text);
}

QString TForm1::shownNotice() const
{
    return statusBar()->currentMessage();
}

void TForm1::followCampaign(QObject *guest, const std::function<void()> &changed)
{
    connect(this, &TForm1::campaignOpened, guest, changed);
}

// Sets only the selection and loads nothing. When no entry matches, loaded stays -1 and
// SelectMission clears the selection.
void TForm1::restoreSelectionToLoadedMission()
{
    int loaded = -1;
    for (int row = 0; row < ListBox1->count() && loaded < 0; ++row) {
        if (holdsMission(ListBox1->item(row)->text()))
            loaded = row;
    }
    SelectMission(loaded);
}

void TForm1::ListBox1Click()
{
    const bool selected = !SelectedMission().isEmpty();
    if (SynEdit1->modifiedFlag()) {
        // The text goes back where it was loaded from, not into the new selection. When it
        // stays unsaved, so does the list: on the mission whose edits these are.
        if (!m_document->askBeforeLeaving()) {
            restoreSelectionToLoadedMission();
            return;
        }
        if (!selected)
            return;
        SynEdit1->setModifiedFlag(false);
    }
    if (!selected)
        return;
    try {
        LoadSelectedMission();
    } catch (const FileError &error) {
        prompts().showError(error.message());
        // Keep the list on the mission the editor belongs to, reloaded as it is on disk.
        restoreSelectionToLoadedMission();
        if (!SelectedMission().isEmpty()) {
            try {
                LoadSelectedMission();
            } catch (const FileError &) {
                SelectMission(-1);
            }
        }
    }
}

void TForm1::ToolButton12Click()
{
    if (SelectedMission().isEmpty()) {
        SynEdit1->setModifiedFlag(false);
        return;
    }
    // The list's selection is the mission the text was loaded from; should they ever differ,
    // the text still goes back where it came from, never over another mission's script.
    m_document->save();
}

void TForm1::ToolButton17Click()
{
    if (SynEdit1->modifiedFlag()) {
        prompts().inform(AppTexts::RefreshRefused);
        return;
    }
    FillFolderList(CampaignDir + GamePaths::BriefingRoom, ListBox1);
    if (ListBox1->count() > 0)
        loadMissionEntry(0);
}

bool TForm1::SaveEditsBeforeLeaving()
{
    return m_document->askBeforeLeaving();
}

void TForm1::OpenCampaign(const QString &name)
{
    SynEdit1->setModifiedFlag(false);
    // The first mission's live check and the wizard's read-back then find it running.
    prestartChecker(CheckerRole::Interactive);
    // The previous campaign's mission goes at once, also when no mission of this one replaces it:
    // a journal, a reload or a save would otherwise name it under the new campaign.
    MissionDir.clear();
    m_document->forget();
    CampaignDir = m_gameFolder + CampaignsRoot + name;
    emit campaignOpened();
    createFolderPath(CampaignDir + GamePaths::BriefingRoom);
    FillFolderList(CampaignDir + GamePaths::BriefingRoom, ListBox1);
    SetCampaignControlsEnabled(true);
    saveJournalsOfMissingMissions();
    if (ListBox1->count() > 0)
        loadMissionEntry(0);
}

void TForm1::ToolButton1Click()
{
    // Form2 is created once and shown again each time, so the input of the last visit is cleared.
    Form2->LabeledEdit1->clear();
    Form2->LabeledEdit2->clear();
    Form2->Edit2->clear();
    FillFolderList(m_gameFolder + CampaignsRoot, Form2->ListBox1);
    Form2->UpdateOpenButton();
    Form2->PageControl1->setCurrentWidget(Form2->TabSheet1);
    prompts().runModal(*Form2);
}

void TForm1::ToolButton19Click()
{
    showCampaignCheck(*this);
}

void TForm1::ToolButton4Click()
{
    // Closing goes through closeEvent, so unsaved edits are asked about just as with the window's
    // own close button.
    close();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    event->setAccepted(m_document->askBeforeLeaving());
}
