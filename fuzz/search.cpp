// The find bar's and the campaign search's reading of what the user typed: the search text
// with its options, the replacement template, run over a script's bytes. The input is one byte
// of options (match case, whole words, expression, Windows-1250), then the search text, a NUL,
// the replacement, a NUL and the script's bytes.
#include "fuzzing.h"

#include "search/replacetemplate.h"
#include "search/textsearch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray input = fuzzBytes(data + 1, size - 1);
    const qsizetype searchEnd = input.indexOf('\0');
    const qsizetype replaceEnd = searchEnd < 0 ? -1 : input.indexOf('\0', searchEnd + 1);
    if (replaceEnd < 0)
        return 0;
    SearchOptions options;
    options.matchCase = data[0] & 1;
    options.wholeWord = data[0] & 2;
    options.regularExpression = data[0] & 4;
    const TextEncoding encoding = data[0] & 8 ? TextEncoding::Cp1250 : TextEncoding::Utf8;
    const QString text = QString::fromUtf8(input.left(searchEnd));
    const QString replacement = QString::fromUtf8(input.mid(searchEnd + 1, replaceEnd - searchEnd - 1));
    const QByteArray file = input.mid(replaceEnd + 1);

    const TextSearch search(text, options);
    const ShownText shown(file, encoding);
    const QList<ByteRange> matches = search.findAll(shown);
    FUZZ_CHECK(matches.isEmpty() || (search.error().isEmpty() && !search.isEmpty()));
    qsizetype end = 0;
    for (const ByteRange &match : matches) {
        FUZZ_CHECK(match.length > 0 && match.start >= end && match.end() <= file.size());
        end = match.end();
    }
    FUZZ_CHECK(search.findAllInText(shown.text()).size() == matches.size());

    // The same matches in the editor's bytes of the file, on the same characters.
    const QByteArray editor = editorBytesOfFile(file, encoding);
    const QList<ByteRange> inEditor = search.findAll(editor);
    if (encoding == TextEncoding::Cp1250)
        FUZZ_CHECK(inEditor.size() == matches.size());
    for (qsizetype i = 0; i < matches.size() && encoding == TextEncoding::Cp1250; ++i) {
        const ByteRange range = editorRangeOfFileRange(editor, encoding, matches[i]);
        FUZZ_CHECK(range == inEditor[i]);
        FUZZ_CHECK(decodeText(editor.mid(range.start, range.length), TextEncoding::Utf8)
                   == decodeText(file.mid(matches[i].start, matches[i].length), encoding));
    }

    const int groups = search.error().isEmpty() && !search.isEmpty() ? search.expression().captureCount() : 0;
    const ReplaceTemplate replace(replacement, options.regularExpression, groups);
    if (!replace.error().isEmpty() || !options.regularExpression || matches.isEmpty())
        return 0;
    QRegularExpressionMatchIterator it = search.expression().globalMatch(shown.text());
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString expanded = replace.expand(match);
        // A template without a backslash is its own text.
        if (!replacement.contains(QLatin1Char('\\')))
            FUZZ_CHECK(expanded == replacement);
    }
    return 0;
}
