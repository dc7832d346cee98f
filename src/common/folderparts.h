#pragma once

// The platform parts of the folder functions (folders_posix.cpp, folders_win.cpp).

#include <QString>
#include <QStringList>

namespace FolderParts {

// The names of the sub-folders the platform shows, in the order the system gives them: without
// dot-folders elsewhere than Windows, without hidden and system folders on Windows.
QStringList visibleSubfolders(const QString &folder);

} // namespace FolderParts
