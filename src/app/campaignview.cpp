#include "app/campaignview.h"

#include "app/apptexts.h"
#include "app/missionhost.h"
#include "campaigns/linkedit.h"
#include "common/fileerror.h"
#include "common/gamepaths.h"
#include "common/inerttext.h"
#include "common/missionfiles.h"
#include "common/prompts.h"
#include "common/textencoding.h"
#include "common/textfile.h"
#include "editor/codeeditor.h"
#include "editor/scriptdocument.h"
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
// Each entry costs the window's thread time, and one script can give tens of thousands of findings.
constexpr int kMaxListedPerMission = 100;

} // namespace

CampaignView::CampaignView(MissionHost &host)
    : QMainWindow(&host.hostWindow(), Qt::Window), m_host(host)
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
    m_briefingRoom = m_host.campaignFolder() + GamePaths::BriefingRoom;
    m_briefingRoom.chop(1);
    setWindowTitle(AppTexts::CampaignViewCaption.arg(QDir(m_host.campaignFolder()).dirName()));
    StatusBar1->showMessage(AppTexts::Checking);
    ActionRecheck->setEnabled(false);
    m_checking = true;

    const QString edited = m_host.editedMission();
    const QByteArray text = edited.isEmpty() ? QByteArray() : m_host.missionDocument().editor().checkBytes();
    m_stop = std::make_shared<std::atomic_bool>(false);
    m_cancel = std::make_shared<std::atomic_bool>(false);
    ActionStop->setEnabled(true);
    m_watcher.setFuture(QtConcurrent::run([folder = m_briefingRoom, edited, text, stop = m_stop, cancel = m_cancel,
                                           deadline = m_layoutDeadlineMs] {
        Checked checked;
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
    GraphView->drawGraph(graph, m_host.SelectedMission());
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
    const QString path = m_briefingRoom + QLatin1Char('/') + from + QLatin1Char('/') + GamePaths::MissionFile;
    const bool edited = m_host.missionDocument().path() == path;
    if (edited && m_host.missionDocument().isModified())
        return refuseLinkEdit(from, AppTexts::LinkUnsaved);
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
    if (edited)
        m_host.missionDocument().followChangeOnDisk();
    check();
}

// The one place a link edit writes the script.
bool CampaignView::writeLinkEdit(const QString &path, const QByteArray &onDisk, const QByteArray &bytes)
{
    return writeScript([this](const QString &text) { m_host.showNotice(text); }, m_host.gameFolder(), path, onDisk, bytes,
                       VersionCause::CampaignView)
        .written;
}

void CampaignView::refuseLinkEdit(const QString &mission, const QString &reason)
{
    if (!prompts().ask(AppTexts::LinkRefused.arg(mission, reason)))
        return;
    if (m_host.openMission(mission, 0))
        m_host.runWizard();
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
    const QString name = QDir(m_host.campaignFolder()).dirName() + QLatin1Char('.') + suffix;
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

CampaignView &ShowCampaignCheck(MissionHost &host)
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
