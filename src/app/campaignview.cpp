/*
 * Checks the open campaign on a worker thread, shows the result as a mission graph and a list of
 * findings, and turns what the user does with either into small edits of the scripts. startCheck
 * copies what it needs from the editor, the worker fills a Checked, and the watcher's finished
 * handler puts it into the members and calls showReport. An edit of a script on disk is made only
 * while the file still holds the bytes the check read, and another check follows it. m_checking
 * bars link edits, undo and fixes while a check runs, because report, scripts and graph then
 * belong to the previous state.
 */
#include "app/campaignview.h"

#include "app/apptexts.h"
#include "app/missiondialogs.h"
#include "app/missiongraphscene.h"
#include "app/missionhost.h"
#include "campaigns/checktexts.h"
#include "campaigns/linkedit.h"
#include "common/fileerror.h"
#include "common/folders.h"
#include "common/gamepaths.h"
#include "common/inerttext.h"
#include "common/missionfiles.h"
#include "common/prompts.h"
#include "common/textencoding.h"
#include "common/textfile.h"
#include "editor/codeeditor.h"
#include "editor/editorfixes.h"
#include "editor/scriptdocument.h"
#include "wizard/scriptdiffdialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QStandardPaths>
#include <QtConcurrent>

#include <utility>

namespace {

// A campaign-wide finding sets none of these roles, so a double-click on it reads an empty mission
// name and does nothing.
constexpr int kMissionRole = Qt::UserRole;
constexpr int kLineRole = Qt::UserRole + 1;
constexpr int kFindingRole = Qt::UserRole + 2; // the finding's index in the report
// Each entry costs the window's thread time, and one script can give tens of thousands of findings.
constexpr int kMaxListedPerMission = 100;

} // namespace

CampaignView::CampaignView(MissionHost &host)
    : QMainWindow(&host.hostWindow(), Qt::Window), m_host(host)
{
    setupUi(this);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setSizes({700, 300});
    HintLabel->setText(AppTexts::GraphHint);
    // Every entry is one line.
    FindingsList->setUniformItemSizes(true);
    // Runs in the window's thread. The members are replaced together, because the list's finding
    // indexes and the script comparisons must all refer to the same report. The layout outcome is
    // taken over only from a check that laid the graph out; otherwise the one of the graph still
    // shown stays.
    connect(&m_watcher, &QFutureWatcherBase::finished, this, [this] {
        Checked checked = m_watcher.result();
        m_report = checked.report;
        m_scripts = checked.scripts;
        m_edited = checked.edited;
        m_editedText = checked.editedText;
        if (checked.laidOut)
            m_layout = checked.layout;
        showReport(std::move(checked.graph), checked.laidOut);
    });
    connect(ActionRecheck, &QAction::triggered, this, &CampaignView::check);
    // Stops the layout only: the worker still returns its report and the graph is drawn. The flag
    // is null until the first check.
    connect(ActionStop, &QAction::triggered, this, [this] {
        if (m_stop)
            m_stop->store(true);
    });
    connect(ActionUndo, &QAction::triggered, this, &CampaignView::undoLinkEdit);
    connect(ActionFit, &QAction::triggered, GraphView, &MissionGraphView::zoomToFit);
    // 1.25 and 0.8 are reciprocal, so one step in and one step out give the old scale again.
    connect(ActionZoomIn, &QAction::triggered, this, [this] { GraphView->zoomBy(1.25); });
    connect(ActionZoomOut, &QAction::triggered, this, [this] { GraphView->zoomBy(0.8); });
    connect(ActionExportPng, &QAction::triggered, this, &CampaignView::ActionExportPngTriggered);
    connect(ActionExportSvg, &QAction::triggered, this, &CampaignView::ActionExportSvgTriggered);
    connect(GraphView, &MissionGraphView::missionActivated, this, &CampaignView::GraphViewMissionActivated);
    connect(GraphView, &MissionGraphView::linkDragged, this, &CampaignView::GraphViewLinkDragged);
    connect(GraphView, &MissionGraphView::arrowMenuRequested, this, &CampaignView::GraphViewArrowMenuRequested);
    connect(GraphView, &MissionGraphView::nodeMenuRequested, this, &CampaignView::GraphViewNodeMenuRequested);
    connect(GraphView, &MissionGraphView::linkingChanged, this, &CampaignView::GraphViewLinkingChanged);
    connect(FindingsList, &QListWidget::itemDoubleClicked, this, &CampaignView::FindingsListDoubleClick);
    FindingsList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FindingsList, &QWidget::customContextMenuRequested, this, &CampaignView::FindingsListContextMenu);
    // The item is null when the list is emptied, which fillFindings does for each new report.
    connect(FindingsList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item)
            GraphView->showMission(item->data(kMissionRole).toString());
    });
    // The view shows one campaign: its graph, its findings and its edits go with it.
    m_host.followCampaign(this, [this] {
        // m_briefingRoom is held without its closing slash, so the slash is put back for the
        // comparison. The same campaign leaves the view open.
        if (m_host.campaignFolder() + GamePaths::BriefingRoom == m_briefingRoom + QLatin1Char('/'))
            return;
        giveUpCheck();
        close();
        // Deletion waits for the event loop. Without a parent the view can no longer be found by
        // showCampaignCheck in the meantime, which then makes a new one.
        setParent(nullptr);
        deleteLater();
    });
    updateUndo();
}

CampaignView::~CampaignView()
{
    giveUpCheck();
}

// Both flags are needed: checkCampaign watches m_cancel, while the layout watches only m_stop.
// Nothing waits for the worker here, and m_checking is left as it is.
void CampaignView::giveUpCheck()
{
    if (m_cancel)
        m_cancel->store(true);
    if (m_stop)
        m_stop->store(true);
}

void CampaignView::check()
{
    startCheck(true);
}

// With layOut the missions get new places; without it they stay where the graph shown has them, as
// after an edit. The old check must be given up first, while the members still point to its flags.
void CampaignView::startCheck(bool layOut)
{
    giveUpCheck();
    m_briefingRoom = m_host.campaignFolder() + GamePaths::BriefingRoom;
    // Paths below are put together as folder, slash, name, so the closing slash goes: "a/b/"
    // becomes "a/b".
    m_briefingRoom.chop(1);
    m_campaign = QDir(m_host.campaignFolder()).dirName();
    setWindowTitle(AppTexts::CampaignViewCaption.arg(m_campaign));
    StatusBar1->showMessage(AppTexts::Checking);
    ActionRecheck->setEnabled(false);
    // Set before updateUndo, which reads it to disable the undo action.
    m_checking = true;
    updateUndo();

    // The editor is a widget and may be read only in this thread, so the worker gets a copy of its
    // text.
    const QString edited = m_host.editedMission();
    const QByteArray text = edited.isEmpty() ? QByteArray() : m_host.missionDocument().editor().checkBytes();
    // New flags for each check: the worker given up still holds the old pair, which stays set to
    // true, and would end the new check too if they were shared.
    m_stop = std::make_shared<std::atomic_bool>(false);
    m_cancel = std::make_shared<std::atomic_bool>(false);
    ActionStop->setEnabled(layOut);
    // The worker captures copies and shared flags, never this, so it can go on after the view is
    // gone. Setting a new future also detaches the watcher from the old one, so a check given up
    // no longer reports.
    m_watcher.setFuture(QtConcurrent::run([folder = m_briefingRoom, edited, text, stop = m_stop, cancel = m_cancel,
                                           deadline = m_layoutDeadlineMs, layOut] {
        Checked checked;
        checked.edited = edited;
        checked.editedText = text;
        checked.report = checkCampaign(folder, edited, text, &checked.scripts, cancel.get());
        if (cancel->load())
            return checked;
        // The mission open in the editor was checked from its text: its file is read here.
        if (!edited.isEmpty()) {
            // editLink and makeEditFix compare these bytes with the file on disk, so the editor's
            // text, which may hold unsaved edits, would not do here.
            QFile file(folder + QLatin1Char('/') + edited + QLatin1Char('/') + GamePaths::MissionFile);
            if (file.open(QIODevice::ReadOnly))
                checked.scripts.insert(edited, file.readAll());
        }
        checked.graph = missionGraph(checked.report);
        MissionGraphScene::sizeNodes(checked.graph);
        checked.laidOut = layOut;
        if (layOut)
            checked.layout = layOutMissionGraph(checked.graph, deadline, stop.get());
        return checked;
    }));
}

void CampaignView::showReport(MissionGraph graph, bool laidOut)
{
    ActionStop->setEnabled(false);
    // A context menu may still be open from the previous report; its fixes carry the old number
    // and do nothing from now on.
    ++m_reportGeneration;
    if (laidOut) {
        GraphView->drawGraph(graph, m_host.SelectedMission());
    } else {
        // The places are read from the graph still on view, so this has to come before updateGraph
        // replaces it.
        keepLayout(graph, GraphView->graph());
        GraphView->updateGraph(graph);
    }
    fillFindings();
    if (!m_report.checkerError.isEmpty())
        prompts().showError(m_report.checkerError);
    const QString summary =
        AppTexts::CheckSummary.arg(m_report.missions.size()).arg(m_report.links.size()).arg(m_report.findings.size());
    // After a check without a layout, m_layout still tells how the places now kept were found, so
    // the note goes on applying.
    const QString note = layoutNote(m_layout, graph, m_layoutDeadlineMs);
    StatusBar1->showMessage(note.isEmpty() ? summary : AppTexts::SummaryWithNote.arg(summary, note));
    ActionRecheck->setEnabled(true);
    m_checking = false;
    updateUndo();
    // Last, so that whoever listens finds checking() false and the list, graph and report already
    // new.
    emit checked();
}

// Goes through the findings once with a single index. This relies on their order: those without a
// mission first, then those of each mission together, in the order of m_report.missions. A finding
// out of that order would stop the index and leave the ones after it unlisted.
void CampaignView::fillFindings()
{
    using Mark = MissionGraph::Node::Mark;
    const QIcon error(MissionGraphScene::badge(Mark::Error, 16));
    const QIcon warning(MissionGraphScene::badge(Mark::Warning, 16));
    auto kindOf = [](const CampaignFinding &finding) {
        return isErrorFinding(finding.kind) ? CheckTexts::ErrorKind : CheckTexts::WarningKind;
    };
    FindingsList->clear();
    qsizetype next = 0;
    // The campaign's own findings come first and lead to no mission.
    for (; next < m_report.findings.size() && m_report.findings[next].mission.isEmpty(); ++next) {
        const CampaignFinding &finding = m_report.findings[next];
        auto *item = new QListWidgetItem(AppTexts::CampaignFindingEntry.arg(kindOf(finding), inertLine(finding.text, Tabs::Kept)), FindingsList);
        item->setIcon(isErrorFinding(finding.kind) ? error : warning);
    }
    for (const CampaignMission &mission : std::as_const(m_report.missions)) {
        int listed = 0;
        int left = 0;
        for (; next < m_report.findings.size() && m_report.findings[next].mission == mission.name; ++next) {
            // Findings over the limit are still stepped over, or the next mission's would not be
            // reached. With 130 findings, 100 are listed and left ends at 30.
            if (listed == kMaxListedPerMission) {
                ++left;
                continue;
            }
            ++listed;
            const CampaignFinding &finding = m_report.findings[next];
            const QString text = inertLine(finding.text, Tabs::Kept);
            auto *item = new QListWidgetItem(AppTexts::FindingEntry.arg(finding.mission, kindOf(finding), text), FindingsList);
            item->setIcon(isErrorFinding(finding.kind) ? error : warning);
            item->setData(kMissionRole, finding.mission);
            item->setData(kLineRole, finding.line);
            // The index is valid for this report only, which is why the context menu checks both
            // its range and the report's generation.
            item->setData(kFindingRole, int(next));
        }
        if (left > 0) {
            // Carries a mission but no finding index: a double-click opens the mission, and the
            // context menu has no fix to offer.
            auto *item = new QListWidgetItem(AppTexts::MoreFindingsEntry.arg(mission.name).arg(left), FindingsList);
            item->setData(kMissionRole, mission.name);
            item->setData(kLineRole, 0);
        }
        if (mission.output.isEmpty())
            continue;
        // What the script printed is bytes of unknown encoding, so the encoding is decided first.
        // The entry shows at most 200 characters of the first line, the tooltip the whole text.
        const QString printed = decodeText(mission.output, decideEncoding(mission.output)).trimmed();
        const QString firstLine = inertLine(printed.section(QLatin1Char('\n'), 0, 0).left(200), Tabs::Kept);
        auto *item = new QListWidgetItem(AppTexts::OutputEntry.arg(mission.name, firstLine), FindingsList);
        item->setToolTip(plainToolTip(printed));
        item->setData(kMissionRole, mission.name);
        item->setData(kLineRole, 0);
    }
    // Goes by the findings, not by the list's length, so this entry can stand below entries of
    // printed output.
    if (m_report.findings.isEmpty())
        FindingsList->addItem(AppTexts::NoFindings);
}

void CampaignView::openMission(const QString &name, int line)
{
    m_host.openMission(name, line);
}

void CampaignView::FindingsListDoubleClick(QListWidgetItem *item)
{
    const QString mission = item->data(kMissionRole).toString();
    if (!mission.isEmpty())
        openMission(mission, item->data(kLineRole).toInt());
}

void CampaignView::GraphViewMissionActivated(const QString &name)
{
    int line = 0;
    for (const CampaignFinding &finding : std::as_const(m_report.findings)) {
        if (finding.mission == name && finding.line > 0) {
            line = finding.line;
            break;
        }
    }
    openMission(name, line);
}

// A mission whose MissionBox field is true offers three links, any other two, and so does a name
// the report doesn't know. The numbers are the "which" that editLink expects.
QList<std::pair<QString, int>> CampaignView::linkChoices(const QString &from) const
{
    for (const CampaignMission &mission : m_report.missions) {
        if (mission.name == from && mission.fields.value(QStringLiteral("MissionBox")).toBool())
            return {{AppTexts::LinkButtonA, 1}, {AppTexts::LinkButtonB, 2}, {AppTexts::LinkSpecial, 3}};
    }
    return {{AppTexts::LinkGood, 1}, {AppTexts::LinkBad, 2}};
}

// The checks run from the cheap ones to those that read the file, and nothing is written until the
// user has accepted the difference. A refusal returns at once, leaving file and undo list as they
// were.
void CampaignView::editLink(const QString &from, int which, const QString &to)
{
    const CampaignMission *mission = nullptr;
    for (const CampaignMission &each : std::as_const(m_report.missions)) {
        if (each.name == from)
            mission = &each;
    }
    if (!mission || m_checking)
        return;
    const bool choiceWindow = mission->fields.value(QStringLiteral("MissionBox")).toBool();
    // -1 means "remove the link" when to is empty, but "this folder has no mission number" when it
    // is not; the second case is refused below.
    const int target = to.isEmpty() ? -1 : missionNumberOfFolder(to);
    if (mission->number < 0)
        return refuseLinkEdit(from, AppTexts::LinkNoNumber.arg(from));
    if (!to.isEmpty() && target < 0)
        return refuseLinkEdit(from, AppTexts::LinkNoNumber.arg(to));
    if (to == from)
        return refuseLinkEdit(from, AppTexts::LinkToItself);
    // With a choice window only link 3 can be removed; links 1 and 2 belong to its buttons and can
    // only be pointed elsewhere.
    if (to.isEmpty() && choiceWindow && which != 3)
        return refuseLinkEdit(from, AppTexts::LinkChoiceButton);
    const QString path = m_briefingRoom + QLatin1Char('/') + from + QLatin1Char('/') + GamePaths::MissionFile;
    const bool edited = m_host.missionDocument().path() == path;
    if (edited && m_host.missionDocument().isModified())
        return refuseLinkEdit(from, AppTexts::LinkUnsaved);
    try {
        const QByteArray onDisk = readFileBytes(path);
        // The graph shows the script as the check read it. If the file differs by a single byte,
        // the link the user sees may no longer be the one in the script.
        if (!m_scripts.contains(from) || m_scripts.value(from) != onDisk)
            return refuseLinkEdit(from, AppTexts::LinkChangedOutside);
        const LinkEdit edit = editLinkLine(onDisk, which, target, choiceWindow);
        if (!edit.refusal.isEmpty())
            return refuseLinkEdit(from, edit.refusal);
        ScriptDiffDialog diff(AppTexts::LinkQuestion.arg(from), onDisk, edit.bytes, this);
        if (prompts().runModal(diff) != QDialog::Accepted)
            return;
        // The diff window may have stood open for a while, so the write again requires the file to
        // hold onDisk.
        if (!writeLinkEdit(path, onDisk, edit.bytes))
            return refuseLinkEdit(from, AppTexts::LinkChangedOutside);
        // Recorded only after a successful write; undo needs after to see that the file is still
        // as this edit left it.
        m_undo.append({from, path, onDisk, edit.bytes});
    } catch (const FileError &error) {
        prompts().showError(error.message());
        return;
    }
    // Before the new check, because startCheck takes the text of an open mission from the editor
    // and would otherwise check the old one.
    reloadInEditor(from);
    startCheck(false);
}

// Takes edits back from the newest to the oldest. The entry leaves the list when its script is
// restored or turns out to have changed; unsaved edits or a FileError keep it, so the user can try
// again.
void CampaignView::undoLinkEdit()
{
    if (m_undo.isEmpty() || m_checking)
        return;
    const LinkUndo undo = m_undo.last();
    if (m_host.editedMission() == undo.mission && m_host.missionDocument().editor().modifiedFlag()) {
        prompts().inform(AppTexts::UndoRefused.arg(undo.mission, AppTexts::LinkUnsaved));
        return;
    }
    try {
        // The same write as the edit with before and after swapped. The first comparison spares
        // the write when the file already differs.
        if (readFileBytes(undo.path) != undo.after || !writeLinkEdit(undo.path, undo.after, undo.before)) {
            // It can never be taken back now: the file holds what someone else wrote.
            m_undo.removeLast();
            updateUndo();
            prompts().inform(AppTexts::UndoRefused.arg(undo.mission, AppTexts::UndoChangedSince));
            return;
        }
    } catch (const FileError &error) {
        prompts().showError(error.message());
        return;
    }
    m_undo.removeLast();
    reloadInEditor(undo.mission);
    startCheck(false);
}

// The editor holds the old text of the mission unedited: it shows the new one.
void CampaignView::reloadInEditor(const QString &mission)
{
    if (m_host.editedMission() == mission)
        m_host.missionDocument().followChangeOnDisk();
}

// Has to follow each change of m_undo or m_checking. Where an edit is added or taken back, the
// startCheck after it makes this call.
void CampaignView::updateUndo()
{
    ActionUndo->setEnabled(!m_undo.isEmpty() && !m_checking);
}

void CampaignView::FindingsListContextMenu(const QPoint &at)
{
    const QListWidgetItem *item = FindingsList->itemAt(at);
    // Campaign-wide findings, printed output and the "more" entries have no index, so they get no
    // menu.
    const QVariant index = item ? item->data(kFindingRole) : QVariant();
    if (!index.isValid() || index.toInt() >= m_report.findings.size())
        return;
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // popup returns at once, so a check can finish while the menu is open. The generation kept
    // here tells whether the index still means the same finding.
    const quint64 generation = m_reportGeneration;
    menu->addActions(fixActions(m_report.findings[index.toInt()].fixes, menu,
                                [this, generation, finding = index.toInt()](const FindingFix &fix) {
                                    if (generation == m_reportGeneration)
                                        makeFix(finding, fix);
                                }));
    if (menu->actions().isEmpty()) {
        // A menu that is never shown never closes, so WA_DeleteOnClose would not free it.
        delete menu;
        return;
    }
    menu->popup(FindingsList->viewport()->mapToGlobal(at));
}

// Sends the fix to the method for its kind. Nothing happens while a check runs or when the index
// is outside the report.
void CampaignView::makeFix(int index, const FindingFix &fix)
{
    if (m_checking || index < 0 || index >= m_report.findings.size())
        return;
    // A copy: a check started below replaces the report.
    const CampaignFinding finding = m_report.findings[index];
    switch (fix.kind) {
    case FindingFix::Kind::Edit:
        return makeEditFix(finding, fix);
    case FindingFix::Kind::CreateMission:
        // The host adds it to its open campaign, which must still be this one.
        if (m_host.campaignFolder() + GamePaths::BriefingRoom != m_briefingRoom + QLatin1Char('/'))
            return check();
        m_host.addMission(fix.number);
        // The folder tells whether the mission is there; if the user backed out and it does not
        // exist, no check is needed.
        if (folderExists(m_briefingRoom + QLatin1Char('/') + missionFolderName(fix.number)))
            check();
        return;
    case FindingFix::Kind::ChangeLink:
        return chooseLinkTarget(finding.mission, fix.which);
    case FindingFix::Kind::LinkFrom:
        return chooseLinkSource(finding.mission);
    case FindingFix::Kind::OpenWizard:
        if (m_host.openMission(finding.mission, 0)) {
            m_host.runWizard();
            check();
        }
        return;
    }
}

// Takes one of two ways: into the editor's text when the script is open there, otherwise through
// the diff window to the file. Neither adds to m_undo, so the undo action covers link edits only.
// Text that no longer matches the check gives a notice and a new check instead of the fix.
void CampaignView::makeEditFix(const CampaignFinding &finding, const FindingFix &fix)
{
    const QString path = m_briefingRoom + QLatin1Char('/') + finding.mission + QLatin1Char('/') + GamePaths::MissionFile;
    // A mission in the editor is fixed in the editor's text, unsaved: the check read that text, or,
    // for a mission opened since, its file, which the editor must still hold unedited.
    if (m_host.missionDocument().path() == path) {
        // m_editedText holds for the mission that was open when the check began. One opened later
        // was checked from its file, so the file's bytes are compared.
        const QByteArray checked = finding.mission == m_edited ? m_editedText : m_scripts.value(finding.mission);
        if (!applyFixInEditor(m_host.missionDocument().editor(), checked, fix))
            prompts().inform(AppTexts::FixOutdated.arg(finding.mission));
        else
            openMission(finding.mission, finding.line);
        return startCheck(false);
    }
    try {
        const QByteArray onDisk = readFileBytes(path);
        const auto read = m_scripts.constFind(finding.mission);
        // Empty in two cases: the file is not what the check read, or applyFix could not apply the
        // fix to it.
        const std::optional<QByteArray> after =
            read != m_scripts.cend() && *read == onDisk ? applyFix(onDisk, fix) : std::nullopt;
        if (!after) {
            prompts().inform(AppTexts::FixOutdated.arg(finding.mission));
            return startCheck(false);
        }
        ScriptDiffDialog diff(AppTexts::FixQuestion.arg(finding.mission), onDisk, *after, this);
        if (prompts().runModal(diff) != QDialog::Accepted)
            return;
        if (!writeScript([this](const QString &text) { m_host.showNotice(text); }, m_host.gameFolder(), path, onDisk,
                         *after, VersionCause::Fix)
                 .written)
            prompts().inform(AppTexts::FixOutdated.arg(finding.mission));
    } catch (const FileError &error) {
        prompts().showError(error.message());
        return;
    }
    startCheck(false);
}

// Offers the numbered missions other than this one, as editLink would refuse the rest. The dialog
// returns a position in names, negative when nothing is chosen.
void CampaignView::chooseLinkTarget(const QString &mission, int which)
{
    QStringList names;
    for (const CampaignMission &each : std::as_const(m_report.missions)) {
        if (each.number >= 0 && each.name != mission)
            names << each.name;
    }
    MissionChoiceDialog dialog(AppTexts::ChangeLinkCaption, AppTexts::ChangeLinkPrompt.arg(nextMissionField(which), mission),
                               names, this);
    if (prompts().runModal(dialog) != QDialog::Accepted || dialog.chosen() < 0)
        return;
    editLink(mission, which, names[dialog.chosen()]);
}

void CampaignView::chooseLinkSource(const QString &mission)
{
    // The two lists run in parallel, since the dialog returns only a position: entries[i] is the
    // text for links[i]. A mission with a choice window adds three pairs, any other two.
    QStringList entries;
    QList<std::pair<QString, int>> links;
    for (const CampaignMission &each : std::as_const(m_report.missions)) {
        // A source needs a script to write the link into and a number, which editLink asks for.
        if (each.number < 0 || !each.hasScript || each.name == mission)
            continue;
        for (const auto &[text, which] : linkChoices(each.name)) {
            entries << AppTexts::LinkFromEntry.arg(each.name, text);
            links.append({each.name, which});
        }
    }
    MissionChoiceDialog dialog(AppTexts::LinkFromCaption, AppTexts::LinkFromPrompt.arg(mission), entries, this);
    if (prompts().runModal(dialog) != QDialog::Accepted || dialog.chosen() < 0)
        return;
    const auto &[from, which] = links[dialog.chosen()];
    editLink(from, which, mission);
}

// The one place a link edit writes the script.
bool CampaignView::writeLinkEdit(const QString &path, const QByteArray &onDisk, const QByteArray &bytes)
{
    return writeScript([this](const QString &text) { m_host.showNotice(text); }, m_host.gameFolder(), path, onDisk, bytes,
                       VersionCause::CampaignView)
        .written;
}

// Shows the reason as a question; on yes the mission is opened and, if that succeeds, the wizard
// runs on it.
void CampaignView::refuseLinkEdit(const QString &mission, const QString &reason)
{
    if (!prompts().ask(AppTexts::LinkRefused.arg(mission, reason)))
        return;
    if (m_host.openMission(mission, 0))
        m_host.runWizard();
}

void CampaignView::GraphViewLinkDragged(const QString &from, const QString &to, const QPoint &at)
{
    // Refused before the menu, so the user isn't asked to choose a link that cannot be made.
    if (to == from)
        return refuseLinkEdit(from, AppTexts::LinkToItself);
    QMenu menu(this);
    for (const auto &[text, which] : linkChoices(from))
        menu.addAction(text)->setData(which);
    // exec returns null when the menu is dismissed, and nothing is edited then.
    if (QAction *chosen = menu.exec(at))
        editLink(from, chosen->data().toInt(), to);
}

void CampaignView::GraphViewArrowMenuRequested(int arrow, const QPoint &at)
{
    // Both values are copied before the menu opens: events run while it is up, and a finished
    // check may replace the graph. An index out of range gives a default arrow instead of a
    // failure.
    const MissionGraph::Arrow link = GraphView->graph().arrows.value(arrow);
    const QString from = GraphView->graph().nodes.value(link.from).name;
    QMenu menu(this);
    QAction *remove = menu.addAction(AppTexts::RemoveLink);
    if (menu.exec(at) == remove)
        editLink(from, link.which, QString());
}

// Builds the menu without showing it. It deletes itself on closing, so a caller that never shows
// it has to delete it; otherwise it lives as long as the view.
QMenu *CampaignView::nodeMenu(const QString &mission)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(AppTexts::OpenMission), &QAction::triggered, this,
            [this, mission] { GraphViewMissionActivated(mission); });
    QAction *link = menu->addAction(AppTexts::LinkTo);
    connect(link, &QAction::triggered, this, [this, mission] { GraphView->startLinking(mission); });
    const MissionGraph &graph = GraphView->graph();
    bool separated = false;
    for (const MissionGraph::Arrow &arrow : graph.arrows) {
        if (graph.nodes[arrow.from].name != mission)
            continue;
        // True only for the first outgoing arrow, so a mission without links gets no separator.
        if (!std::exchange(separated, true))
            menu->addSeparator();
        const QString to = graph.nodes[arrow.to].name;
        QAction *remove = menu->addAction(AppTexts::RemoveLinkTo.arg(nextMissionField(arrow.which), MissionGraphScene::shownName(to)));
        // The number is captured by value, because the action runs long after the loop's reference
        // to the arrow has ended.
        connect(remove, &QAction::triggered, this, [this, mission, which = arrow.which] { editLink(mission, which, QString()); });
    }
    // Links are made and taken back in a graph the check has drawn, not one being redrawn.
    for (QAction *action : menu->actions()) {
        // The first action, which opens the mission, stays usable during a check. This depends on
        // its being added first.
        if (action != menu->actions().first())
            action->setEnabled(!m_checking);
    }
    return menu;
}

void CampaignView::GraphViewNodeMenuRequested(const QString &mission, const QPoint &at)
{
    nodeMenu(mission)->popup(at);
}

void CampaignView::GraphViewLinkingChanged(const QString &from)
{
    HintLabel->setText(from.isEmpty() ? AppTexts::GraphHint : AppTexts::LinkingHint.arg(MissionGraphScene::shownName(from)));
}

void CampaignView::exportPng(const QString &path)
{
    writeFileBytes(path, GraphView->graphScene()->png());
}

void CampaignView::exportSvg(const QString &path)
{
    writeFileBytes(path, GraphView->graphScene()->svg(m_campaign));
}

// Returns an empty string when the dialog is cancelled, which both export actions take as "do
// nothing".
QString CampaignView::askExportPath(const QString &caption, const QString &filter, const QString &suffix)
{
    // Pictures go where the user keeps them, not into the game folder: at first the pictures
    // folder, afterwards the folder of the last export.
    QString folder = m_exportFolder;
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        // The pictures folder may be unknown to the system or not exist, so the home folder stands
        // in.
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            folder = QDir::homePath();
    }
    const QString name = QDir(m_host.campaignFolder()).dirName() + QLatin1Char('.') + suffix;
    QFileDialog dialog(this, caption, folder + QLatin1Char('/') + name, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    if (prompts().runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString path = dialog.selectedFiles().first();
    // Remembered as soon as a path is chosen, even if writing the picture then fails.
    m_exportFolder = QFileInfo(path).absolutePath();
    return path;
}

void CampaignView::ActionExportPngTriggered()
{
    const QString path = askExportPath(AppTexts::ExportPngCaption, AppTexts::PngFilter, QStringLiteral("png"));
    if (path.isEmpty())
        return;
    // exportPng lets a FileError through. It is caught here because an exception must not leave a
    // slot and pass through Qt's event handling.
    try {
        exportPng(path);
    } catch (const FileError &error) {
        prompts().showError(error.message());
    }
}

void CampaignView::ActionExportSvgTriggered()
{
    const QString path = askExportPath(AppTexts::ExportSvgCaption, AppTexts::SvgFilter, QStringLiteral("svg"));
    if (path.isEmpty())
        return;
    try {
        exportSvg(path);
    } catch (const FileError &error) {
        prompts().showError(error.message());
    }
}

// Keeps one view per host window, which owns it as its parent. A view already open is raised and
// checked again with a new layout, and its undo list is kept.
CampaignView &showCampaignCheck(MissionHost &host)
{
    auto *view = host.hostWindow().findChild<CampaignView *>();
    if (!view)
        view = new CampaignView(host);
    view->show();
    view->raise();
    view->activateWindow();
    view->check();
    return *view;
}
