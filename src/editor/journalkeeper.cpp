/*
 * Carries an editor's unsaved text through a crash by way of a journal file. Each text change
 * restarts a single-shot timer, and its timeout hands a copy of the text to the recovery store's
 * writer. Loading a text drops the journal. On request, journals left behind for the same subject
 * are offered one by one, and an accepted one becomes this editor's own. The journal path and the
 * disk state the edits began from are held together from the first write until the discard.
 */
#include "editor/journalkeeper.h"

#include "common/prompts.h"
#include "common/recoverystore.h"
#include "editor/codeeditor.h"
#include "editor/editortexts.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

JournalKeeper::JournalKeeper(CodeEditor *editor, SubjectSource subject, FileSource file, Notice notice, QObject *parent)
    : QObject(parent), m_editor(editor), m_subject(std::move(subject)), m_file(std::move(file)),
      m_notice(std::move(notice))
{
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("JournalTimer"));
    m_timer->setSingleShot(true);
    // Changes at 0, 1.5 and 3 seconds give one write, at 5 seconds.
    m_timer->setInterval(kDelayMs);
    connect(m_timer, &QTimer::timeout, this, &JournalKeeper::keepNow);
    // A keystroke only restarts the timer: the text is copied out when typing has stopped.
    connect(editor, &QsciScintilla::textChanged, m_timer, qOverload<>(&QTimer::start));
    connect(editor, &CodeEditor::textLoaded, this, &JournalKeeper::discard);
}

JournalKeeper::~JournalKeeper()
{
    // No failure report may arrive for a keeper that is gone.
    recoveryStore().writer().flush();
}

void JournalKeeper::discard()
{
    m_timer->stop();
    m_base.reset();
    if (!m_written.isEmpty()) {
        recoveryStore().writer().remove(m_written);
        m_written.clear();
    }
}

void JournalKeeper::keepNow()
{
    const JournalSubject subject = m_subject();
    if (!m_editor->modifiedFlag() || subject.isEmpty())
        return;
    RecoveryStore &store = recoveryStore();
    const QString path = store.journalPath(subject);
    if (path.isEmpty()) {
        reportFailure(EditorTexts::RecoveryFolderFailed.arg(QDir::toNativeSeparators(store.folder())));
        return;
    }
    // The editor's subject can change between two writes; the journal under the former path goes,
    // so one editor keeps one journal.
    if (!m_written.isEmpty() && m_written != path)
        store.writer().remove(m_written);
    // Taken at the first write and kept until discard(), so later journals of the same edits name
    // the same starting point.
    if (!m_base) {
        const LoadedFile &file = m_file();
        m_base = DiskState::of(file.existed(), file.size(), file.modified(), file.bytes());
    }
    m_written = path;
    store.writer().write(path, Journal{subject, *m_base, QDateTime::currentDateTime(), m_editor->textBytes(), m_editor->encoding()},
                         [this](const QString &reason) {
                             // Queued, so the notice is raised from this object's event loop and
                             // not inside the writer's callback.
                             QMetaObject::invokeMethod(this, [this, reason] { reportFailure(reason); },
                                                       Qt::QueuedConnection);
                         });
}

void JournalKeeper::reportFailure(const QString &reason)
{
    // One notice for the keeper's lifetime: the flag is never reset, so a failure repeated at each
    // pause in typing stays quiet.
    if (m_toldFailure)
        return;
    m_toldFailure = true;
    m_notice(EditorTexts::RecoveryUnavailable.arg(reason));
}

bool JournalKeeper::offerRecovery()
{
    const JournalSubject subject = m_subject();
    if (subject.isEmpty())
        return false;
    RecoveryStore &store = recoveryStore();
    const LeftJournals left(store, subject.journalFileName(),
                            [&subject](const Journal &journal) { return journal.subject == subject; });
    const QString fileName = QFileInfo(subject.file).fileName();
    const QString title = promptTitle(subject.mission.isEmpty() ? subject.campaign : subject.mission);
    // The first accepted journal ends the loop; those after it are neither asked about nor
    // removed.
    for (const LeftJournals::Found &found : left.found()) {
        const auto journal = LeftJournals::read(found);
        if (!journal)
            continue;
        const QString written = QLocale(QLocale::Polish).toString(journal->written, EditorTexts::RecoveryTimeFormat);
        QString question = subject.mission.isEmpty()
            ? EditorTexts::CampaignFileRecoveryQuestion.arg(fileName, subject.campaign, written)
            : EditorTexts::RecoveryQuestion.arg(fileName, subject.mission, subject.campaign, written);
        if (journal->disk.differsFrom(m_file().path()))
            question += EditorTexts::RecoveryChangedOnDisk.arg(fileName);
        const Prompts::Answer answer = prompts().askYesNoLater(question, title);
        // Później keeps the journal where it is, to be offered again when the file is opened.
        if (answer == Prompts::Answer::Cancel)
            continue;
        if (answer == Prompts::Answer::No) {
            LeftJournals::remove(found);
            continue;
        }
        if (journal->encoding)
            m_editor->loadEditorBytes(journal->text, *journal->encoding);
        else
            m_editor->loadBytes(journal->text);
        // Without the flag keepNow() would return early and the restored text would not be
        // journalled again.
        m_editor->setModifiedFlag(true);
        // Set after the load, because textLoaded runs discard(), which clears both the base and
        // the path.
        m_base = journal->disk;
        // The text moves into this program's journal before the old one goes; when it cannot,
        // the old one stays for the next start.
        m_written = store.journalPath(subject);
        if (!m_written.isEmpty()) {
            // The failure callback is empty because reading the journal back below decides the
            // outcome; the flush has to come before that read.
            store.writer().write(m_written, *journal, [](const QString &) {});
            store.writer().flush();
        }
        if (!m_written.isEmpty() && readJournal(m_written, true))
            LeftJournals::remove(found);
        else
            reportFailure(EditorTexts::RecoveryFolderFailed.arg(QDir::toNativeSeparators(store.folder())));
        return true;
    }
    return false;
}
