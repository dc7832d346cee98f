// The recovery journals left in the recovery folder, read as a start-up reads them: the input
// is laid out as that folder (see folderimage.h), then every journal found is read whole.
// A journal that reads is written again the same.
#include "folderimage.h"
#include "fuzzing.h"

#include "common/recoverystore.h"

#include <QFile>

namespace {

void sameJournal(const Journal &a, const Journal &b)
{
    FUZZ_CHECK(a.subject == b.subject);
    FUZZ_CHECK(a.disk.existed == b.disk.existed);
    FUZZ_CHECK(a.disk.size == b.disk.size);
    FUZZ_CHECK(a.disk.modified == b.disk.modified);
    FUZZ_CHECK(a.disk.sha1 == b.disk.sha1);
    FUZZ_CHECK(a.written == b.written);
    FUZZ_CHECK(a.text == b.text);
    FUZZ_CHECK(a.encoding == b.encoding);
}

void roundTrip(const QByteArray &bytes)
{
    const std::optional<Journal> journal = decodeJournal(bytes);
    const std::optional<Journal> header = decodeJournal(bytes, true);
    FUZZ_CHECK(!journal || header);
    if (!journal)
        return;
    const std::optional<Journal> again = decodeJournal(encodeJournal(*journal));
    FUZZ_CHECK(again.has_value());
    sameJournal(*journal, *again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input = fuzzBytes(data, size);
    const QList<ImageEntry> entries = imageEntries(input);
    roundTrip(input);
    for (const ImageEntry &entry : entries)
        roundTrip(entry.bytes);

    const QString root = imageRoot() + QStringLiteral("/recovery");
    writeImage(root, entries);
    RecoveryStore store(root + QLatin1Char('/'));
    QStringList names;
    {
        LeftJournals left(store, QString(), [](const Journal &) { return true; });
        QDateTime newer;
        for (const LeftJournals::Found &found : left.found()) {
            FUZZ_CHECK(found.path.startsWith(root + QLatin1Char('/')));
            FUZZ_CHECK(!newer.isValid() || !found.journal.written.isValid() || found.journal.written <= newer);
            if (found.journal.written.isValid())
                newer = found.journal.written;
            const std::optional<Journal> whole = readJournal(found.path);
            if (whole) {
                Journal header = *whole;
                header.text.clear();
                sameJournal(header, found.journal);
            }
            names << found.path.section(QLatin1Char('/'), -1);
        }
    }
    // The journals of one subject, as an opened mission asks for its own, once the folders are free.
    for (const QString &name : std::as_const(names)) {
        LeftJournals own(store, name, [](const Journal &) { return true; });
        for (const LeftJournals::Found &found : own.found())
            FUZZ_CHECK(found.path.endsWith(QLatin1Char('/') + name));
    }
    return 0;
}
