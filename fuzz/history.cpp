// The history store reading its own folder: the input is laid out as the history folder (see
// folderimage.h; "<Data/...>" names a file's folder, "GAME" the game folder's), then its files
// and versions are listed and read, and a new version is kept among them.
#include "folderimage.h"
#include "fuzzing.h"

#include "common/fileerror.h"
#include "common/filehistory.h"

#include <QDir>

namespace {

// Never made: the history only reads the game folder's path.
const QString kGame = QStringLiteral("/grimwake-fuzz/game/");
const QString kMission = QStringLiteral("Data/Campaigns/C/BriefingRoom/M00/Mission.lua");
// The largest time a version's 15 digits hold.
constexpr qint64 kLatestTime = 999'999'999'999'999;

void readVersions(const QString &root, const QList<FileVersion> &versions)
{
    QDateTime newer;
    for (const FileVersion &version : versions) {
        FUZZ_CHECK(version.path.startsWith(root));
        FUZZ_CHECK(!newer.isValid() || version.time <= newer);
        newer = version.time;
        try {
            FileHistory::read(version);
        } catch (const FileError &) {
            // A version that cannot be read is shown, and its restore says why.
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray input = fuzzBytes(data, size);
    const QString gameFolder = sha1Name(QStringLiteral("/grimwake-fuzz/game"));
    input.replace("GAME", gameFolder.toLatin1());
    const QString root = imageRoot() + QStringLiteral("/history/");
    writeImage(root, imageEntries(input));

    FileHistory history(root);
    for (const QString &prefix : {QString(), QStringLiteral("Data/Campaigns/C/BriefingRoom/")}) {
        for (const HistoryFile &file : history.files(kGame, prefix)) {
            FUZZ_CHECK(file.folder.startsWith(root));
            FUZZ_CHECK(file.relativePath.startsWith(prefix));
            readVersions(root, history.versionsIn(file.folder));
            readVersions(root, history.versions(kGame, kGame + file.relativePath));
        }
    }
    for (const QString &name : QDir(root + gameFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        readVersions(root, history.versionsIn(root + gameFolder + QLatin1Char('/') + name + QLatin1Char('/')));

    // A save among the versions there: the newest is the one kept, and the bound holds.
    QString failure;
    const FileHistory::Keeping kept =
        history.keep(kGame, kGame + kMission, "-- old\r\n", "-- new\r\n", VersionCause::Save, &failure);
    FUZZ_CHECK((kept == FileHistory::Keeping::Failed) == !failure.isEmpty());
    FUZZ_CHECK(kept == FileHistory::Keeping::Kept || kept == FileHistory::Keeping::Failed);
    const QList<FileVersion> versions = history.versions(kGame, kGame + kMission);
    readVersions(root, versions);
    if (kept == FileHistory::Keeping::Kept) {
        FUZZ_CHECK(!versions.isEmpty() && versions.size() <= FileHistory::MaxVersions);
        // The one kept is the newest, unless versions at the last time a name holds come first:
        // then it is among them or right after them.
        bool found = false;
        for (const FileVersion &version : versions) {
            try {
                found = FileHistory::read(version) == "-- old\r\n";
            } catch (const FileError &) {
                found = true;
            }
            if (found || version.time.toMSecsSinceEpoch() != kLatestTime)
                break;
        }
        FUZZ_CHECK(found);
    }
    return 0;
}
