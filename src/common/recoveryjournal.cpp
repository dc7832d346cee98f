/*
 * Turns a Journal into bytes and back, and reads journals from a data folder. The bytes are a
 * magic line, ten key=value lines in fixed order, an optional encoding line, a blank line and then
 * the raw text. Decoding is strict: a header that departs from this form gives nothing, not a
 * partly filled journal. DiskState uses a SHA-1 of the file's bytes to tell later whether the file
 * on disk is still the one the edits began from.
 */
#include "common/recoveryjournal.h"

#include "common/fileerror.h"
#include "common/textfile.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QList>

#include <iterator>

namespace {

// Compared whole as a journal's first line: changing anything in it makes every journal already on
// disk unreadable.
const QByteArray kMagic = "Grimwake recovery journal 1";
// A header is a few short lines; more than this is not a journal.
constexpr qint64 kHeaderLimit = 64 * 1024;
// The text of the largest script a journal is kept for, and its header.
constexpr qint64 kJournalLimit = qint64(256) * 1024 * 1024 + kHeaderLimit + 2;

// Keys in the order they are written; a header that differs in any of them is not ours.
const char *const kKeys[] = {"game",      "campaign",      "mission",   "file",      "disk-existed",
                             "disk-size", "disk-modified", "disk-sha1", "written",   "length"};
// Written after the keys above; older journals end without it.
const QByteArray kEncodingKey = "encoding=";

QByteArray sha1Of(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

// A line break becomes %0A, so a name cannot end its header line early, and "%" becomes %25, so
// decoded() gets the same text back. "/" and space stay readable.
QByteArray encoded(const QString &text)
{
    return text.toUtf8().toPercentEncoding("/ ");
}

QString decoded(const QByteArray &value)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(value));
}

QByteArray timeText(const QDateTime &time)
{
    return time.isValid() ? QByteArray::number(time.toMSecsSinceEpoch()) : QByteArray("-");
}

// Two kinds of empty result: nullopt means the text is malformed, while an invalid QDateTime is
// the proper reading of "-", written for a time that was not known.
std::optional<QDateTime> parsedTime(const QByteArray &text)
{
    if (text == "-")
        return QDateTime();
    bool ok = false;
    const qint64 ms = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(ms);
}

} // namespace

JournalSubject JournalSubject::of(const QString &gameFolder, const QString &campaign, const QString &mission,
                                  const QString &file)
{
    // canonicalFilePath() gives no trailing slash and is empty for a folder that does not exist;
    // the path is then kept just as it was passed.
    const QString canonical = QFileInfo(gameFolder).canonicalFilePath();
    return {(canonical.isEmpty() ? gameFolder : canonical + QLatin1Char('/')), campaign, mission, file};
}

bool JournalSubject::operator==(const JournalSubject &other) const
{
    return gameFolder == other.gameFolder && campaign == other.campaign && mission == other.mission
        && file == other.file;
}

QString JournalSubject::journalFileName() const
{
    // The parts are encoded before they are joined, so none can contain the separating line break
    // and different subjects give different keys. Changing this key or the 24 digits kept of its
    // hash would leave existing journals under names that are no longer looked for.
    const QByteArray key = encoded(gameFolder) + '\n' + encoded(campaign) + '\n' + encoded(mission) + '\n' + encoded(file);
    return QString::fromLatin1(sha1Of(key).left(24)) + QStringLiteral(".journal");
}

DiskState DiskState::of(bool existed, qint64 size, const QDateTime &modified, const QByteArray &bytes)
{
    DiskState state;
    state.existed = existed;
    // A missing file is stored with size 0 and no time, whatever the caller passed, but its hash
    // is still filled in.
    state.size = existed ? size : 0;
    state.modified = existed ? modified : QDateTime();
    state.sha1 = sha1Of(bytes);
    return state;
}

bool DiskState::differsFrom(const QString &path) const
{
    const QFileInfo info(path);
    if (!info.exists())
        return existed;
    // A different size settles the matter without reading the file.
    if (!existed || !info.isFile() || info.size() != size)
        return true;
    // An equal time says nothing: a rewrite within its resolution, or a tool that set it back.
    try {
        return sha1Of(readFileBytes(path)) != sha1;
    } catch (const FileError &) {
        return true;
    }
}

QByteArray encodeJournal(const Journal &journal)
{
    // Paired with kKeys by index, and decodeJournal() reads them back by the same index: a change
    // of order or a new key has to be made in all three places.
    const QByteArray values[] = {encoded(journal.subject.gameFolder),
                                 encoded(journal.subject.campaign),
                                 encoded(journal.subject.mission),
                                 encoded(journal.subject.file),
                                 journal.disk.existed ? "1" : "0",
                                 QByteArray::number(journal.disk.size),
                                 timeText(journal.disk.modified),
                                 journal.disk.sha1,
                                 timeText(journal.written),
                                 QByteArray::number(journal.text.size())};
    QByteArray out = kMagic + '\n';
    for (int i = 0; i < int(std::size(kKeys)); ++i)
        out += QByteArray(kKeys[i]) + '=' + values[i] + '\n';
    if (journal.encoding)
        out += kEncodingKey + encodingName(*journal.encoding).toLatin1() + '\n';
    out += '\n';
    out.reserve(out.size() + journal.text.size());
    out += journal.text;
    return out;
}

std::optional<Journal> decodeJournal(const QByteArray &bytes, bool headerOnly)
{
    // The first blank line ends the header. Each header line has at least its key, so blank lines
    // inside the text cannot be mistaken for the separator.
    const qsizetype end = bytes.indexOf("\n\n");
    if (end < 0 || end > kHeaderLimit)
        return std::nullopt;
    QList<QByteArray> lines = bytes.left(end).split('\n');
    Journal journal;
    // The magic line and ten keys make 11 lines; a twelfth can only be the encoding. It is taken
    // off here, so both forms meet the same check for 11 below.
    if (lines.size() == 2 + qsizetype(std::size(kKeys))) {
        const QByteArray line = lines.takeLast();
        if (line == kEncodingKey + encodingName(TextEncoding::Utf8).toLatin1())
            journal.encoding = TextEncoding::Utf8;
        else if (line == kEncodingKey + encodingName(TextEncoding::Cp1250).toLatin1())
            journal.encoding = TextEncoding::Cp1250;
        else
            return std::nullopt;
    }
    if (lines.size() != 1 + qsizetype(std::size(kKeys)) || lines.first() != kMagic)
        return std::nullopt;
    QByteArray values[std::size(kKeys)];
    for (int i = 0; i < int(std::size(kKeys)); ++i) {
        const QByteArray prefix = QByteArray(kKeys[i]) + '=';
        if (!lines[i + 1].startsWith(prefix))
            return std::nullopt;
        values[i] = lines[i + 1].mid(prefix.size());
    }
    journal.subject = {decoded(values[0]), decoded(values[1]), decoded(values[2]), decoded(values[3])};
    bool sizeOk = false;
    bool lengthOk = false;
    journal.disk.existed = values[4] == "1";
    journal.disk.size = values[5].toLongLong(&sizeOk);
    const auto modified = parsedTime(values[6]);
    journal.disk.sha1 = values[7];
    const auto written = parsedTime(values[8]);
    const qint64 length = values[9].toLongLong(&lengthOk);
    // The hash must have 40 hex digits even for a missing file, because DiskState::of() hashes the
    // empty bytes then too.
    if (journal.subject.isEmpty() || (values[4] != "0" && values[4] != "1") || !sizeOk || !lengthOk || !modified
        || !written || journal.disk.sha1.size() != 40)
        return std::nullopt;
    journal.disk.modified = *modified;
    journal.written = *written;
    // Returns before the length check, which the cut-off text of a header-only read would fail.
    if (headerOnly)
        return journal;
    const qsizetype textStart = end + 2;
    // Refuses a journal that was cut short or has bytes added: with the text starting at 500 and
    // length=20, the whole must be exactly 520 bytes.
    if (bytes.size() - textStart != length)
        return std::nullopt;
    journal.text = bytes.mid(textStart);
    return journal;
}

std::optional<Journal> readJournal(const DataFolder &folder, const QString &name, bool headerOnly)
{
    try {
        // A header may be exactly kHeaderLimit bytes long, so two more are read to take in the
        // "\n\n" that ends it.
        return headerOnly ? decodeJournal(folder.readStart(name, kHeaderLimit + 2), true)
                          : decodeJournal(folder.read(name, kJournalLimit));
    } catch (const FileError &) {
        return std::nullopt;
    }
}

std::optional<Journal> readJournal(const QString &path, bool headerOnly)
{
    const QFileInfo info(path);
    try {
        return readJournal(DataFolder::open(info.path(), false), info.fileName(), headerOnly);
    } catch (const FileError &) {
        return std::nullopt;
    }
}
