#pragma once

#include "editor/findbar.h"
#include "search/campaignsearch.h"

#include <QFutureWatcher>
#include <QWidget>

class MissionHost;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Find in the whole campaign (Ctrl+Shift+F): a search field and its results
// under the host's editor. The files are read on a worker thread, so a
// large campaign never holds the window up, and the search can be stopped.
class CampaignSearchPanel : public QWidget
{
    Q_OBJECT

public:
    CampaignSearchPanel(MissionHost &host, QWidget *parent = nullptr);
    ~CampaignSearchPanel() override;

    // The list stops growing here, so a search for a letter cannot flood it.
    static constexpr int MaxResults = 10000;

    QLineEdit *SearchText;
    QToolButton *MatchCase;
    QToolButton *WholeWord;
    QToolButton *RegularExpression;
    QPushButton *StartButton;
    QPushButton *StopButton;
    QProgressBar *Progress;
    QLabel *Status;
    QToolButton *CloseBar;
    QTreeWidget *Results;

    void openSearch();
    void startSearch();
    void stopSearch();
    void closePanel();
    // True from the start of a search until its last results are in the list.
    bool isSearching() const;
    // Selects the result's mission as a click on the list would (asking about
    // unsaved edits) or opens Missions.lua, and puts the caret on the match.
    void activateResult(QTreeWidgetItem *item);

private:
    void addResults(int begin, int end);
    void searchFinished();
    void placeCaret(CodeEditor &editor, const SearchHit &hit) const;

    MissionHost &m_host;
    SearchOptionButtons m_options;
    TextSearch m_search;
    QFutureWatcher<QList<SearchHit>> m_watcher;
    QList<SearchHit> m_hits;
    QString m_campaignDir; // of the search in hand, for the paths it shows
    int m_found = 0;       // matches listed
    int m_unread = 0;      // scripts listed as not read
    bool m_truncated = false;
    bool m_searching = false;
};
