/*
 * Converts script text between UTF-8 and CP1250, for whole files and for single characters.
 * decideEncoding picks one encoding from a file's bytes, and the conversions take that choice as
 * an argument rather than deciding again. Every read of UTF-8 goes through utf8SequenceAt, which
 * checks one sequence and leaves it to the caller what to do with a byte that starts none. The way
 * to CP1250 uses a reverse table, built from kCp1250 on first use, so the two directions cannot
 * disagree.
 */
#include "common/textencoding.h"

#include <array>

namespace {

// CP1250 bytes 0x80 to 0xFF. The five bytes the code page leaves undefined (0x81, 0x83,
// 0x88, 0x90, 0x98) keep their value as a control character: they never match a typed
// letter and go back to the same byte.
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

// Every character of the table lies below this.
constexpr char32_t kTableLimit = 0x2200;

const QByteArray kByteOrderMark("\xEF\xBB\xBF");

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The reverse of the table, so a 5 MB save looks each character up once.
const std::array<unsigned char, kTableLimit> &cp1250Bytes()
{
    // Built on the first call and kept for the program's life; the language makes this
    // initialization safe between threads. A slot left at 0 means the code page has no such
    // character. ASCII slots stay 0 too, because cp1250Byte answers those before it looks here.
    static const auto bytes = [] {
        std::array<unsigned char, kTableLimit> out{};
        for (std::size_t i = 0; i < kCp1250.size(); ++i)
            out[kCp1250[i]] = static_cast<unsigned char>(0x80 + i);
        return out;
    }();
    return bytes;
}

void addMissing(QString *missing, char32_t code)
{
    if (!missing)
        return;
    // Not fromUcs4(&code, 1): that takes U+FEFF for a byte-order mark and gives nothing.
    const QString character = QStringView(QChar::fromUcs4(code)).toString();
    // The list is never cleared here, so a caller may gather characters over several calls with
    // the same string.
    if (!missing->contains(character))
        missing->append(character);
}

void appendCharacter(QString &text, char32_t code)
{
    // Beyond U+FFFF one character takes two UTF-16 units: U+1F600 becomes 0xD83D 0xDE00.
    if (QChar::requiresSurrogates(code)) {
        text.append(QChar(QChar::highSurrogate(code)));
        text.append(QChar(QChar::lowSurrogate(code)));
    } else {
        text.append(QChar(char16_t(code)));
    }
}

} // namespace

// Needs n of at least 1, since p[0] is read unchecked. An ASCII byte also gives 0, so callers
// handle those first. After a 0, code may hold a partial value and must not be used.
int utf8SequenceAt(const unsigned char *p, qsizetype n, char32_t &code)
{
    const unsigned char c = p[0];
    int length = 0;
    // The range of the second byte, narrowed for four lead bytes: after 0xE0 and 0xF0 it shuts out
    // overlong forms, after 0xED the surrogates, after 0xF4 anything above U+10FFFF. 0xC0 and 0xC1
    // could only begin overlong forms, so no branch takes them.
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        code = c & 0x0F;
        if (c == 0xE0)
            low = 0xA0;
        else if (c == 0xED)
            high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        code = c & 0x07;
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // The length is tested first, so a sequence cut off by the end of the data is refused without
    // reading past it.
    if (n < length || p[1] < low || p[1] > high)
        return 0;
    for (int i = 1; i < length; ++i) {
        if (!isContinuation(p[i]))
            return 0;
        // Each further byte adds six bits: for 0xC5 0x82, 0x05 shifted by six is 0x140, and 0x02
        // makes it 0x142, "ł".
        code = (code << 6) | (p[i] & 0x3F);
    }
    return length;
}

bool isValidUtf8(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    char32_t code = 0;
    for (qsizetype i = 0; i < size;) {
        if (data[i] < 0x80) {
            ++i;
            continue;
        }
        const int length = utf8SequenceAt(data + i, size - i, code);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

bool mixesEncodings(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    char32_t code = 0;
    bool foreign = false;
    bool utf8Text = false;
    for (qsizetype i = 0; i < size && !(foreign && utf8Text);) {
        if (data[i] < 0x80) {
            ++i;
            continue;
        }
        const int length = utf8SequenceAt(data + i, size - i, code);
        // Only one byte is skipped, so a valid sequence starting at the very next byte is still
        // seen.
        if (length == 0) {
            foreign = true;
            ++i;
            continue;
        }
        // The lead bytes that spell the code page's own characters in UTF-8 (Â Ă Ä Ĺ â) are no
        // Polish letters; the ones that are (Ó Ń Ę Ć ó ń ę ć) lead to Cyrillic, IPA, CJK and
        // unassigned planes instead.
        if (code >= 0xA0 && cp1250Byte(code) >= 0)
            utf8Text = true;
        // A valid sequence outside the code page is stepped over and sets neither flag: "ÓŁ" in
        // CP1250 is 0xD3 0xA3, which reads as U+04E3.
        i += length;
    }
    return foreign && utf8Text;
}

TextEncoding decideEncoding(const QByteArray &fileBytes)
{
    // An empty file counts as valid, so it is UTF-8.
    if (fileBytes.startsWith(kByteOrderMark) || isValidUtf8(fileBytes))
        return TextEncoding::Utf8;
    return TextEncoding::Cp1250;
}

QString encodingName(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1250");
}

char16_t cp1250Character(unsigned char byte)
{
    return byte < 0x80 ? char16_t(byte) : kCp1250[byte - 0x80];
}

int cp1250Byte(char32_t character)
{
    if (character < 0x80)
        return int(character);
    // Keeps the index below inside the table.
    if (character >= kTableLimit)
        return -1;
    const unsigned char byte = cp1250Bytes()[character];
    // 0 can only mean "none" here, as U+0000 has already returned above.
    return byte == 0 ? -1 : byte;
}

QByteArray editorBytesOfFile(const QByteArray &fileBytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8)
        return fileBytes;
    // Every character of the code page takes two or three bytes in UTF-8.
    QByteArray out(fileBytes.size() * 3, Qt::Uninitialized);
    char *to = out.data();
    for (const char c : fileBytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            *to++ = c;
            continue;
        }
        // Byte 0xB3 is U+0142 and becomes 0xC5 0x82; byte 0x80 is U+20AC and becomes 0xE2 0x82
        // 0xAC.
        const char16_t character = kCp1250[byte - 0x80];
        if (character < 0x800) {
            *to++ = char(0xC0 | character >> 6);
        } else {
            *to++ = char(0xE0 | character >> 12);
            *to++ = char(0x80 | (character >> 6 & 0x3F));
        }
        *to++ = char(0x80 | (character & 0x3F));
    }
    out.truncate(to - out.constData());
    return out;
}

QByteArray fileBytesOfEditor(const QByteArray &editorBytes, TextEncoding encoding, QString *missing)
{
    if (encoding == TextEncoding::Utf8)
        return editorBytes;
    const auto *data = reinterpret_cast<const unsigned char *>(editorBytes.constData());
    const qsizetype size = editorBytes.size();
    // Large enough, since a sequence of two to four bytes shrinks to one and other bytes are
    // copied singly.
    QByteArray out(size, Qt::Uninitialized);
    char *to = out.data();
    // The mark says UTF-8; a CP1250 file has no place for it.
    qsizetype i = editorBytes.startsWith(kByteOrderMark) ? kByteOrderMark.size() : 0;
    char32_t code = 0;
    while (i < size) {
        const unsigned char c = data[i];
        if (c < 0x80) {
            *to++ = char(c);
            ++i;
            continue;
        }
        const int length = utf8SequenceAt(data + i, size - i, code);
        if (length == 0) {
            *to++ = char(c);
            ++i;
            continue;
        }
        i += length;
        // A byte-order mark further inside the text arrives here as U+FEFF and becomes "?".
        const int byte = cp1250Byte(code);
        if (byte < 0) {
            addMissing(missing, code);
            *to++ = '?';
        } else {
            *to++ = char(byte);
        }
    }
    out.truncate(to - out.constData());
    return out;
}

QString decodeText(const QByteArray &bytes, TextEncoding encoding)
{
    QString text;
    // Enough for any input: no byte yields more than one UTF-16 unit, and a four-byte sequence
    // yields two.
    text.reserve(bytes.size());
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    char32_t code = 0;
    for (qsizetype i = 0; i < size;) {
        const unsigned char c = data[i];
        const int length =
            c < 0x80 || encoding == TextEncoding::Cp1250 ? 0 : utf8SequenceAt(data + i, size - i, code);
        // ASCII, CP1250 text and stray bytes in UTF-8 text share this path: a lone 0xF3 reads as
        // "ó". A leading byte-order mark is not dropped but becomes U+FEFF.
        if (length == 0) {
            text.append(QChar(cp1250Character(c)));
            ++i;
        } else {
            appendCharacter(text, code);
            i += length;
        }
    }
    return text;
}

QString decodeText(const QByteArray &fileBytes)
{
    return decodeText(fileBytes, decideEncoding(fileBytes));
}

QByteArray encodeText(const QString &text, TextEncoding encoding, QString *missing)
{
    // The detour through UTF-8 keeps one set of rules for "?" and *missing; for CP1250, a U+FEFF
    // at the start of the text is dropped as a mark.
    return fileBytesOfEditor(text.toUtf8(), encoding, missing);
}
