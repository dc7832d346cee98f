#include "app/campaignsearchpanel.h"

#include "app/apptexts.h"
#include "app/missionhost.h"
#include "common/gamepaths.h"
#include "editor/codeeditor.h"
#include "editor/editortexts.h"
#include "editor/scriptdocument.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

enum Column { MissionColumn, LineColumn, TextColumn, ColumnCount };
enum Role { MatchStartRole = Qt::UserRole, MatchLengthRole };

// Draws a result's line with its match marked as in the find bar. Tabs become spaces to the next
// stop of eight columns, as in the editor, so the mark is measured as the line is drawn. A row is
// painted each time the list scrolls past it, so no text layout is made for it.
class MatchDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QVariant start = index.data(MatchStartRole);
        if (!start.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const qsizetype from = start.toLongLong();
        const qsizetype to = from + index.data(MatchLengthRole).toLongLong();
        QString shown;
        qsizetype shownFrom = 0;
        qsizetype shownTo = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i == from)
                shownFrom = shown.size();
            if (i == to)
                shownTo = shown.size();
            if (i == text.size())
                break;
            if (text[i] == QLatin1Char('\t'))
                shown += QString(8 - shown.size() % 8, QLatin1Char(' '));
            else
                shown += text[i];
        }
        const QRect rect = opt.widget->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        const QFontMetrics metrics(opt.font);
        const int left = metrics.horizontalAdvance(shown.left(shownFrom));
        const int right = metrics.horizontalAdvance(shown.left(shownTo));
        painter->save();
        painter->setClipRect(rect);
        painter->fillRect(QRect(rect.left() + left, rect.top(), right - left, rect.height()), QColor(0xff, 0xc4, 0x6b));
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(rect, Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignVCenter, shown);
        painter->restore();
    }
};

} // namespace

// The listed hits as the list's rows: a row's texts are made when the list shows it, so listing
// ten thousand hits costs no more than holding them.
class SearchResultsModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    QString campaignDir; // of the search in hand, for the paths it shows

    const SearchHit &hit(int row) const { return m_hits[row]; }

    void clear()
    {
        beginResetModel();
        m_hits.clear();
        endResetModel();
    }

    void append(const QList<SearchHit> &hits)
    {
        if (hits.isEmpty())
            return;
        beginInsertRows(QModelIndex(), int(m_hits.size()), int(m_hits.size() + hits.size() - 1));
        m_hits += hits;
        endInsertRows();
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_hits.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : ColumnCount; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        const QString names[] = {AppTexts::ResultMission, AppTexts::ResultLine, AppTexts::ResultText};
        return section >= 0 && section < ColumnCount ? names[section] : QVariant();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_hits.size())
            return {};
        const SearchHit &hit = m_hits[index.row()];
        switch (index.column()) {
        case MissionColumn:
            return role == Qt::DisplayRole ? QVariant(hit.mission.isEmpty() ? GamePaths::MissionsFile : hit.mission) : QVariant();
        case LineColumn:
            if (hit.isError())
                return {};
            if (role == Qt::DisplayRole)
                return QString::number(hit.line + 1);
            if (role == Qt::TextAlignmentRole)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        default:
            break;
        }
        if (hit.isError()) {
            if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
                const QString where = QDir::toNativeSeparators(QDir(campaignDir).relativeFilePath(hit.path));
                return AppTexts::UnreadScript.arg(where, hit.error);
            }
            if (role == Qt::ForegroundRole)
                return QColor(192, 0, 0);
            return {};
        }
        switch (role) {
        case Qt::DisplayRole:
            return hit.lineText;
        case MatchStartRole:
            return qlonglong(hit.matchStart);
        case MatchLengthRole:
            return qlonglong(hit.matchLength);
        default:
            return {};
        }
    }

private:
    QList<SearchHit> m_hits;
};

CampaignSearchPanel::CampaignSearchPanel(MissionHost &host, QWidget *parent)
    : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("CampaignSearch"));
    // The editor keeps the room the results do not need.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(2);

    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(2);
    auto *label = new QLabel(AppTexts::CampaignSearchLabel, this);
    SearchText = new QLineEdit(this);
    SearchText->setObjectName(QStringLiteral("SearchText"));
    SearchText->setClearButtonEnabled(true);
    // Room for a line of code, such as a search for a field with its value.
    SearchText->setMinimumWidth(SearchText->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
    label->setBuddy(SearchText);
    searchRow->addWidget(label);
    searchRow->addWidget(SearchText, 1);
    m_options = addSearchOptionButtons(this, searchRow);
    MatchCase = m_options.matchCase;
    WholeWord = m_options.wholeWord;
    RegularExpression = m_options.regularExpression;
    StartButton = new QPushButton(AppTexts::StartSearch, this);
    StartButton->setObjectName(QStringLiteral("StartButton"));
    StopButton = new QPushButton(AppTexts::StopSearch, this);
    StopButton->setObjectName(QStringLiteral("StopButton"));
    StopButton->setEnabled(false);
    for (QPushButton *b : {StartButton, StopButton})
        b->setAutoDefault(false);
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setMaximumWidth(120);
    Progress->setTextVisible(false);
    // Shown only while a search runs, so the field keeps its room the rest of the time.
    Progress->hide();
    Status = new QLabel(this);
    Status->setObjectName(QStringLiteral("Status"));
    CloseBar = new QToolButton(this);
    CloseBar->setObjectName(QStringLiteral("CloseBar"));
    CloseBar->setText(QStringLiteral("✕"));
    CloseBar->setToolTip(EditorTexts::CloseBarHint);
    CloseBar->setAutoRaise(true);
    for (QWidget *w : std::initializer_list<QWidget *>{StartButton, StopButton, CloseBar})
        searchRow->addWidget(w);
    rows->addLayout(searchRow);
    // The progress and the counts get a line of their own, so a long count never squeezes the field.
    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(6);
    statusRow->addWidget(Progress);
    statusRow->addWidget(Status, 1);
    rows->addLayout(statusRow);

    Results = new QTreeView(this);
    Results->setObjectName(QStringLiteral("Results"));
    m_results = new SearchResultsModel(this);
    Results->setModel(m_results);
    Results->setRootIsDecorated(false);
    Results->setUniformRowHeights(true);
    Results->setItemDelegateForColumn(TextColumn, new MatchDelegate(Results));
    Results->setFont(CodeEditor::editorFont(this));
    Results->header()->setStretchLastSection(true);
    Results->setColumnWidth(MissionColumn, 110);
    Results->setColumnWidth(LineColumn, 60);
    Results->setMinimumHeight(140);
    rows->addWidget(Results, 1);

    connect(SearchText, &QLineEdit::returnPressed, this, &CampaignSearchPanel::startSearch);
    connect(StartButton, &QPushButton::clicked, this, &CampaignSearchPanel::startSearch);
    connect(StopButton, &QPushButton::clicked, this, &CampaignSearchPanel::stopSearch);
    connect(CloseBar, &QToolButton::clicked, this, &CampaignSearchPanel::closePanel);
    connect(Results, &QAbstractItemView::activated, this, &CampaignSearchPanel::activateResult);
    connect(&m_watcher, &QFutureWatcherBase::resultsReadyAt, this, &CampaignSearchPanel::addResults);
    connect(&m_watcher, &QFutureWatcherBase::progressValueChanged, Progress, &QProgressBar::setValue);
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &CampaignSearchPanel::searchFinished);

    auto *open = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), &m_host.hostWindow());
    connect(open, &QShortcut::activated, this, &CampaignSearchPanel::openSearch);
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    close->setContext(Qt::WidgetWithChildrenShortcut);
    connect(close, &QShortcut::activated, this, &CampaignSearchPanel::closePanel);
    hide();
}

CampaignSearchPanel::~CampaignSearchPanel()
{
    // The worker reads no state of ours, but it must not outlive the program's objects.
    m_watcher.cancel();
    m_watcher.waitForFinished();
}

void CampaignSearchPanel::openSearch()
{
    if (m_host.campaignFolder().isEmpty())
        return;
    const CodeEditor &editor = m_host.missionDocument().editor();
    const QString selected = editor.hasSelectedText() ? editor.selectedText() : QString();
    // Only text the editor shows as it is (no line break, no undecodable byte) becomes the search text.
    if (!selected.isEmpty() && !selected.contains(QLatin1Char('\n')) && !selected.contains(QLatin1Char('\r'))
        && !selected.contains(QChar::ReplacementCharacter))
        SearchText->setText(selected);
    show();
    SearchText->setFocus();
    SearchText->selectAll();
}

bool CampaignSearchPanel::isSearching() const
{
    return m_searching;
}

void CampaignSearchPanel::startSearch()
{
    if (m_host.campaignFolder().isEmpty())
        return;
    m_watcher.cancel();
    m_watcher.waitForFinished();
    m_results->clear();
    m_found = 0;
    m_unlisted = 0;
    m_unread = 0;
    m_search = TextSearch(SearchText->text(), m_options.options());
    if (!m_search.error().isEmpty()) {
        Status->setText(EditorTexts::BadExpression.arg(m_search.error()));
        return;
    }
    if (m_search.isEmpty()) {
        Status->clear();
        return;
    }
    m_results->campaignDir = m_host.campaignFolder();
    const QList<CampaignFile> files = campaignSearchFiles(m_results->campaignDir, m_host.missions());
    Progress->setRange(0, int(files.size()));
    Progress->setValue(0);
    Progress->show();
    Status->setText(AppTexts::Searching);
    StartButton->setEnabled(false);
    StopButton->setEnabled(true);
    m_searching = true;
    // Past what the list shows, the matches are only counted.
    m_watcher.setFuture(startCampaignSearch(files, m_search, MaxResults));
}

void CampaignSearchPanel::stopSearch()
{
    m_watcher.cancel();
}

void CampaignSearchPanel::closePanel()
{
    stopSearch();
    hide();
    m_host.missionDocument().editor().setFocus();
}

void CampaignSearchPanel::addResults(int begin, int end)
{
    QList<SearchHit> hits;
    for (int i = begin; i < end; ++i) {
        const FileHits result = m_watcher.resultAt(i);
        m_unlisted += result.unlisted;
        for (const SearchHit &hit : result.hits) {
            if (hit.isError())
                ++m_unread;
            else
                ++m_found;
        }
        hits += result.hits;
    }
    m_results->append(hits);
}

void CampaignSearchPanel::searchFinished()
{
    m_searching = false;
    StartButton->setEnabled(true);
    StopButton->setEnabled(false);
    const QString unread = m_unread > 0 ? AppTexts::NotRead.arg(m_unread) : QString();
    const qsizetype found = m_found + m_unlisted;
    if (m_watcher.isCanceled())
        Status->setText(AppTexts::SearchStopped.arg(found) + unread);
    else if (m_unlisted > 0)
        Status->setText(AppTexts::SearchDone.arg(found) + unread + QStringLiteral(". ") + AppTexts::TooManyResults.arg(MaxResults));
    else
        Status->setText(AppTexts::SearchDone.arg(found) + unread);
    Progress->setValue(Progress->maximum());
    Progress->hide();
}

void CampaignSearchPanel::activateResult(const QModelIndex &index)
{
    if (!index.isValid() || index.model() != m_results)
        return;
    const SearchHit hit = m_results->hit(index.row());
    if (hit.isError() || hit.path.isEmpty())
        return;
    if (hit.mission.isEmpty()) {
        m_host.EditMissionsFile([this, &hit](CodeEditor &editor) { placeCaret(editor, hit); });
        return;
    }
    // The save before the change may have failed: the caret moves only in the mission asked for.
    if (m_host.openMission(hit.mission, 0))
        placeCaret(m_host.missionDocument().editor(), hit);
}

void CampaignSearchPanel::placeCaret(CodeEditor &editor, const SearchHit &hit) const
{
    // The file may have changed since the search: the match where it was, else the first one
    // from the start of its line, else the start of that line.
    const long lineStart = editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                                static_cast<unsigned long>(std::min(hit.line, editor.lines() - 1)));
    ByteRange target{lineStart, 0};
    const QByteArray bytes = editor.textBytes();
    const QList<ByteRange> matches = m_search.findAll(bytes);
    const ByteRange match = editorRangeOfFileRange(bytes, editor.encoding(), hit.match);
    if (matches.contains(match)) {
        target = match;
    } else {
        auto it = std::find_if(matches.cbegin(), matches.cend(), [lineStart](const ByteRange &m) { return m.start >= lineStart; });
        if (it != matches.cend())
            target = *it;
    }
    editor.ensureLineVisible(int(editor.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                                      static_cast<unsigned long>(target.start))));
    editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(target.start), long(target.end()));
}
