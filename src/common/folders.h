#pragma once

#include <QString>
#include <QStringList>

// Names of the sub-folders of a folder, hidden ones left out, in
// case-insensitive name order as the game's platform lists them. A folder that
// cannot be read gives an empty list.
QStringList listSubfolders(const QString &folder);

// Creates the folder and every missing one above it; reports nothing.
bool createFolderPath(const QString &path);

bool folderExists(const QString &path);

// A typed name that may become one part of a path: not empty, not "." or "..",
// and without a path separator.
bool isPlainName(const QString &name);

// Gives a folder another name (or place on the same file system); throws FileError with
// the system's reason when it cannot.
void renameFolder(const QString &from, const QString &to);

// Moves a file or folder to the system's trash; false when it cannot.
bool moveToTrash(const QString &path);
