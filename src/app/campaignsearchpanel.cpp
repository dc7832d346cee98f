/*
 * Searches the scripts of the open campaign in the background and lists the matches, from which
 * the user jumps to the place in the editor. A search builds m_search, hands the campaign's files
 * to a worker and watches its future through m_watcher; the batches come back as rows of the list,
 * and the end of the future, whether reached or cancelled, sets the buttons and the status line.
 * The rows carry an index into m_hits, so the two are filled and emptied together. m_search has to
 * stay the one that made the list, because activating a row runs it again over the editor's text
 * to find the match.
 */
#include "app/campaignsearchpanel.h"

#include "app/apptexts.h"
#include "app/missionhost.h"
#include "common/gamepaths.h"
#include "editor/codeeditor.h"
#include "editor/editortexts.h"
#include "editor/scriptdocument.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The order is that of the header labels set in the constructor.
enum Column { MissionColumn, LineColumn, TextColumn };
// HitRole sits on the mission column and holds the row's index in m_hits. The two match roles sit
// on the text column, and a row for an unread file has neither.
enum Role { HitRole = Qt::UserRole, MatchStartRole, MatchLengthRole };

// Draws a result's line with its match marked as in the find bar.
class MatchDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints in two passes: the style draws the row's background and selection without the text,
    // then a small rich text document draws the line over it, with the match on a coloured ground.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Rows without a match, such as those of unread files, keep the ordinary painting and so
        // their red foreground.
        const QVariant start = index.data(MatchStartRole);
        if (!start.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // Left in place, the text would be drawn twice, once by the style and once by the
        // document.
        opt.text.clear();
        opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const qsizetype from = start.toLongLong();
        const qsizetype length = index.data(MatchLengthRole).toLongLong();
        QTextDocument document;
        document.setDefaultFont(opt.font);
        document.setDocumentMargin(0);
        // The line is cut first and its three pieces escaped afterwards, because the match's
        // offsets count characters of the plain line. In "a<b" with a match at 2 of length 1, the
        // pieces are "a<", "b" and nothing; escaped first, the line would be "a&lt;b" and offset 2
        // would fall inside the entity.
        const QString html = text.left(from).toHtmlEscaped()
            + QStringLiteral("<span style=\"background-color:#ffc46b;\">") + text.mid(from, length).toHtmlEscaped()
            + QStringLiteral("</span>") + text.mid(from + length).toHtmlEscaped();
        // The pre element keeps the indentation and runs of spaces, which HTML would otherwise
        // fold into one.
        document.setHtml(QStringLiteral("<pre style=\"margin:0\">%1</pre>").arg(html));
        QAbstractTextDocumentLayout::PaintContext context;
        // The document knows nothing of the row's state, so the colour for selected text has to be
        // handed to it.
        context.palette.setColor(QPalette::Text, opt.palette.color(opt.state & QStyle::State_Selected
                                                                       ? QPalette::HighlightedText
                                                                       : QPalette::Text));
        const QRect rect = opt.widget->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        painter->save();
        // Centres the line in the row: a document 16 high in a row of 20 starts 2 lower. The clip
        // that follows is in the moved coordinates and keeps a long line inside its column.
        painter->translate(rect.left(), rect.top() + (rect.height() - document.size().height()) / 2);
        painter->setClipRect(QRect(0, 0, rect.width(), rect.height()));
        document.documentLayout()->draw(painter, context);
        painter->restore();
    }
};

} // namespace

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
    // In a dialog an auto-default button would also answer Enter, which the search field already
    // handles itself.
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

    Results = new QTreeWidget(this);
    Results->setObjectName(QStringLiteral("Results"));
    Results->setHeaderLabels({AppTexts::ResultMission, AppTexts::ResultLine, AppTexts::ResultText});
    Results->setRootIsDecorated(false);
    // The tree measures one row and uses its height for the rest, which keeps a long list quick
    // but needs rows of a single line.
    Results->setUniformRowHeights(true);
    // The view does not take ownership of a delegate; the parent given here deletes it.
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
    connect(Results, &QTreeWidget::itemActivated, this, &CampaignSearchPanel::activateResult);
    connect(&m_watcher, &QFutureWatcherBase::resultsReadyAt, this, &CampaignSearchPanel::addResults);
    connect(&m_watcher, &QFutureWatcherBase::progressValueChanged, Progress, &QProgressBar::setValue);
    // Also emitted after a cancel, so the buttons are set back in one place however the search
    // ends.
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &CampaignSearchPanel::searchFinished);

    // Belongs to the host window and not to the panel, since a shortcut of a hidden widget does
    // not fire and this one has to show the panel.
    auto *open = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), &m_host.hostWindow());
    connect(open, &QShortcut::activated, this, &CampaignSearchPanel::openSearch);
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape closes the panel while the focus is inside it; elsewhere in the window the key keeps
    // its own meaning.
    close->setContext(Qt::WidgetWithChildrenShortcut);
    connect(close, &QShortcut::activated, this, &CampaignSearchPanel::closePanel);
    hide();
}

CampaignSearchPanel::~CampaignSearchPanel()
{
    // The worker reads no state of ours, but it must not outlive the program's objects.
    m_watcher.cancel();
    // Cancelling is a request; this blocks until the worker has really stopped.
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
    // Typing then replaces the old text at once, while Enter repeats it.
    SearchText->selectAll();
}

// Stays true after a stop until searchFinished has run, because cancelling does not end the worker
// at once.
bool CampaignSearchPanel::isSearching() const
{
    return m_searching;
}

// Starts afresh each time, also when Enter is pressed during a search. An invalid expression or an
// empty text ends here with the old results already cleared.
void CampaignSearchPanel::startSearch()
{
    if (m_host.campaignFolder().isEmpty())
        return;
    // The earlier worker has to be done before the list, m_hits and the counters are reset for the
    // new one.
    m_watcher.cancel();
    m_watcher.waitForFinished();
    Results->clear();
    m_hits.clear();
    m_found = 0;
    m_unread = 0;
    m_truncated = false;
    m_search = TextSearch(SearchText->text(), m_options.options());
    if (!m_search.error().isEmpty()) {
        Status->setText(EditorTexts::BadExpression.arg(m_search.error()));
        return;
    }
    if (m_search.isEmpty()) {
        Status->clear();
        return;
    }
    // Kept for the whole run: addResults shows the paths of unread files relative to it.
    m_campaignDir = m_host.campaignFolder();
    const QList<CampaignFile> files = campaignSearchFiles(m_campaignDir, m_host.missions());
    Progress->setRange(0, int(files.size()));
    Progress->setValue(0);
    Progress->show();
    Status->setText(AppTexts::Searching);
    StartButton->setEnabled(false);
    StopButton->setEnabled(true);
    m_searching = true;
    // One more than the list shows, so it knows there were more.
    m_watcher.setFuture(startCampaignSearch(files, m_search, MaxResults + 1));
}

// The rows found so far stay in the list; the buttons and the status change when searchFinished
// runs.
void CampaignSearchPanel::stopSearch()
{
    m_watcher.cancel();
}

// The search text and the results are kept, so openSearch brings them back as they were.
void CampaignSearchPanel::closePanel()
{
    stopSearch();
    hide();
    m_host.missionDocument().editor().setFocus();
}

// Takes the results from begin up to but not including end; one result is a list of hits. Unread
// files count towards MaxResults too, as they take a row and a place in m_hits.
void CampaignSearchPanel::addResults(int begin, int end)
{
    QList<QTreeWidgetItem *> items;
    for (int i = begin; i < end && !m_truncated; ++i) {
        for (const SearchHit &hit : m_watcher.resultAt(i)) {
            // Exactly MaxResults hits are a full list and not a cut one; it takes one more to set
            // m_truncated. The break leaves the inner loop, and the flag ends the outer one.
            if (m_hits.size() >= MaxResults) {
                m_truncated = true;
                m_watcher.cancel();
                break;
            }
            auto *item = new QTreeWidgetItem;
            // A hit without a mission lies in the campaign's own missions file; activateResult
            // makes the same distinction.
            item->setText(MissionColumn, hit.mission.isEmpty() ? GamePaths::MissionsFile : hit.mission);
            // Read before the hit is appended below, so the size is the index the hit will get: 0
            // for the first.
            item->setData(MissionColumn, HitRole, int(m_hits.size()));
            if (hit.isError()) {
                ++m_unread;
                const QString where = QDir::toNativeSeparators(QDir(m_campaignDir).relativeFilePath(hit.path));
                const QString text = AppTexts::UnreadScript.arg(where, hit.error);
                item->setText(TextColumn, text);
                item->setToolTip(TextColumn, text);
                item->setForeground(TextColumn, QColor(192, 0, 0));
            } else {
                ++m_found;
                // Lines are counted from 0 in a hit and from 1 on the screen.
                item->setText(LineColumn, QString::number(hit.line + 1));
                item->setTextAlignment(LineColumn, Qt::AlignRight | Qt::AlignVCenter);
                item->setText(TextColumn, hit.lineText);
                item->setData(TextColumn, MatchStartRole, qlonglong(hit.matchStart));
                item->setData(TextColumn, MatchLengthRole, qlonglong(hit.matchLength));
            }
            m_hits.append(hit);
            items.append(item);
        }
    }
    Results->addTopLevelItems(items);
}

// A cut list is tested first, because addResults cancels the watcher as well and the search would
// otherwise be reported as stopped by the user. With 12 matches and 2 unread files a full run
// shows "Wyniki: 12, nie odczytano: 2".
void CampaignSearchPanel::searchFinished()
{
    m_searching = false;
    StartButton->setEnabled(true);
    StopButton->setEnabled(false);
    const QString unread = m_unread > 0 ? AppTexts::NotRead.arg(m_unread) : QString();
    if (m_truncated)
        Status->setText(AppTexts::TooManyResults.arg(MaxResults));
    else if (m_watcher.isCanceled())
        Status->setText(AppTexts::SearchStopped.arg(m_found) + unread);
    else
        Status->setText(AppTexts::SearchDone.arg(m_found) + unread);
    Progress->setValue(Progress->maximum());
    Progress->hide();
}

void CampaignSearchPanel::activateResult(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // value() gives a default hit for an index out of range, where at() would assert.
    const SearchHit hit = m_hits.value(item->data(MissionColumn, HitRole).toInt());
    if (hit.isError() || hit.path.isEmpty())
        return;
    if (hit.mission.isEmpty()) {
        // The callback holds the local hit by reference, so it has to be called before
        // EditMissionsFile returns.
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
    // A length of 0 puts the caret at the start of the line with nothing selected, which is what
    // remains if no match is found.
    ByteRange target{lineStart, 0};
    const QByteArray bytes = editor.textBytes();
    const QList<ByteRange> matches = m_search.findAll(bytes);
    // The hit's range counts bytes of the file, while the editor holds UTF-8. In a Windows-1250
    // file "ą=1" the digit is at byte 2, but at byte 3 in the editor, where the letter takes two.
    const ByteRange match = editorRangeOfFileRange(bytes, editor.encoding(), hit.match);
    // Start and length must both agree; a match moved by an edit earlier in the file goes to the
    // search below.
    if (matches.contains(match)) {
        target = match;
    } else {
        // The matches come in ascending order, so the first at or after the line's start is the
        // nearest one downwards. It may lie on a later line.
        auto it = std::find_if(matches.cbegin(), matches.cend(), [lineStart](const ByteRange &m) { return m.start >= lineStart; });
        if (it != matches.cend())
            target = *it;
    }
    // Unfolds the target's line if it is hidden in a fold. The line is worked out from the target,
    // since that may not be the hit's own line.
    editor.ensureLineVisible(int(editor.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                                      static_cast<unsigned long>(target.start))));
    editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(target.start), long(target.end()));
}
