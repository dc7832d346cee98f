#pragma once

#include <QString>

// Where things lie in the game folder and in a campaign folder.
namespace GamePaths {

inline const QString CampaignsRoot = QStringLiteral("Data/Campaigns/");
inline const QString ModuleFolder = QStringLiteral("Data/Modules/Grimwake/");
inline const QString BriefingRoom = QStringLiteral("/BriefingRoom/");
inline const QString MissionFile = QStringLiteral("Mission.lua");
inline const QString MissionsFile = QStringLiteral("Missions.lua");

} // namespace GamePaths
