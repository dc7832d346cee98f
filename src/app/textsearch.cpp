/*
 * Finds text in a script's bytes and reports the matches as byte ranges. ShownText decodes the
 * bytes to UTF-16 and records for each unit the byte it came from; TextSearch runs its expression
 * on that text and maps the matches back through those offsets. Pure ASCII needs no offset table,
 * as both positions are equal there. bytesInEncodingOf goes the other way and encodes text to suit
 * a file's existing bytes.
 */
#include "app/textsearch.h"

#include <array>

namespace {

// CP1250 bytes 0x80 to 0xFF. Bytes the code page leaves undefined keep their
// value as a control character, so they never match a typed letter.
constexpr std::array<char16_t, 128> kCp1250 = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at p (at most n bytes there) and its code point; 0 when invalid.
int utf8Sequence(const unsigned char *p, qsizetype n, char32_t &code)
{
    const unsigned char c = p[0];
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;
    // 0x80 to 0xBF cannot start a sequence, and 0xC0 and 0xC1 could only encode ASCII in two
    // bytes, so the first range starts at 0xC2.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        code = c & 0x0F;
        // After 0xE0 a second byte below 0xA0 would be an overlong form; after 0xED one above 0x9F
        // would give a surrogate, which UTF-8 does not allow.
        if (c == 0xE0)
            low = 0xA0;
        else if (c == 0xED)
            high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        code = c & 0x07;
        // The narrower ranges exclude overlong forms after 0xF0 and code points above 0x10FFFF
        // after 0xF4.
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // The length is tested first, so a sequence cut off at the end of the data is rejected without
    // reading past it.
    if (n < length || p[1] < low || p[1] > high)
        return 0;
    // Each further byte adds six bits: C4 85 starts with 4 and becomes (4 << 6) | 5 = 0x105.
    for (int i = 1; i < length; ++i) {
        if (!isContinuation(p[i]))
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    return length;
}

bool isAscii(const QByteArray &bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Requires the whole array to be valid; ASCII and empty input count as UTF-8 too.
bool isUtf8(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    char32_t code = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        if (data[i] < 0x80) {
            ++i;
            continue;
        }
        const int length = utf8Sequence(data + i, bytes.size() - i, code);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// Gives -1 for a character outside the code page, surrogate halves included. U+0105 is found at
// index 0x39 and gives 0xB9.
int cp1250Byte(char16_t c)
{
    if (c < 0x80)
        return c;
    for (std::size_t i = 0; i < kCp1250.size(); ++i) {
        if (kCp1250[i] == c)
            return int(0x80 + i);
    }
    return -1;
}

} // namespace

ShownText::ShownText(const QByteArray &bytes)
{
    if (isAscii(bytes)) {
        m_text = QString::fromLatin1(bytes);
        return;
    }
    m_text.reserve(bytes.size());
    // Text never has more UTF-16 units than there are bytes; the extra entry is for the end of the
    // text.
    m_offsets.reserve(std::size_t(bytes.size()) + 1);
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    // The bytes 61 C4 85 62 become three characters with the offsets 0, 1, 3 and, for the end, 4.
    for (qsizetype i = 0; i < size;) {
        const unsigned char c = data[i];
        if (c < 0x80) {
            m_text.append(QChar(c));
            m_offsets.push_back(i++);
            continue;
        }
        char32_t code = 0;
        const int length = utf8Sequence(data + i, size - i, code);
        // Only this byte is read as CP1250; decoding resumes at the next one, so valid sequences
        // elsewhere still decode, though one such byte clears m_utf8 for the whole text.
        if (length == 0) {
            m_utf8 = false;
            m_text.append(QChar(kCp1250[c - 0x80]));
            m_offsets.push_back(i++);
            continue;
        }
        // Both halves of a surrogate pair get the offset of the same sequence, which keeps one
        // entry per UTF-16 unit.
        if (QChar::requiresSurrogates(code)) {
            m_text.append(QChar(QChar::highSurrogate(code)));
            m_text.append(QChar(QChar::lowSurrogate(code)));
            m_offsets.push_back(i);
        } else {
            m_text.append(QChar(char16_t(code)));
        }
        m_offsets.push_back(i);
        i += length;
    }
    // Lets a match that reaches the end of the text find its end offset.
    m_offsets.push_back(size);
}

TextSearch::TextSearch(const QString &text, const SearchOptions &options)
    : m_text(text), m_options(options)
{
    if (text.isEmpty())
        return;
    // Plain text is escaped so that its punctuation matches literally. The whole-word form groups
    // the pattern, so in "a|b" both alternatives are bounded, and (*ANYCRLF) goes on last because
    // it counts only at the very start.
    QString pattern = options.regularExpression ? text : QRegularExpression::escape(text);
    if (options.wholeWord)
        pattern = QStringLiteral("(?<!\\w)(?:%1)(?!\\w)").arg(pattern);
    // Lines end at CR LF, CR or LF, as in the editor; "$" stops before any of them.
    pattern.prepend(QStringLiteral("(*ANYCRLF)"));
    // Multiline lets "^" and "$" match at each line; the Unicode properties make \w include
    // letters such as U+0105, which the whole-word test relies on.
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
    if (isEmpty() || !m_error.isEmpty())
        return matches;
    QRegularExpressionMatchIterator it = m_expression.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // A pattern such as "x*" also matches between characters; these empty matches are dropped.
        if (match.capturedLength() > 0)
            matches.append({match.capturedStart(), match.capturedLength()});
    }
    return matches;
}

QList<ByteRange> TextSearch::findAll(const ShownText &shown) const
{
    QList<ByteRange> ranges;
    for (const auto &[start, length] : findAllInText(shown.text())) {
        // Start and end are mapped separately, as lengths differ: in the bytes 61 C4 85 62 the
        // match at 1 of length 1 becomes the range at 1 of length 2.
        const qsizetype first = shown.byteOffset(start);
        ranges.append({first, shown.byteOffset(start + length) - first});
    }
    return ranges;
}

QList<ByteRange> TextSearch::findAll(const QByteArray &bytes) const
{
    // Tested here as well, to avoid decoding the bytes for a search that can find nothing.
    if (isEmpty() || !m_error.isEmpty())
        return {};
    return findAll(ShownText(bytes));
}

QByteArray bytesInEncodingOf(const QString &text, const QByteArray &fileBytes)
{
    if (isUtf8(fileBytes))
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // One character that CP1250 lacks turns the whole text to UTF-8, so the result never mixes
        // the two encodings.
        const int byte = cp1250Byte(c.unicode());
        if (byte < 0)
            return text.toUtf8();
        out.append(char(byte));
    }
    return out;
}
