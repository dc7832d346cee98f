/*
 * Turns text into a form that shows its control characters instead of obeying them. inertLine
 * replaces each such character with a backslash escape, by letter where namedEscape has one and by
 * byte values otherwise. plainToolTip runs it on each line of a longer text, then escapes the
 * markup if Qt would take the text for rich text.
 */
#include "common/inerttext.h"

#include <QStringList>

#include <algorithm>

namespace {

// Marks that turn the direction of the text after them count too: shown as they are, they
// could make a finding read other than it is.
bool isLineBreakOrControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029 || c == 0x200e || c == 0x200f
        || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

char namedEscape(char16_t c)
{
    switch (c) {
    case '\a':
        return 'a';
    case '\b':
        return 'b';
    case '\t':
        return 't';
    case '\n':
        return 'n';
    case '\v':
        return 'v';
    case '\f':
        return 'f';
    case '\r':
        return 'r';
    default:
        // Zero means no letter exists, which sends inertLine on to the byte values.
        return 0;
    }
}

} // namespace

QString inertLine(const QString &text, Tabs tabs)
{
    const auto escaped = [tabs](char16_t c) { return isLineBreakOrControl(c) && !(c == '\t' && tabs == Tabs::Kept); };
    if (std::none_of(text.cbegin(), text.cend(), [&](QChar c) { return escaped(c.unicode()); }))
        return text;
    QString line;
    line.reserve(text.size() + 16);
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (!escaped(code)) {
            line += c;
            continue;
        }
        line += QLatin1Char('\\');
        if (const char named = namedEscape(code)) {
            line += QLatin1Char(named);
            continue;
        }
        // Each UTF-8 byte becomes three decimal digits: U+202E gives \226\128\174. The padding
        // keeps a digit that follows apart, so 0x01 before "5" reads \0015.
        const QByteArray bytes = QString(c).toUtf8();
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (i > 0)
                line += QLatin1Char('\\');
            line += QString::number(uchar(bytes[i])).rightJustified(3, QLatin1Char('0'));
        }
    }
    return line;
}

QString plainToolTip(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        // The "\r" of a "\r\n" ending goes first, or inertLine would show it as an escape.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        line = inertLine(line, Tabs::Kept);
    }
    // What Qt looks at to tell rich text: a "<" or an entity on the first line.
    const QString &first = lines.first();
    if (!first.contains(QLatin1Char('<')) && !first.contains(QLatin1Char('&')))
        return lines.join(QLatin1Char('\n'));
    // Every line is escaped, not just the first, because the paragraph tag below makes the whole
    // text rich.
    for (QString &line : lines)
        line = line.toHtmlEscaped();
    return QStringLiteral("<p style='white-space:pre-wrap'>") + lines.join(QStringLiteral("<br>")) + QStringLiteral("</p>");
}
