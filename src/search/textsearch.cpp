/*
 * Decodes bytes into text, finds matches in that text and turns them back into byte ranges.
 * ShownText keeps the byte offset behind each UTF-16 unit, and findAll maps both ends of a match
 * through those offsets. TextSearch compiles its expression in the constructor; if that fails, the
 * stored error makes the searches return nothing. editorRangeOfFileRange does a separate job: it
 * carries a byte range from a CP1250 file over to the editor's UTF-8 bytes.
 */
#include "search/textsearch.h"

#include "common/textencoding.h"

ShownText::ShownText(const QByteArray &bytes, TextEncoding encoding)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    if (std::all_of(data, data + size, [](unsigned char c) { return c < 0x80; })) {
        m_text = QString::fromLatin1(bytes);
        return;
    }
    m_text.reserve(size);
    m_offsets.reserve(std::size_t(size) + 1);
    for (qsizetype i = 0; i < size;) {
        const unsigned char c = data[i];
        char32_t code = 0;
        // A length of 0 stands for one byte read on its own, so ASCII, CP1250 files and bytes that
        // start no valid sequence share the branch below.
        const int length = c < 0x80 || encoding == TextEncoding::Cp1250 ? 0 : utf8SequenceAt(data + i, size - i, code);
        if (length == 0) {
            m_text.append(QChar(cp1250Character(c)));
            m_offsets.push_back(i++);
            continue;
        }
        if (QChar::requiresSurrogates(code)) {
            m_text.append(QChar(QChar::highSurrogate(code)));
            m_text.append(QChar(QChar::lowSurrogate(code)));
            // Both halves of a surrogate pair get the same byte offset, because m_offsets is
            // indexed by UTF-16 unit. A four-byte character at byte 5 adds 5 twice, and the next
            // one starts at 9.
            m_offsets.push_back(i);
        } else {
            m_text.append(QChar(char16_t(code)));
        }
        m_offsets.push_back(i);
        i += length;
    }
    // The extra entry serves a match that ends at the last character: its end index equals the
    // text's size.
    m_offsets.push_back(size);
}

TextSearch::TextSearch(const QString &text, const SearchOptions &options)
    : m_text(text), m_options(options)
{
    if (text.isEmpty())
        return;
    QString pattern = options.regularExpression ? text : QRegularExpression::escape(text);
    // Without the (?:) group, a pattern such as "a|b" would get one word test on each alternative
    // instead of both on the whole.
    if (options.wholeWord)
        pattern = QStringLiteral("(?<!\\w)(?:%1)(?!\\w)").arg(pattern);
    // Lines end at CR LF, CR or LF, as in the editor; "$" stops before any of them.
    pattern.prepend(QStringLiteral("(*ANYCRLF)"));
    // Unicode properties make \w cover letters such as "ą", in step with isWordCharacter, which
    // plain searches use instead.
    QRegularExpression::PatternOptions patternOptions =
        QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;
    if (!options.matchCase)
        patternOptions |= QRegularExpression::CaseInsensitiveOption;
    m_expression = QRegularExpression(pattern, patternOptions);
    if (!m_expression.isValid())
        m_error = m_expression.errorString();
}

QList<QPair<qsizetype, qsizetype>> TextSearch::findAllInText(const QString &text) const
{
    QList<QPair<qsizetype, qsizetype>> matches;
    forEachMatch(text, [&matches](qsizetype start, qsizetype length) {
        matches.append({start, length});
        return true;
    });
    return matches;
}

namespace {

bool isWordCharacter(char32_t code)
{
    return code == U'_' || QChar::isLetterOrNumber(code);
}

} // namespace

bool TextSearch::wordBefore(QStringView text, qsizetype index)
{
    if (index <= 0)
        return false;
    const QChar last = text[index - 1];
    if (last.isLowSurrogate() && index >= 2 && text[index - 2].isHighSurrogate())
        return isWordCharacter(QChar::surrogateToUcs4(text[index - 2], last));
    return isWordCharacter(last.unicode());
}

bool TextSearch::wordAfter(QStringView text, qsizetype index)
{
    if (index >= text.size())
        return false;
    const QChar first = text[index];
    if (first.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate())
        return isWordCharacter(QChar::surrogateToUcs4(first, text[index + 1]));
    return isWordCharacter(first.unicode());
}

QList<ByteRange> TextSearch::findAll(const ShownText &shown) const
{
    QList<ByteRange> ranges;
    for (const auto &[start, length] : findAllInText(shown.text())) {
        const qsizetype first = shown.byteOffset(start);
        ranges.append({first, shown.byteOffset(start + length) - first});
    }
    return ranges;
}

QList<ByteRange> TextSearch::findAll(const QByteArray &bytes) const
{
    if (isEmpty() || !m_error.isEmpty())
        return {};
    return findAll(ShownText(bytes, TextEncoding::Utf8));
}

ByteRange editorRangeOfFileRange(const QByteArray &editorBytes, TextEncoding encoding, const ByteRange &fileRange)
{
    if (encoding == TextEncoding::Utf8)
        return fileRange;
    // Every character of a CP1250 script is one byte of its file, and so is any byte
    // of the editor's that is no UTF-8 sequence.
    const auto *data = reinterpret_cast<const unsigned char *>(editorBytes.constData());
    const qsizetype size = editorBytes.size();
    qsizetype start = -1;
    qsizetype fileOffset = 0;
    qsizetype i = 0;
    char32_t code = 0;
    // Walks the editor's characters while counting one file byte for each. With editor bytes C4 85
    // 62 ("ąb"), file range 1 to 2 starts at editor byte 2 and ends at 3.
    for (; i < size; ++fileOffset) {
        if (fileOffset == fileRange.start)
            start = i;
        if (fileOffset == fileRange.end())
            break;
        const int length = data[i] < 0x80 ? 0 : utf8SequenceAt(data + i, size - i, code);
        i += std::max(1, length);
    }
    // A range that starts at or past the last file byte is not met in the loop and becomes an
    // empty range at the end.
    if (start < 0)
        start = i;
    return {start, i - start};
}
