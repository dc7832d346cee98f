#pragma once

#include <QString>

// Where things lie in the game folder and in a campaign folder.
namespace GamePaths {

inline const QString CampaignsRoot = QStringLiteral("Data/Campaigns/");
inline const QString ModuleFolder = QStringLiteral("Data/Modules/Grimwake/");
inline const QString BriefingRoom = QStringLiteral("/BriefingRoom/");
inline const QString MissionFile = QStringLiteral("Mission.lua");
inline const QString MissionsFile = QStringLiteral("Missions.lua");

// The program files of ours that lie in the game folder's root, and how the system compares paths.
#ifdef Q_OS_WIN
inline const QString ProgramSuffix = QStringLiteral(".exe");
constexpr Qt::CaseSensitivity PathCase = Qt::CaseInsensitive;
#else
inline const QString ProgramSuffix;
constexpr Qt::CaseSensitivity PathCase = Qt::CaseSensitive;
#endif
inline const QString EditorProgram = QStringLiteral("grimwake-editor") + ProgramSuffix;
inline const QString CheckerProgram = QStringLiteral("grimwake-checker") + ProgramSuffix;
inline const QString LayoutProgram = QStringLiteral("grimwake-layout") + ProgramSuffix;

} // namespace GamePaths
