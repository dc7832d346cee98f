// The encoding decision and the conversions both ways: whatever is read as Windows-1250 or as
// UTF-8 writes back the same bytes, and the decision agrees with a plain reading of UTF-8.
#include "fuzzing.h"

#include "common/textencoding.h"

#include <QList>
#include <QString>

namespace {

// UTF-8 as the standard defines it, written the slow and obvious way to compare against.
int referenceSequence(const unsigned char *p, qsizetype n)
{
    const unsigned c = p[0];
    int length = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (length == 0 || n < length)
        return 0;
    char32_t code = length == 1 ? c : c & (0xFF >> (length + 1));
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

QByteArray referenceForm(char32_t code)
{
    const int length = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    const unsigned char leads[] = {0, 0x00, 0xC0, 0xE0, 0xF0};
    QByteArray form(length, '\0');
    for (int i = length - 1; i > 0; --i, code >>= 6)
        form[i] = char(0x80 | (code & 0x3F));
    form[0] = char(leads[length] | code);
    return form;
}

bool referenceValid(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = referenceSequence(p + i, bytes.size() - i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const bool valid = isValidUtf8(bytes);
    FUZZ_CHECK(valid == referenceValid(bytes));
    const TextEncoding decided = decideEncoding(bytes);
    FUZZ_CHECK((decided == TextEncoding::Utf8) == (valid || bytes.startsWith("\xEF\xBB\xBF")));

    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        char32_t code = 0;
        const int length = utf8SequenceAt(p + i, bytes.size() - i, code);
        const int expected = p[i] < 0x80 ? 0 : referenceSequence(p + i, bytes.size() - i);
        FUZZ_CHECK(length == expected);
        if (length > 0)
            FUZZ_CHECK(referenceForm(code) == bytes.mid(i, length));
    }

    // Mixed: read sequence by sequence, some byte is no UTF-8 and some sequence spells a
    // character the code page holds (not a C1 control, which no Windows-1250 text has).
    bool foreign = false;
    bool codePageText = false;
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = p[i] < 0x80 ? 1 : referenceSequence(p + i, bytes.size() - i);
        if (length == 0) {
            foreign = true;
            ++i;
            continue;
        }
        const QString character = QString::fromUtf8(bytes.mid(i, length));
        const char32_t code = character.toUcs4().value(0);
        if (code >= 0xA0 && cp1250Byte(code) >= 0)
            codePageText = true;
        i += length;
    }
    const bool mixed = mixesEncodings(bytes);
    FUZZ_CHECK(mixed == (foreign && codePageText));
    FUZZ_CHECK(!mixed || !valid);

    // Read as Windows-1250, every byte comes back, the five the code page leaves undefined too.
    const QByteArray editor = editorBytesOfFile(bytes, TextEncoding::Cp1250);
    FUZZ_CHECK(isValidUtf8(editor));
    QString missing;
    FUZZ_CHECK(fileBytesOfEditor(editor, TextEncoding::Cp1250, &missing) == bytes);
    FUZZ_CHECK(missing.isEmpty());
    const QString cp1250Text = decodeText(bytes, TextEncoding::Cp1250);
    FUZZ_CHECK(cp1250Text.size() == bytes.size());
    FUZZ_CHECK(QString::fromUtf8(editor) == cp1250Text);
    FUZZ_CHECK(encodeText(cp1250Text, TextEncoding::Cp1250, &missing) == bytes);
    FUZZ_CHECK(missing.isEmpty());
    for (const QChar c : cp1250Text)
        FUZZ_CHECK(cp1250Byte(c.unicode()) >= 0);

    // Read as UTF-8 the editor holds the file's own bytes; valid UTF-8 is its characters.
    FUZZ_CHECK(editorBytesOfFile(bytes, TextEncoding::Utf8) == bytes);
    FUZZ_CHECK(fileBytesOfEditor(bytes, TextEncoding::Utf8) == bytes);
    const QString utf8Text = decodeText(bytes, TextEncoding::Utf8);
    if (valid) {
        // The toolkit's own reading drops a leading mark, which the editor shows.
        const QString mark = bytes.startsWith("\xEF\xBB\xBF") ? QStringLiteral("\uFEFF") : QString();
        FUZZ_CHECK(utf8Text == mark + QString::fromUtf8(bytes));
        FUZZ_CHECK(encodeText(utf8Text, TextEncoding::Utf8) == bytes);
    }
    FUZZ_CHECK(decodeText(bytes) == (decided == TextEncoding::Utf8 ? utf8Text : cp1250Text));

    // Text typed into a Windows-1250 script: what the code page holds is written as its byte,
    // the rest as "?" and named once.
    missing.clear();
    const QByteArray written = fileBytesOfEditor(bytes, TextEncoding::Cp1250, &missing);
    FUZZ_CHECK(written.size() <= bytes.size());
    FUZZ_CHECK((written.count('?') > bytes.count('?')) == !missing.isEmpty());
    for (const QChar c : missing)
        FUZZ_CHECK(missing.count(c) == 1 || c.isSurrogate());
    return 0;
}
