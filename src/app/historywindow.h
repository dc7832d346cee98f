#pragma once

#include "common/filehistory.h"
#include "ui_historywindow.h"

#include <QDialog>
#include <QKeySequence>

#include <functional>

class ScriptDocument;

// Opens the history of the file in an editor.
inline QKeySequence historyShortcut()
{
    return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H);
}

// The kept versions of a file (or of the files a campaign no longer has), newest first,
// with the difference between the chosen one and what it is compared with. "Przywróć"
// hands the chosen version to the caller, and the window closes once it was used.
class HistoryWindow : public QDialog, public Ui::HistoryWindow
{
    Q_OBJECT

public:
    struct Entry
    {
        // The file's path in the campaign; empty in the window of one file.
        QString file;
        FileVersion version;
    };
    // True when the version was put where it belongs.
    using Restore = std::function<bool(const Entry &entry, const QByteArray &bytes)>;

    // compared: the text the chosen version is compared with, as file bytes (empty: the version
    // alone). emptyText: what the list says when it has no entries.
    HistoryWindow(const QString &title, const QList<Entry> &entries, const QByteArray &compared,
                  const QString &emptyText, Restore restore, QWidget *parent = nullptr);

    // "Przywróć": hands the chosen version to restore and closes once it is put back.
    void BitBtn1Click();

private:
    // Another version chosen: it is read and shown beside the compared text.
    void ListView1Change();
    const Entry *chosen() const;

    QList<Entry> m_entries;
    QByteArray m_compared;
    Restore m_restore;
    QByteArray m_chosenBytes;
};

// "Historia pliku": the versions of the document's file, shownName in the title; one restored
// becomes unsaved edits.
void showFileHistory(ScriptDocument &document, const QString &shownName, QWidget *parent);
