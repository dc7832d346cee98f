#pragma once

#include <QString>

class QListWidget;

// Replaces the list's entries with the sub-folders of folder (as listSubfolders
// gives them); the list reports no change of selection meanwhile.
void fillFolderList(const QString &folder, QListWidget *list);
