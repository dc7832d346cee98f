#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// The whole content of a file; throws FileError when it cannot be read, is not a
// regular file (a folder, pipe or device) or is larger than any script (256 MiB).
QByteArray readFileBytes(const QString &path);

// True when the file holds exactly these bytes; throws FileError as readFileBytes does.
bool fileHolds(const QString &path, const QByteArray &bytes);

// Replaces the file with the given bytes, whole or not at all: a temporary file
// beside it takes its place only once every byte is on the disk. Throws
// FileError and leaves the previous file unchanged when that fails, or when the
// path is something other than a regular file. meanwhile, when given, runs on this
// thread while the bytes are written and synced on another; the file is replaced
// only once both are done, and what it throws leaves the previous file unchanged too.
void writeFileBytes(const QString &path, const QByteArray &bytes, const std::function<void()> &meanwhile = {});

// Splits text at CR LF, lone CR or lone LF and ends every line with CR LF.
// A line break at the very end adds no empty line; empty text stays empty.
QByteArray withCrLfLineEnds(const QByteArray &text);

// Joins lines, each followed by CR LF.
QByteArray crLfLines(const QStringList &lines);

// True when the file exists and is not a folder.
bool fileExists(const QString &path);

// Copies a file byte for byte, replacing the target whole or not at all;
// throws FileError when it cannot.
void copyFileBytes(const QString &from, const QString &to);

// The system's reason for an error number, in Polish where we have a text for it.
QString systemReason(int code);
