#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A folder tree made from one fuzz input, so that a reader of its own folder meets the input as
// files. The input is a list of entries: a line "@@ path/in/the/tree" and then the file's bytes
// up to the line of the next entry; a path ending in "/" is an empty folder. In a path, "<text>"
// stands for the hex SHA-1 of text, as the history names its folders.
struct ImageEntry
{
    QString path;
    QByteArray bytes;
};

QList<ImageEntry> imageEntries(const QByteArray &input);

// The SHA-1 of text's UTF-8 bytes in hex.
QString sha1Name(const QString &text);

// Lays the entries out under root, which is emptied first, each file last changed long ago. A
// path that would lead outside root ("..", an absolute path) is left out, as is one the file
// system refuses.
void writeImage(const QString &root, const QList<ImageEntry> &entries);

// A folder of this process's own for the trees, removed when the process ends normally.
QString imageRoot();
