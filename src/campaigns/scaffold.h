#pragma once

#include <QString>

enum class ScaffoldResult { Created, EmptyFolderName, FolderExists };

// Creates a new campaign folder under gameFolder's campaigns root: its first
// mission M00 with the placeholder script, copies of the module's template
// files, the short-name scripts when shortName is given, and info.ini.
// Returns EmptyFolderName or FolderExists having changed nothing; throws
// FileError when one of the files it writes itself cannot be written.
ScaffoldResult createCampaignScaffold(const QString &gameFolder, const QString &folderText,
                                      const QString &campaignName, const QString &shortName);

// The folder name for a typed campaign folder text: every character that is
// awkward in a folder name becomes "_".
QString campaignFolderName(const QString &folderText);

// Two capitalised words of random letters, such as "Qwer Tyuiopa".
QString GenerateRandomName();

// Reseeds the generator behind GenerateRandomName.
void seedRandomNames(quint32 seed);
