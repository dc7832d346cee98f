/*
 * Shows the stored versions of a file, or of several, in a modal window and hands a chosen one
 * back to the caller. The constructor fills the list and selects the first row. That selection,
 * like a later one, reads the version's bytes, shows them in the memo and enables the restore
 * button only if the read succeeded. A click passes those same bytes to the caller's callback, and
 * the window closes when it returns true. An entry with a file name switches the window to showing
 * versions alone, one without to comparing them with the editor's text.
 */
#include "app/historywindow.h"

#include "app/apptexts.h"
#include "common/fileerror.h"
#include "common/prompts.h"
#include "editor/codeeditor.h"
#include "editor/scriptdocument.h"
#include "wizard/scriptdiffdialog.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QLocale>

HistoryWindow::HistoryWindow(const QString &title, const QList<Entry> &entries, const QByteArray &compared,
                             const QString &emptyText, Restore restore, QWidget *parent)
    : QDialog(parent), m_entries(entries), m_compared(compared), m_restore(std::move(restore))
{
    setupUi(this);
    setWindowTitle(title);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    BitBtn1->setText(AppTexts::RestoreVersion);
    BitBtn2->setText(AppTexts::CloseHistory);
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Splitter1->setSizes({200, 400});

    const bool withFiles = std::any_of(entries.cbegin(), entries.cend(), [](const Entry &e) { return !e.file.isEmpty(); });
    QStringList headers;
    if (withFiles)
        headers << AppTexts::HistoryFileColumn;
    headers << AppTexts::HistoryDateColumn << AppTexts::HistoryTimeColumn << AppTexts::HistorySizeColumn
            << AppTexts::HistoryCauseColumn;
    ListView1->setHeaderLabels(headers);
    for (const Entry &entry : entries) {
        QStringList texts;
        if (withFiles)
            texts << entry.file;
        texts << entry.version.time.toString(AppTexts::HistoryDateFormat)
              << entry.version.time.toString(AppTexts::HistoryTimeFormat)
              << AppTexts::HistorySize.arg(QLocale(QLocale::Polish).toString(entry.version.size))
              << AppTexts::VersionCauses[int(entry.version.cause)];
        auto *item = new QTreeWidgetItem(ListView1, texts);
        // The size is right-aligned: it is column 3 after file, date and time, and column 2 when
        // the file column is left out.
        item->setTextAlignment(withFiles ? 3 : 2, Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int column = 0; column < headers.size(); ++column)
        ListView1->resizeColumnToContents(column);

    // Connected before the first row is selected below, so that this selection already loads and
    // shows its version.
    connect(ListView1, &QTreeWidget::currentItemChanged, this, &HistoryWindow::ListView1Change);
    connect(BitBtn1, &QPushButton::clicked, this, &HistoryWindow::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    if (entries.isEmpty()) {
        Label1->setText(emptyText);
        // With no row to select, ListView1Change does not run, so the button has to be disabled
        // here.
        BitBtn1->setEnabled(false);
    } else {
        ListView1->setCurrentItem(ListView1->topLevelItem(0));
    }
}

const HistoryWindow::Entry *HistoryWindow::chosen() const
{
    // Items were added in the order of m_entries, so a row number is also an index into it;
    // sorting the view alone would break that. Without a current item the row is -1 and the result
    // is null.
    const int row = ListView1->indexOfTopLevelItem(ListView1->currentItem());
    return row >= 0 && row < m_entries.size() ? &m_entries[row] : nullptr;
}

void HistoryWindow::ListView1Change()
{
    m_chosenBytes.clear();
    Memo1->clear();
    const Entry *entry = chosen();
    // Off until the read below succeeds, so a version that could not be read can't be restored as
    // empty bytes.
    BitBtn1->setEnabled(false);
    if (!entry)
        return;
    try {
        m_chosenBytes = FileHistory::read(entry->version);
    } catch (const FileError &error) {
        Label1->setText(error.message());
        return;
    }
    // A file that is gone has nothing to be compared with: the version is shown as it is.
    const bool alone = !entry->file.isEmpty();
    Label1->setText(alone ? AppTexts::VersionOfMissingFile : AppTexts::VersionAgainstEditor);
    // A version shown alone is compared with itself, which leaves no differences to mark.
    showLineDiff(*Memo1, m_chosenBytes, alone ? m_chosenBytes : m_compared);
    BitBtn1->setEnabled(true);
}

void HistoryWindow::BitBtn1Click()
{
    const Entry *entry = chosen();
    // This method is public, so it can be called without a click; the button's state then tells
    // whether m_chosenBytes holds the chosen version.
    if (entry && BitBtn1->isEnabled() && m_restore(*entry, m_chosenBytes))
        accept();
}

void showFileHistory(ScriptDocument &document, const QString &shownName, QWidget *parent)
{
    QList<HistoryWindow::Entry> entries;
    // Without a game folder the list stays empty and the window still opens, with its text for no
    // versions.
    if (!document.gameFolder().isEmpty()) {
        for (const FileVersion &version : fileHistory().versions(document.gameFolder(), document.path()))
            entries << HistoryWindow::Entry{QString(), version};
    }
    HistoryWindow window(AppTexts::FileHistoryTitle.arg(shownName), entries, document.editor().fileBytes(),
                         AppTexts::NoVersions,
                         [&document](const HistoryWindow::Entry &, const QByteArray &bytes) {
                             return document.restoreVersion(bytes);
                         },
                         parent);
    prompts().runModal(window);
}
