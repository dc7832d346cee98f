#pragma once

#include "campaigns/campaigncheck.h"
#include "campaigns/missiongraph.h"
#include "ui_campaignview.h"

#include <QFutureWatcher>
#include <QHash>
#include <QMainWindow>

#include <atomic>
#include <memory>

class MissionHost;
class QMenu;

// The campaign view: the mission graph of the open campaign beside the
// findings of its check. A window of its own beside the main window; a
// double-click on a mission or a finding takes the main window there. It
// closes when the main window opens another campaign.
class CampaignView : public QMainWindow, public Ui::CampaignView
{
    Q_OBJECT

public:
    explicit CampaignView(MissionHost &host);
    // A check under way is given up: its worker ends soon and nothing waits for it.
    ~CampaignView() override;

    // Checks the host's open campaign and lays its graph out on a worker
    // thread, the mission in its editor as the editor holds it; checked()
    // follows. A check still under way is given up. Saves and asks nothing.
    void check();
    // True from check() until its result is shown.
    bool checking() const { return m_checking; }
    // How long Graphviz may take before the view lays the graph out itself.
    void setLayoutDeadline(int milliseconds) { m_layoutDeadlineMs = milliseconds; }
    const CampaignReport &report() const { return m_report; }

    // Selects the mission in the main window as a click on its list entry does
    // (with the question about unsaved edits) and puts the caret on the line (from 1).
    void openMission(const QString &name, int line);

    // What a drop of a drag from mission from can set in its script: the menu's
    // texts with 1, 2 or 3 (NextMission, NextMission2, NextMission3).
    QList<std::pair<QString, int>> linkChoices(const QString &from) const;
    // Sets the link which of mission from to mission to, or removes it when to is
    // empty: one line of its Mission.lua, shown in the diff window first, then the
    // campaign is checked again with its missions where they are. A refusal says
    // why and offers the wizard.
    void editLink(const QString &from, int which, const QString &to);
    // Takes back the last link edit not taken back yet: writes the script as it was before it
    // (keeping a version, as every replace does). Refused, with the reason, when the script
    // changed since or has unsaved edits in the editor.
    void undoLinkEdit();
    // The context menu of a mission's node: open it, link it to another, remove each of its links.
    QMenu *nodeMenu(const QString &mission);

    // Makes a fix of the report's finding (its index): an edit of a script open in the editor
    // goes into the editor's text; one of another script is shown as the difference first, then
    // written with a version kept. A script changed since the check is not fixed and the campaign
    // is checked again, as it is after every fix made.
    void makeFix(int finding, const FindingFix &fix);

    // Throw FileError when the file cannot be written; a failed write leaves no file changed.
    void exportPng(const QString &path);
    void exportSvg(const QString &path);

signals:
    void checked();

private:
    struct Checked
    {
        CampaignReport report;
        MissionGraph graph;
        bool laidOut = false;               // false: the missions keep where the graph shown has them
        LayoutOutcome layout = LayoutOutcome::Graphviz;
        QHash<QString, QByteArray> scripts; // each mission's Mission.lua as the check read it
        QString edited;                     // the mission checked from the editor's text
        QByteArray editedText;
    };

    // A link edit as it was written, to take it back.
    struct LinkUndo
    {
        QString mission;
        QString path;
        QByteArray before;
        QByteArray after;
    };

    void startCheck(bool layOut);
    void showReport(MissionGraph graph, bool laidOut);
    void fillFindings();
    void reloadInEditor(const QString &mission);
    void giveUpCheck();
    void FindingsListDoubleClick(QListWidgetItem *item);
    void FindingsListContextMenu(const QPoint &at);
    void makeEditFix(const CampaignFinding &finding, const FindingFix &fix);
    void chooseLinkTarget(const QString &mission, int which);
    void chooseLinkSource(const QString &mission);
    void GraphViewMissionActivated(const QString &name);
    void GraphViewLinkDragged(const QString &from, const QString &to, const QPoint &at);
    void GraphViewArrowMenuRequested(int arrow, const QPoint &at);
    void GraphViewNodeMenuRequested(const QString &mission, const QPoint &at);
    void GraphViewLinkingChanged(const QString &from);
    void updateUndo();
    void refuseLinkEdit(const QString &mission, const QString &reason);
    // False when the script no longer holds onDisk: nothing was written.
    bool writeLinkEdit(const QString &path, const QByteArray &onDisk, const QByteArray &bytes);
    void ActionExportPngTriggered();
    void ActionExportSvgTriggered();
    QString askExportPath(const QString &caption, const QString &filter, const QString &suffix);

    MissionHost &m_host;
    QString m_briefingRoom;
    QString m_campaign; // the campaign's folder name
    QString m_exportFolder; // where the last picture was saved, for the next one
    QFutureWatcher<Checked> m_watcher;
    // Set by "Zatrzymaj"; shared with the worker, which may outlive a closed window's request.
    std::shared_ptr<std::atomic_bool> m_stop;
    // Set when the check's result is no longer wanted (a new check, the window gone).
    std::shared_ptr<std::atomic_bool> m_cancel;
    int m_layoutDeadlineMs = DefaultLayoutDeadlineMs;
    LayoutOutcome m_layout = LayoutOutcome::Graphviz; // of the graph shown
    CampaignReport m_report;
    QHash<QString, QByteArray> m_scripts;
    QString m_edited;
    QByteArray m_editedText;
    quint64 m_reportGeneration = 0; // counts the reports shown: a fix offered for an older one is not made
    QList<LinkUndo> m_undo;
    bool m_checking = false;
};

// Opens (or brings up) the campaign view of the host and starts a check.
CampaignView &showCampaignCheck(MissionHost &host);
