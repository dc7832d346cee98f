/*
 * Splits a replacement text once, at construction, into literal pieces and group numbers, so that
 * expanding it for a match only joins the pieces in order.
 */
#include "search/replacetemplate.h"

#include "search/searchtexts.h"

ReplaceTemplate::ReplaceTemplate(const QString &text, bool expression, int groupCount)
{
    if (!expression) {
        m_pieces.append({text});
        return;
    }
    QString literal;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        const bool digit = next >= QLatin1Char('0') && next <= QLatin1Char('9');
        if (c != QLatin1Char('\\') || !(digit || next == QLatin1Char('\\'))) {
            literal += c;
            continue;
        }
        ++i;
        if (next == QLatin1Char('\\')) {
            literal += next;
            continue;
        }
        // A reference is a single digit, so \12 means group 1 followed by the text "2". If several
        // groups are missing, the error names the first of them.
        const int group = next.digitValue();
        if (group > groupCount && m_error.isEmpty())
            m_error = SearchTexts::NoSuchGroup.arg(group).arg(groupCount);
        m_pieces.append({literal});
        m_pieces.append({QString(), group});
        literal.clear();
    }
    m_pieces.append({literal});
}

QString ReplaceTemplate::expand(const QRegularExpressionMatch &match) const
{
    QString out;
    for (const Piece &piece : m_pieces)
        out += piece.group < 0 ? piece.text : match.captured(piece.group);
    return out;
}
