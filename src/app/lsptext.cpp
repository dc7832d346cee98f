/*
 * Converts between a client's line and character positions and indexes into a QString, with
 * characters counted in UTF-16 units or UTF-8 bytes. The table of line starts is derived from the
 * text, so construction and replacement both rebuild it, and the lookups rely on the two matching.
 * Positions out of range are clamped, not refused. LineShift compares two texts to carry line
 * numbers from one to the other.
 */
#include "app/lsptext.h"

#include <algorithm>
#include <climits>

namespace {

// The UTF-8 bytes of the character that starts at text[i], and the code units it takes.
std::pair<int, int> utf8Length(const QString &text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
        return {4, 2};
    // A surrogate without its partner lands here too and counts as three bytes, one unit.
    return {c < 0x80 ? 1 : c < 0x800 ? 2 : 3, 1};
}

} // namespace

LspText::LspText(const QString &text) : m_text(text)
{
    findLines();
}

void LspText::findLines()
{
    // The leading 0 gives even an empty text one line, so positionOf finds a start at or below any
    // clamped index.
    m_lineStarts = {0};
    const qsizetype size = m_text.size();
    const QChar *data = m_text.constData();
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] == QLatin1Char('\r')) {
            // Stepping over the \n makes \r\n one break: "a\r\nb" has starts 0 and 3.
            if (i + 1 < size && data[i + 1] == QLatin1Char('\n'))
                ++i;
            m_lineStarts.append(i + 1);
        } else if (data[i] == QLatin1Char('\n')) {
            m_lineStarts.append(i + 1);
        }
    }
}

qsizetype LspText::lineStart(int line) const
{
    if (line < 0)
        return 0;
    return line < m_lineStarts.size() ? m_lineStarts[line] : m_text.size();
}

QStringView LspText::line(int line) const
{
    if (line < 0 || line >= m_lineStarts.size())
        return {};
    const qsizetype start = m_lineStarts[line];
    qsizetype end = line + 1 < m_lineStarts.size() ? m_lineStarts[line + 1] : m_text.size();
    while (end > start && (m_text[end - 1] == QLatin1Char('\n') || m_text[end - 1] == QLatin1Char('\r')))
        --end;
    return QStringView(m_text).mid(start, end - start);
}

qsizetype LspText::indexOf(const LspPosition &position, PositionEncoding encoding) const
{
    if (position.line < 0)
        return 0;
    if (position.line >= m_lineStarts.size())
        return m_text.size();
    const QStringView text = line(position.line);
    const qsizetype start = m_lineStarts[position.line];
    const qint64 wanted = std::max(0, position.character);
    if (encoding == PositionEncoding::Utf16) {
        qsizetype at = std::min<qint64>(wanted, text.size());
        // Half of a surrogate pair is no place in the text.
        if (at > 0 && at < text.size() && text[at].isLowSurrogate() && text[at - 1].isHighSurrogate())
            --at;
        return start + at;
    }
    qint64 bytes = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        const auto [length, units] = utf8Length(m_text, start + at);
        // A character counts only if all its bytes fit, so a position inside one falls back to its
        // start: in "éa", byte 1 gives index 0 and byte 2 index 1.
        if (bytes + length > wanted)
            break;
        bytes += length;
        at += units;
    }
    return start + at;
}

LspPosition LspText::positionOf(qsizetype index, PositionEncoding encoding) const
{
    index = std::clamp<qsizetype>(index, 0, m_text.size());
    const int line = int(std::upper_bound(m_lineStarts.cbegin(), m_lineStarts.cend(), index) - m_lineStarts.cbegin()) - 1;
    const qsizetype start = m_lineStarts[line];
    const qsizetype end = start + this->line(line).size();
    // An index within the line break moves back to the end of the line's text.
    index = std::min(index, end);
    if (encoding == PositionEncoding::Utf16)
        return {line, int(index - start)};
    qint64 bytes = 0;
    for (qsizetype i = start; i < index;) {
        const auto [length, units] = utf8Length(m_text, i);
        bytes += length;
        i += units;
    }
    return {line, int(std::min<qint64>(bytes, INT_MAX))};
}

void LspText::replace(qsizetype from, qsizetype to, const QString &with)
{
    from = std::clamp<qsizetype>(from, 0, m_text.size());
    // A reversed range becomes an insertion at from.
    to = std::clamp<qsizetype>(to, from, m_text.size());
    m_text.replace(from, to - from, with);
    findLines();
}

LineShift::LineShift(const LspText &before, const LspText &after)
    : m_linesBefore(before.lineCount()), m_delta(after.lineCount() - before.lineCount())
{
    const int shorter = std::min(before.lineCount(), after.lineCount());
    while (m_same < shorter && before.line(m_same) == after.line(m_same))
        ++m_same;
    // The bound keeps a line already matched from the top from being matched again from the
    // bottom.
    while (m_sameAfter < shorter - m_same
           && before.line(before.lineCount() - 1 - m_sameAfter) == after.line(after.lineCount() - 1 - m_sameAfter))
        ++m_sameAfter;
}

std::optional<int> LineShift::map(int line) const
{
    if (line < m_same)
        return line;
    if (line >= m_linesBefore - m_sameAfter && line < m_linesBefore)
        return line + m_delta;
    return std::nullopt;
}
