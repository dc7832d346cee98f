/*
 * Creates the folder tree of a new campaign and makes up random names. createCampaignScaffold
 * derives the folder from the typed text and stops if it exists; then it writes an empty first
 * mission, copies the template files the module has, adds the files named after the short name and
 * writes info.ini last. Template copies are optional and fail silently, while errors in the files
 * written directly are left to the caller. The name functions stand apart and share one generator,
 * which seedRandomNames resets.
 */
#include "campaigns/scaffold.h"

#include "common/fileerror.h"
#include "common/folders.h"
#include "common/gamepaths.h"
#include "common/missionfiles.h"
#include "common/textfile.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

namespace {

// Until seedRandomNames is called this runs from Qt's fixed default seed, so each program run
// would give the same names in the same order.
QRandomGenerator &randomNames()
{
    static QRandomGenerator generator;
    return generator;
}

// Template files copied into a new campaign, in order, as (module path, campaign path).
struct TemplateCopy
{
    const char *from;
    const char *to;
};

const TemplateCopy kCopiesBeforeDifficulty[] = {
    {"BinaryData/EMAIL_AIM_MISSIONS.edt", "BinaryData/EMAIL_AIM_MISSIONS.edt"},
    // The module's own Missions.lua, when it has one, replaces this fallback.
    {"Scripts/AIM_Missions.lua", "BriefingRoom/Missions.lua"},
    {"BriefingRoom/Missions.lua", "BriefingRoom/Missions.lua"},
    {"Scripts/CivGroupNames.lua", "Scripts/CivGroupNames.lua"},
    {"TableData/Localization/EnemyNames.xml", "TableData/Localization/EnemyNames.xml"},
    {"TableData/Localization/CivGroupNames.xml", "TableData/Localization/CivGroupNames.xml"},
};

// Kept out of the tables because these files are copied only when 001.lua is there.
const char kDifficultyFolder[] = "Scripts/Options/Difficuality";

const TemplateCopy kCopiesAfterDifficulty[] = {
    {"Scripts/Map/SectorInfo.lua", "Scripts/Map/SectorInfo.lua"},
};

const char *const kEmptyFolders[] = {"loadscreens", "Radarmaps", "Maps"};

const TemplateCopy kCopiesAfterFolders[] = {
    {"BriefingRoom/brakdanych.png", "BriefingRoom/brakdanych.png"},
    {"CfgData/New_Options.ini", "CfgData/New_Options.ini"},
    {"CfgData/Kst_Options.ini", "CfgData/Kst_Options.ini"},
    {"Scripts/MakeMapsOnHardDrive.lua", "Scripts/MakeMapsOnHardDrive.lua"},
};

// Copies a module file when the module has it; a failure is not reported.
void copyTemplate(const QString &module, const QString &campaign, const QString &from, const QString &to)
{
    // Joined without a slash, so module must end with one; campaign must come without, as the
    // slash is added below.
    const QString source = module + from;
    // Checked before the target's folder is made, so a missing template leaves no empty folder
    // behind.
    if (!fileExists(source))
        return;
    const QString target = campaign + QLatin1Char('/') + to;
    createFolderPath(QFileInfo(target).path());
    try {
        copyFileBytes(source, target);
    } catch (const FileError &) {
    }
}

QString oneLine(QString value)
{
    // The pair goes first: handled one by one, "\r\n" would become two spaces. A line break left
    // in a value would start a new line of info.ini.
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

} // namespace

QString campaignFolderName(const QString &folderText)
{
    // Each listed character becomes one underscore, so the length stays: "A: B" gives "A__B".
    // Different texts can meet in one name, as "A B" and "A-B" both give "A_B". Slashes,
    // backslashes and dots are replaced too, so the result is a single folder name.
    static const QString replaced = QStringLiteral(" \"`\\!#$%&()*+,-./:;<=>?@[]^{|}~");
    QString name = folderText;
    for (QChar &c : name) {
        if (replaced.contains(c))
            c = QLatin1Char('_');
    }
    return name;
}

ScaffoldResult createCampaignScaffold(const QString &gameFolder, const QString &folderText,
                                      const QString &campaignName, const QString &shortName)
{
    if (folderText.isEmpty())
        return ScaffoldResult::EmptyFolderName;
    const QString root = gameFolder + GamePaths::CampaignsRoot;
    const QString campaign = root + campaignFolderName(folderText);
    // Checked before anything is written, so an existing campaign is left untouched.
    if (folderExists(campaign))
        return ScaffoldResult::FolderExists;
    const QString module = gameFolder + GamePaths::ModuleFolder;

    createFolderPath(campaign + GamePaths::BriefingRoom);
    // The constant must begin and end with a slash, since neither the campaign path nor the
    // mission name brings one.
    const QString firstMission = campaign + GamePaths::BriefingRoom + missionFolderName(0);
    createFolderPath(firstMission);
    WriteEmptyMission(firstMission + QLatin1Char('/') + GamePaths::MissionFile);

    for (const TemplateCopy &copy : kCopiesBeforeDifficulty)
        copyTemplate(module, campaign, QLatin1String(copy.from), QLatin1String(copy.to));

    const QString difficulty = QLatin1String(kDifficultyFolder);
    // 001.lua decides for the whole set: without it 002.lua and 003.lua are not copied either.
    // When it is there, a missing 002.lua or 003.lua is just skipped.
    if (fileExists(module + difficulty + QStringLiteral("/001.lua"))) {
        createFolderPath(campaign + QLatin1Char('/') + difficulty);
        for (int n = 1; n <= 3; ++n) {
            const QString file = difficulty + QStringLiteral("/00%1.lua").arg(n);
            copyTemplate(module, campaign, file, file);
        }
    }

    for (const TemplateCopy &copy : kCopiesAfterDifficulty)
        copyTemplate(module, campaign, QLatin1String(copy.from), QLatin1String(copy.to));
    for (const char *folder : kEmptyFolders)
        createFolderPath(campaign + QLatin1Char('/') + QLatin1String(folder));
    for (const TemplateCopy &copy : kCopiesAfterFolders)
        copyTemplate(module, campaign, QLatin1String(copy.from), QLatin1String(copy.to));

    if (!shortName.isEmpty()) {
        const QString modConfig = campaign + QStringLiteral("/Scripts/") + shortName + QStringLiteral("_ModConfig.lua");
        // A typed short name must not lead the file out of the campaign's Scripts folder.
        if (!isPlainName(shortName))
            throw FileError(modConfig, QStringLiteral("Nieprawidłowa nazwa pliku"));
        createFolderPath(campaign + QStringLiteral("/Scripts"));
        writeFileBytes(modConfig, crLfLines({QStringLiteral("function LoadScript ()"), QString(), QString(),
                                             QStringLiteral("end")}));
        // The template takes the short name as its prefix: "AB" gives
        // Scripts/Options/AB_Options.lua beside Scripts/AB_ModConfig.lua.
        copyTemplate(module, campaign, QStringLiteral("Scripts/Options/vx_Options.lua"),
                     QStringLiteral("Scripts/Options/") + shortName + QStringLiteral("_Options.lua"));
    }

    // ShortName takes the folder text as typed, not the name with underscores; the shortName
    // argument goes into DefSpecFile.
    QStringList info = {
        QStringLiteral("[INFO]"),
        QStringLiteral("Name=") + oneLine(campaignName),
        QStringLiteral("ShortName=") + oneLine(folderText),
    };
    // The underscore completes the prefix of the files made above: "AB" gives "AB_".
    if (!shortName.isEmpty())
        info << QStringLiteral("DefSpecFile=") + oneLine(shortName) + QLatin1Char('_');
    info << QStringLiteral("Version=1.0");
    writeFileBytes(campaign + QStringLiteral("/info.ini"), crLfLines(info));
    return ScaffoldResult::Created;
}

void seedRandomNames(quint32 seed)
{
    // The same seed gives the same series of names, provided that the order of the draws in
    // GenerateRandomName stays: length, letters, space.
    randomNames().seed(seed);
}

QString GenerateRandomName()
{
    static const char kLetters[] = "qwertyuiopasdfghjklzxcvbnm";
    QRandomGenerator &random = randomNames();
    // 10 to 39 characters. The lower end also keeps length - 6 below positive.
    const int length = int(random.bounded(30)) + 10;
    QString name(length, QLatin1Char(' '));
    for (int i = 0; i < length; ++i)
        name[i] = QLatin1Char(kLetters[random.bounded(26)]);
    // Positions are counted from 1: the space goes at 3 to L - 4.
    const int space = int(random.bounded(length - 6)) + 3;
    // The space replaces a letter, so the length stays. At position 3 it is name[2], and name[3],
    // the letter after it, becomes a capital: "Qw Ertyuio".
    name[space - 1] = QLatin1Char(' ');
    name[0] = name[0].toUpper();
    name[space] = name[space].toUpper();
    return name;
}
