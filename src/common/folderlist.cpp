/*
 * Refills a list widget with sub-folder names, its signals blocked and repainting held back until
 * it is done.
 */
#include "common/folderlist.h"

#include "common/folders.h"

#include <QListWidget>
#include <QSignalBlocker>

void fillFolderList(const QString &folder, QListWidget *list)
{
    const QSignalBlocker blocker(list);
    list->setUpdatesEnabled(false);
    list->clear();
    list->addItems(listSubfolders(folder));
    list->setUpdatesEnabled(true);
}
