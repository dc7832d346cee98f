// The main window's recovery journal: which file the editor's text belongs to, and the
// journals left for missions that are gone.
#include "app/apptexts.h"
#include "app/mainwindow.h"
#include "common/datafolder.h"
#include "common/fileerror.h"
#include "common/folders.h"
#include "common/gamepaths.h"
#include "common/prompts.h"
#include "common/recoverystore.h"
#include "common/textfile.h"
#include "editor/editortexts.h"
#include "editor/scriptdocument.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace {

const QString kLeftTextsFolder = QStringLiteral("odzyskane/");

// A kept text in its file's encoding; UTF-8 when that encoding cannot hold all of it.
QByteArray leftTextBytes(const Journal &journal)
{
    // Without a recorded encoding the kept bytes go out as they are.
    if (!journal.encoding)
        return journal.text;
    QString lacking;
    // One character reported in lacking discards the whole conversion, so no letter is lost to the
    // file's encoding.
    const QByteArray bytes = fileBytesOfEditor(journal.text, *journal.encoding, &lacking);
    return lacking.isEmpty() ? bytes : journal.text;
}

} // namespace

void TForm1::startJournal()
{
    // The subject is worked out whenever the document asks, not once here, so it follows
    // MissionDir as that changes; with no mission open it is a default JournalSubject.
    m_document->keepJournal([this] {
        return MissionDir.isEmpty() ? JournalSubject() : journalSubject(QDir(MissionDir).dirName(), GamePaths::MissionFile);
    });
}

JournalSubject TForm1::journalSubject(const QString &mission, const QString &file) const
{
    // QFileInfo::fileName() is the part after the last slash, so CampaignDir must not end with
    // one: "Gra/Alfa" gives "Alfa", but "Gra/Alfa/" would give an empty campaign.
    return JournalSubject::of(m_gameFolder, QFileInfo(CampaignDir).fileName(), mission, file);
}

void TForm1::saveJournalsOfMissingMissions()
{
    // Goes through journalSubject, as the editor's own journal does, so that gameFolder and
    // campaign are compared in the same form.
    const JournalSubject campaign = journalSubject(QString(), QString());
    const QString briefingRoom = CampaignDir + GamePaths::BriefingRoom;
    RecoveryStore &store = recoveryStore();
    const LeftJournals left(store, QString(), [&](const Journal &journal) {
        const JournalSubject &subject = journal.subject;
        return subject.gameFolder == campaign.gameFolder && subject.campaign == campaign.campaign
            && isPlainName(subject.mission) && !QFileInfo::exists(briefingRoom + subject.mission);
    });
    for (const LeftJournals::Found &found : left.found()) {
        const auto journal = LeftJournals::read(found);
        if (!journal)
            continue;
        const QString fileName = QFileInfo(journal->subject.file).fileName();
        // A time of 14:05:09 becomes 14-05-09, since Windows allows no colon in a file name. All
        // four values go into one arg call, so a "%1" inside a name is not replaced in its turn.
        const QString copyName = QStringLiteral("%1 %2 %3 %4")
                                     .arg(campaign.campaign, journal->subject.mission,
                                          journal->written.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")), fileName);
        const QString copy = store.folder() + kLeftTextsFolder + copyName;
        try {
            DataFolder::openInside(store.folder(), store.folder() + kLeftTextsFolder, true)
                .write(copyName, leftTextBytes(*journal), true);
        } catch (const FileError &) {
            // Kept where it is, for the next time the campaign is opened.
            continue;
        }
        // Removed only once the copy is written: a crash in between leaves the text twice instead
        // of losing it.
        LeftJournals::remove(found);
        prompts().inform(AppTexts::LeftJournalSaved.arg(
            fileName, journal->subject.mission,
            QLocale(QLocale::Polish).toString(journal->written, EditorTexts::RecoveryTimeFormat),
            QDir::toNativeSeparators(copy)));
    }
}
