#pragma once

// What the platform parts of the text files (textfile_posix.cpp, textfile_win.cpp) share with
// the rest of textfile.cpp.

#include <QString>
#include <QtGlobal>

#include <initializer_list>

class QFileDevice;

namespace TextFileParts {

// Larger than any script the game loads; refusing it keeps a device or a runaway file from
// eating the memory.
constexpr qint64 MaxFileSize = qint64(256) * 1024 * 1024;

struct SystemReason
{
    int code;
    const char *text;
};

// The Polish texts of the error numbers that only this platform has.
extern const std::initializer_list<SystemReason> PlatformReasons;

extern const QString NotRegularReason;
extern const QString TooLargeReason;

// Our Polish text for an error number; null where we have none.
const char *polishReason(int code);
// The reason a file device gives, in Polish where it is the C library's text.
QString reasonOf(const QFileDevice &file);
// A path that exists must be a regular file (or a link to one) to be read or replaced as a script.
void refuseIfNotRegular(const QString &path);

} // namespace TextFileParts
