#pragma once

#include "common/textencoding.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <vector>

struct SearchOptions
{
    bool matchCase = false;
    bool wholeWord = false;
    bool regularExpression = false;
};

// A run of bytes of a file or of the editor's text.
struct ByteRange
{
    qsizetype start = 0;
    qsizetype length = 0;

    qsizetype end() const { return start + length; }
    bool operator==(const ByteRange &other) const { return start == other.start && length == other.length; }
};

// Bytes read as the editor shows them. A CP1250 file is read byte by byte. In UTF-8
// every valid sequence is its character and any other byte is read as its CP1250
// character (the editor shows such a byte as its code), so a word typed in Polish
// also finds Polish text in a script that mixes both encodings.
class ShownText
{
public:
    ShownText(const QByteArray &bytes, TextEncoding encoding);

    const QString &text() const { return m_text; }
    // The byte at which the character at index starts; index == text().size() gives the end.
    qsizetype byteOffset(qsizetype index) const
    {
        return m_offsets.empty() ? index : m_offsets[std::size_t(index)];
    }

private:
    QString m_text;
    // Empty when the bytes are ASCII: then every index is its own byte offset.
    std::vector<qsizetype> m_offsets;
};

// A search text with its options, compiled once and run over bytes.
class TextSearch
{
public:
    TextSearch() = default;
    TextSearch(const QString &text, const SearchOptions &options);

    QString text() const { return m_text; }
    SearchOptions options() const { return m_options; }
    bool isEmpty() const { return m_text.isEmpty(); }
    // Why the search cannot run (a regular expression that does not compile), else empty.
    QString error() const { return m_error; }
    // Every match in the editor's bytes in order, none empty and none overlapping; nothing
    // when empty or in error.
    QList<ByteRange> findAll(const QByteArray &editorBytes) const;
    QList<ByteRange> findAll(const ShownText &shown) const;
    // The compiled search, for the groups of a match; valid unless empty or in error.
    const QRegularExpression &expression() const { return m_expression; }
    // The same, in characters of the shown text.
    QList<QPair<qsizetype, qsizetype>> findAllInText(const QString &text) const;
    // Calls found(start, length) for each match in text, in order, until it returns false.
    // Plain text is found without the expression: no object is made per match.
    template <typename Found>
    void forEachMatch(QStringView text, Found &&found) const;

private:
    // Whether the character that ends (before) or starts (after) at index is a word's (\w: a
    // letter, digit or "_"), as the expression's whole-word test reads it.
    static bool wordBefore(QStringView text, qsizetype index);
    static bool wordAfter(QStringView text, qsizetype index);

    QString m_text;
    SearchOptions m_options;
    QRegularExpression m_expression;
    QString m_error;
};

template <typename Found>
void TextSearch::forEachMatch(QStringView text, Found &&found) const
{
    if (isEmpty() || !m_error.isEmpty())
        return;
    if (m_options.regularExpression) {
        QRegularExpressionMatchIterator it = m_expression.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            if (match.capturedLength() > 0 && !found(match.capturedStart(), match.capturedLength()))
                return;
        }
        return;
    }
    const Qt::CaseSensitivity sensitivity = m_options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const qsizetype length = m_text.size();
    for (qsizetype at = text.indexOf(m_text, 0, sensitivity); at >= 0;) {
        if (m_options.wholeWord && (wordBefore(text, at) || wordAfter(text, at + length))) {
            at = text.indexOf(m_text, at + 1, sensitivity);
            continue;
        }
        if (!found(at, length))
            return;
        at = text.indexOf(m_text, at + length, sensitivity);
    }
}

// Where a range of a file's bytes lies in the editor's bytes of that file.
ByteRange editorRangeOfFileRange(const QByteArray &editorBytes, TextEncoding encoding, const ByteRange &fileRange);
