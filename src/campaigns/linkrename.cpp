#include "campaigns/linkrename.h"

#include "campaigns/campaigncheck.h"
#include "campaigns/linkedit.h"
#include "common/fileerror.h"
#include "common/folders.h"
#include "common/gamepaths.h"
#include "common/missionfiles.h"
#include "common/textfile.h"


namespace {

// The number a link gives to lead to this folder, or -1 when no link leads to it: a link to 7
// leads to M07 (in any case), never to M7 or M007.
int linkNumberOf(const QString &folder)
{
    const int number = missionNumberOfFolder(folder);
    return number >= 0 && missionFolderName(number).compare(folder, Qt::CaseInsensitive) == 0 ? number : -1;
}

} // namespace

QList<LinkRewrite> linkRewritesForRename(const QString &briefingRoom, const QString &oldName, const QString &newName)
{
    const int oldNumber = linkNumberOf(oldName);
    const int newNumber = linkNumberOf(newName);
    QList<LinkRewrite> rewrites;
    if (oldNumber < 0 || newNumber < 0)
        return rewrites;
    const QString folder = briefingRoom.endsWith(QLatin1Char('/')) ? briefingRoom : briefingRoom + QLatin1Char('/');
    for (const QString &mission : listSubfolders(folder)) {
        if (mission == newName)
            continue;
        LinkRewrite rewrite{mission, folder + mission + QLatin1Char('/') + GamePaths::MissionFile, {}, {}};
        try {
            rewrite.before = readFileBytes(rewrite.path);
        } catch (const FileError &) {
            continue;
        }
        // Most scripts of a large campaign lead elsewhere: only those that name a link are looked at.
        if (!rewrite.before.contains("NextMission"))
            continue;
        rewrite.after = rewrite.before;
        for (int which = 1; which <= 3; ++which) {
            if (linkLineValue(rewrite.after, which) != oldNumber)
                continue;
            // The line exists, so where a new one would go plays no part.
            const LinkEdit edit = editLinkLine(rewrite.after, which, newNumber, false);
            if (edit.refusal.isEmpty())
                rewrite.after = edit.bytes;
        }
        if (rewrite.after != rewrite.before)
            rewrites.append(rewrite);
    }
    return rewrites;
}
