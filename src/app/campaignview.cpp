#include "app/campaignview.h"

#include "app/apptexts.h"
#include "app/mainwindow.h"
#include "app/missiondialogs.h"
#include "app/versionkeeping.h"
#include "campaigns/linkedit.h"
#include "common/fileerror.h"
#include "common/gamepaths.h"
#include "common/inerttext.h"
#include "common/folders.h"
#include "common/missionfiles.h"
#include "common/prompts.h"
#include "common/textencoding.h"
#include "common/textfile.h"
#include "editor/codeeditor.h"
#include "editor/editorfixes.h"
#include "wizard/scriptdiffdialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QStandardPaths>
#include <QtConcurrent>

namespace {

constexpr int kMissionRole = Qt::UserRole;
constexpr int kLineRole = Qt::UserRole + 1;
constexpr int kFindingRole = Qt::UserRole + 2; // the finding's index in the report
// Each entry costs the window's thread time, and one script can give tens of thousands of findings.
constexpr int kMaxListedPerMission = 100;

} // namespace

CampaignView::CampaignView(TForm1 &form)
    : QMainWindow(&form, Qt::Window), m_form(form)
{
    setupUi(this);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setSizes({700, 300});
    // Every entry is one line.
    FindingsList->setUniformItemSizes(true);
    connect(&m_watcher, &QFutureWatcherBase::finished, this, [this] {
        const Checked &checked = m_watcher.result();
        m_report = checked.report;
        m_scripts = checked.scripts;
        m_edited = checked.edited;
        m_editedText = checked.editedText;
        showReport(checked.graph, checked.layout);
    });
    connect(ActionRecheck, &QAction::triggered, this, &CampaignView::check);
    connect(ActionStop, &QAction::triggered, this, [this] {
        if (m_stop)
            m_stop->store(true);
    });
    connect(ActionFit, &QAction::triggered, GraphView, &MissionGraphView::zoomToFit);
    connect(ActionZoomIn, &QAction::triggered, this, [this] { GraphView->zoomBy(1.25); });
    connect(ActionZoomOut, &QAction::triggered, this, [this] { GraphView->zoomBy(0.8); });
    connect(ActionExportPng, &QAction::triggered, this, &CampaignView::ActionExportPngTriggered);
    connect(ActionExportSvg, &QAction::triggered, this, &CampaignView::ActionExportSvgTriggered);
    connect(GraphView, &MissionGraphView::missionActivated, this, &CampaignView::GraphViewMissionActivated);
    connect(GraphView, &MissionGraphView::linkDragged, this, &CampaignView::GraphViewLinkDragged);
    connect(GraphView, &MissionGraphView::arrowMenuRequested, this, &CampaignView::GraphViewArrowMenuRequested);
    connect(FindingsList, &QListWidget::itemDoubleClicked, this, &CampaignView::FindingsListDoubleClick);
    FindingsList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FindingsList, &QWidget::customContextMenuRequested, this, &CampaignView::FindingsListContextMenu);
    connect(FindingsList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item)
            GraphView->showMission(item->data(kMissionRole).toString());
    });
}

CampaignView::~CampaignView()
{
    giveUpCheck();
}

void CampaignView::giveUpCheck()
{
    if (m_cancel)
        m_cancel->store(true);
    if (m_stop)
        m_stop->store(true);
}

void CampaignView::check()
{
    giveUpCheck();
    m_briefingRoom = m_form.CampaignDir + GamePaths::BriefingRoom;
    m_briefingRoom.chop(1);
    setWindowTitle(AppTexts::CampaignViewCaption.arg(QDir(m_form.CampaignDir).dirName()));
    StatusBar1->showMessage(AppTexts::Checking);
    ActionRecheck->setEnabled(false);
    m_checking = true;

    QString edited;
    const QString prefix = m_briefingRoom + QLatin1Char('/');
    if (m_form.MissionDir.startsWith(prefix))
        edited = m_form.MissionDir.mid(prefix.size()).chopped(1);
    const QByteArray text = edited.isEmpty() ? QByteArray() : m_form.SynEdit1->checkBytes();
    m_stop = std::make_shared<std::atomic_bool>(false);
    m_cancel = std::make_shared<std::atomic_bool>(false);
    ActionStop->setEnabled(true);
    m_watcher.setFuture(QtConcurrent::run([folder = m_briefingRoom, edited, text, stop = m_stop, cancel = m_cancel,
                                           deadline = m_layoutDeadlineMs] {
        Checked checked;
        checked.edited = edited;
        checked.editedText = text;
        checked.report = checkCampaign(folder, edited, text, &checked.scripts, cancel.get());
        if (cancel->load())
            return checked;
        // The mission open in the editor was checked from its text: its file is read here.
        if (!edited.isEmpty()) {
            QFile file(folder + QLatin1Char('/') + edited + QLatin1Char('/') + GamePaths::MissionFile);
            if (file.open(QIODevice::ReadOnly))
                checked.scripts.insert(edited, file.readAll());
        }
        checked.graph = missionGraph(checked.report);
        MissionGraphView::sizeNodes(checked.graph);
        checked.layout = layOutMissionGraph(checked.graph, deadline, stop.get());
        return checked;
    }));
}

void CampaignView::showReport(const MissionGraph &graph, LayoutOutcome layout)
{
    ActionStop->setEnabled(false);
    ++m_reportGeneration;
    GraphView->drawGraph(graph, m_form.SelectedMission());
    FindingsList->clear();
    qsizetype next = 0;
    // The campaign's own findings come first and lead to no mission.
    for (; next < m_report.findings.size() && m_report.findings[next].mission.isEmpty(); ++next)
        new QListWidgetItem(m_report.findings[next].text, FindingsList);
    for (const CampaignMission &mission : std::as_const(m_report.missions)) {
        int listed = 0;
        int left = 0;
        for (; next < m_report.findings.size() && m_report.findings[next].mission == mission.name; ++next) {
            if (listed == kMaxListedPerMission) {
                ++left;
                continue;
            }
            ++listed;
            const CampaignFinding &finding = m_report.findings[next];
            const QString text = inertLine(finding.text, Tabs::Kept);
            auto *item = new QListWidgetItem(AppTexts::FindingEntry.arg(finding.mission, text), FindingsList);
            item->setData(kMissionRole, finding.mission);
            item->setData(kLineRole, finding.line);
            item->setData(kFindingRole, int(next));
        }
        if (left > 0) {
            auto *item = new QListWidgetItem(AppTexts::MoreFindingsEntry.arg(mission.name).arg(left), FindingsList);
            item->setData(kMissionRole, mission.name);
            item->setData(kLineRole, 0);
        }
        if (mission.output.isEmpty())
            continue;
        const QString printed = decodeText(mission.output, decideEncoding(mission.output)).trimmed();
        const QString firstLine = inertLine(printed.section(QLatin1Char('\n'), 0, 0).left(200), Tabs::Kept);
        auto *item = new QListWidgetItem(AppTexts::OutputEntry.arg(mission.name, firstLine), FindingsList);
        item->setToolTip(plainToolTip(printed));
        item->setData(kMissionRole, mission.name);
        item->setData(kLineRole, 0);
    }
    if (m_report.findings.isEmpty())
        FindingsList->addItem(AppTexts::NoFindings);
    if (!m_report.checkerError.isEmpty())
        prompts().showError(m_report.checkerError);
    const QString summary =
        AppTexts::CheckSummary.arg(m_report.missions.size()).arg(m_report.links.size()).arg(m_report.findings.size());
    const QString first = m_report.first >= 0 ? m_report.missions[m_report.first].name : QString();
    switch (layout) {
    case LayoutOutcome::Graphviz:
        StatusBar1->showMessage(summary);
        break;
    case LayoutOutcome::Stopped:
        StatusBar1->showMessage(AppTexts::LayoutStopped.arg(summary, first));
        break;
    case LayoutOutcome::TimedOut:
        StatusBar1->showMessage(AppTexts::LayoutTimedOut.arg(summary).arg(m_layoutDeadlineMs / 1000.0).arg(first));
        break;
    case LayoutOutcome::Failed:
        StatusBar1->showMessage(AppTexts::LayoutFailed.arg(summary, first));
        break;
    }
    ActionRecheck->setEnabled(true);
    m_checking = false;
    emit checked();
}

void CampaignView::openMission(const QString &name, int line)
{
    const QList<QListWidgetItem *> entries = m_form.ListBox1->findItems(name, Qt::MatchFixedString);
    if (entries.isEmpty())
        return;
    const QString entry = entries.first()->text();
    const QString folder = m_form.CampaignDir + GamePaths::BriefingRoom + entry + QLatin1Char('/');
    // The mission in the editor is not loaded again: that would drop its edits.
    if (m_form.MissionDir != folder) {
        m_form.SelectMission(m_form.ListBox1->row(entries.first()));
        m_form.ListBox1Click();
        if (m_form.MissionDir != folder)
            return;
    }
    if (line > 0) {
        m_form.SynEdit1->setCursorPosition(line - 1, 0);
        m_form.SynEdit1->ensureLineVisible(line - 1);
    }
    m_form.raise();
    m_form.activateWindow();
    m_form.SynEdit1->setFocus();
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

QList<std::pair<QString, int>> CampaignView::linkChoices(const QString &from) const
{
    for (const CampaignMission &mission : m_report.missions) {
        if (mission.name == from && mission.fields.value(QStringLiteral("MissionBox")).toBool())
            return {{AppTexts::LinkButtonA, 1}, {AppTexts::LinkButtonB, 2}, {AppTexts::LinkSpecial, 3}};
    }
    return {{AppTexts::LinkGood, 1}, {AppTexts::LinkBad, 2}};
}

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
    const int target = to.isEmpty() ? -1 : MissionNumberOfFolder(to);
    if (mission->number < 0)
        return refuseLinkEdit(from, AppTexts::LinkNoNumber.arg(from));
    if (!to.isEmpty() && target < 0)
        return refuseLinkEdit(from, AppTexts::LinkNoNumber.arg(to));
    if (to == from)
        return refuseLinkEdit(from, AppTexts::LinkToItself);
    if (to.isEmpty() && choiceWindow && which != 3)
        return refuseLinkEdit(from, AppTexts::LinkChoiceButton);
    const QString folder = m_briefingRoom + QLatin1Char('/') + from + QLatin1Char('/');
    if (m_form.MissionDir == folder && m_form.SynEdit1->modifiedFlag())
        return refuseLinkEdit(from, AppTexts::LinkUnsaved);
    const QString path = folder + GamePaths::MissionFile;
    try {
        const QByteArray onDisk = readFileBytes(path);
        if (!m_scripts.contains(from) || m_scripts.value(from) != onDisk)
            return refuseLinkEdit(from, AppTexts::LinkChangedOutside);
        const LinkEdit edit = editLinkLine(onDisk, which, target, choiceWindow);
        if (!edit.refusal.isEmpty())
            return refuseLinkEdit(from, edit.refusal);
        ScriptDiffDialog diff(AppTexts::LinkQuestion.arg(from), onDisk, edit.bytes, this);
        if (prompts().runModal(diff) != QDialog::Accepted)
            return;
        if (!writeLinkEdit(path, onDisk, edit.bytes))
            return refuseLinkEdit(from, AppTexts::LinkChangedOutside);
    } catch (const FileError &error) {
        prompts().showError(error.message());
        return;
    }
    // The editor holds the old text of the mission unedited: it shows the new one.
    if (m_form.MissionDir == folder) {
        const QList<QListWidgetItem *> entries = m_form.ListBox1->findItems(from, Qt::MatchFixedString);
        if (!entries.isEmpty()) {
            m_form.SelectMission(m_form.ListBox1->row(entries.first()));
            m_form.ListBox1Click();
        }
    }
    check();
}

void CampaignView::FindingsListContextMenu(const QPoint &at)
{
    const QListWidgetItem *item = FindingsList->itemAt(at);
    const QVariant index = item ? item->data(kFindingRole) : QVariant();
    if (!index.isValid() || index.toInt() >= m_report.findings.size())
        return;
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const quint64 generation = m_reportGeneration;
    menu->addActions(fixActions(m_report.findings[index.toInt()].fixes, menu,
                                [this, generation, finding = index.toInt()](const FindingFix &fix) {
                                    if (generation == m_reportGeneration)
                                        makeFix(finding, fix);
                                }));
    if (menu->actions().isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(FindingsList->viewport()->mapToGlobal(at));
}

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
        // The main window adds it to its open campaign, which must still be this one.
        if (m_form.CampaignDir + GamePaths::BriefingRoom != m_briefingRoom + QLatin1Char('/'))
            return check();
        m_form.AddMission(fix.number);
        if (folderExists(m_briefingRoom + QLatin1Char('/') + MissionFolderName(fix.number)))
            check();
        return;
    case FindingFix::Kind::ChangeLink:
        return chooseLinkTarget(finding.mission, fix.which);
    case FindingFix::Kind::LinkFrom:
        return chooseLinkSource(finding.mission);
    case FindingFix::Kind::OpenWizard:
        openMission(finding.mission, 0);
        if (m_form.SelectedMission() == finding.mission) {
            m_form.ToolButton5Click();
            check();
        }
        return;
    }
}

void CampaignView::makeEditFix(const CampaignFinding &finding, const FindingFix &fix)
{
    const QString folder = m_briefingRoom + QLatin1Char('/') + finding.mission + QLatin1Char('/');
    // The check read the editor's text of the mission it holds: the fix goes there, unsaved.
    if (finding.mission == m_edited && m_form.MissionDir == folder) {
        if (!applyFixInEditor(*m_form.SynEdit1, m_editedText, fix)) {
            prompts().inform(AppTexts::FixOutdated.arg(finding.mission));
        } else {
            openMission(finding.mission, finding.line);
        }
        return check();
    }
    const QString path = folder + GamePaths::MissionFile;
    try {
        const QByteArray onDisk = readFileBytes(path);
        const auto read = m_scripts.constFind(finding.mission);
        const std::optional<QByteArray> after =
            read != m_scripts.cend() && *read == onDisk ? applyFix(onDisk, fix) : std::nullopt;
        if (!after) {
            prompts().inform(AppTexts::FixOutdated.arg(finding.mission));
            return check();
        }
        ScriptDiffDialog diff(AppTexts::FixQuestion.arg(finding.mission), onDisk, *after, this);
        if (prompts().runModal(diff) != QDialog::Accepted)
            return;
        if (!writeScript(m_form.statusBar(), m_form.gameFolder(), path, onDisk, *after, VersionCause::Fix).written)
            prompts().inform(AppTexts::FixOutdated.arg(finding.mission));
    } catch (const FileError &error) {
        prompts().showError(error.message());
        return;
    }
    check();
}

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
    QStringList entries;
    QList<std::pair<QString, int>> links;
    for (const CampaignMission &each : std::as_const(m_report.missions)) {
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
    return writeScript(m_form.statusBar(), m_form.gameFolder(), path, onDisk, bytes, VersionCause::CampaignView).written;
}

void CampaignView::refuseLinkEdit(const QString &mission, const QString &reason)
{
    if (!prompts().ask(AppTexts::LinkRefused.arg(mission, reason)))
        return;
    openMission(mission, 0);
    if (m_form.SelectedMission() == mission)
        m_form.ToolButton5Click();
}

void CampaignView::GraphViewLinkDragged(const QString &from, const QString &to, const QPoint &at)
{
    if (to == from)
        return refuseLinkEdit(from, AppTexts::LinkToItself);
    QMenu menu(this);
    for (const auto &[text, which] : linkChoices(from))
        menu.addAction(text)->setData(which);
    if (QAction *chosen = menu.exec(at))
        editLink(from, chosen->data().toInt(), to);
}

void CampaignView::GraphViewArrowMenuRequested(int arrow, const QPoint &at)
{
    const MissionGraph::Arrow link = GraphView->graph().arrows.value(arrow);
    const QString from = GraphView->graph().nodes.value(link.from).name;
    QMenu menu(this);
    QAction *remove = menu.addAction(AppTexts::RemoveLink);
    if (menu.exec(at) == remove)
        editLink(from, link.which, QString());
}

void CampaignView::exportPng(const QString &path)
{
    writeFileBytes(path, GraphView->png());
}

void CampaignView::exportSvg(const QString &path)
{
    writeFileBytes(path, GraphView->svg());
}

QString CampaignView::askExportPath(const QString &caption, const QString &filter, const QString &suffix)
{
    // Pictures go where the user keeps them, not into the game folder: at first the pictures
    // folder, afterwards the folder of the last export.
    QString folder = m_exportFolder;
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            folder = QDir::homePath();
    }
    const QString name = QDir(m_form.CampaignDir).dirName() + QLatin1Char('.') + suffix;
    QFileDialog dialog(this, caption, folder + QLatin1Char('/') + name, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    if (prompts().runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString path = dialog.selectedFiles().first();
    m_exportFolder = QFileInfo(path).absolutePath();
    return path;
}

void CampaignView::ActionExportPngTriggered()
{
    const QString path = askExportPath(AppTexts::ExportPngCaption, AppTexts::PngFilter, QStringLiteral("png"));
    if (path.isEmpty())
        return;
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

CampaignView &ShowCampaignCheck(TForm1 &form)
{
    auto *view = form.findChild<CampaignView *>();
    if (!view)
        view = new CampaignView(form);
    view->show();
    view->raise();
    view->activateWindow();
    view->check();
    return *view;
}
