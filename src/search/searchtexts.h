#pragma once

#include <QString>

// The fixed texts of the search, exactly as the user sees them.
namespace SearchTexts {

// %1: the group the replacement names, %2: the groups the expression has.
inline const QString NoSuchGroup = QStringLiteral("zamiana używa grupy \\%1, a wyrażenie ma grup: %2");

} // namespace SearchTexts
