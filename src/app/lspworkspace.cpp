/*
 * Decides whether a file belongs to a campaign that the client's open folders touch. Paths coming
 * in have their links resolved first, so the later checks can compare them as text. The two
 * campaign scripts are recognised by file name and place in the folder tree; for other files the
 * campaign is found by climbing the folders. The workspace test then compares that campaign, not
 * the file itself, with the stored folders.
 */
#include "app/lspworkspace.h"

#include "common/gamepaths.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString briefingRoomName()
{
    // The constant ends in a slash for joining paths, while dirName() gives a bare name.
    QString name = GamePaths::BriefingRoom;
    return name.remove(QLatin1Char('/'));
}

// The path with every link resolved; for a file not yet written, its folder's. Empty when the
// folder does not exist either.
QString resolved(const QString &path)
{
    const QFileInfo info(QDir::cleanPath(path));
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + info.fileName();
}

bool sameOrInside(const QString &path, const QString &folder)
{
    // A bare prefix is not enough: "/g/Camp2" starts with "/g/Camp" but lies beside it. A root
    // folder already ends in its slash.
    return path.compare(folder, GamePaths::PathCase) == 0
        || (path.startsWith(folder, GamePaths::PathCase) && (folder.endsWith(QLatin1Char('/')) || path.at(folder.size()) == QLatin1Char('/')));
}

// The campaign a resolved path lies in: the nearest folder at or above it with a BriefingRoom.
QString campaignAround(const QString &path)
{
    for (QDir folder(path);;) {
        if (QFileInfo(folder.filePath(briefingRoomName())).isDir())
            return folder.path();
        if (!folder.cdUp())
            return QString();
    }
}

} // namespace

std::optional<CampaignScript> campaignScriptOf(const QString &path)
{
    const QString file = resolved(path);
    if (file.isEmpty())
        return std::nullopt;
    const QFileInfo info(file);
    const QDir parent = info.dir();
    CampaignScript script;
    script.path = file;
    if (info.fileName().compare(GamePaths::MissionFile, Qt::CaseInsensitive) == 0) {
        QDir briefingRoom = parent;
        // Mission.lua counts only exactly one folder below: BriefingRoom/M1/Mission.lua does,
        // BriefingRoom/M1/old/Mission.lua does not.
        if (!briefingRoom.cdUp() || briefingRoom.dirName().compare(briefingRoomName(), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        script.mission = parent.dirName();
        script.briefingRoom = briefingRoom.path();
    } else if (info.fileName().compare(GamePaths::MissionsFile, Qt::CaseInsensitive) == 0) {
        if (parent.dirName().compare(briefingRoomName(), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        script.briefingRoom = parent.path();
    } else {
        return std::nullopt;
    }
    QDir campaign(script.briefingRoom);
    if (!campaign.cdUp())
        return std::nullopt;
    script.campaign = campaign.path();
    return script;
}

void LspWorkspace::addFolder(const QString &path)
{
    const QString folder = QFileInfo(QDir::cleanPath(path)).canonicalFilePath();
    if (!folder.isEmpty() && QFileInfo(folder).isDir() && !m_folders.contains(folder))
        m_folders.append(folder);
}

bool LspWorkspace::holds(const QString &path) const
{
    const std::optional<CampaignScript> script = campaignScriptOf(path);
    const QString file = script ? script->path : resolved(path);
    const QString campaign = script ? script->campaign : campaignAround(QFileInfo(file).path());
    // An empty file needs its own check, as the climb then started from the working directory.
    if (file.isEmpty() || campaign.isEmpty())
        return false;
    for (const QString &folder : m_folders) {
        // Both directions count: the workspace may be a folder above the campaign or one mission
        // inside it.
        if (sameOrInside(campaign, folder) || sameOrInside(folder, campaign))
            return true;
    }
    return false;
}
