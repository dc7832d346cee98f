#include "campaigns/findingfix.h"

namespace {

// The first byte of the line that holds offset.
qsizetype lineStart(const QByteArray &script, qsizetype offset)
{
    qsizetype start = std::min(offset, script.size());
    while (start > 0 && script[start - 1] != '\n' && script[start - 1] != '\r')
        --start;
    return start;
}

// Lua's count: "\r\n" and "\n\r" are one line end, a lone "\r" or "\n" one too.
int lineOf(const QByteArray &script, qsizetype offset)
{
    int line = 1;
    const qsizetype end = std::min(offset, script.size());
    for (qsizetype i = 0; i < end; ++i) {
        const char c = script[i];
        if (c != '\n' && c != '\r')
            continue;
        ++line;
        if (i + 1 < end && (script[i + 1] == '\n' || script[i + 1] == '\r') && script[i + 1] != c)
            ++i;
    }
    return line;
}

} // namespace

ScriptEdit scriptEdit(const QByteArray &script, qsizetype start, qsizetype end, const QByteArray &replacement, int line)
{
    ScriptEdit edit;
    edit.start = start;
    edit.end = end;
    edit.replaced = script.mid(start, end - start);
    edit.replacement = replacement;
    edit.line = line;
    edit.column = int(start - lineStart(script, start));
    return edit;
}

std::optional<QByteArray> applyFix(const QByteArray &script, const FindingFix &fix)
{
    if (fix.kind != FindingFix::Kind::Edit || fix.edits.isEmpty())
        return std::nullopt;
    QByteArray result;
    result.reserve(script.size());
    qsizetype at = 0;
    for (const ScriptEdit &edit : fix.edits) {
        if (edit.start < at || edit.end < edit.start || edit.end > script.size()
            || QByteArrayView(script).sliced(edit.start, edit.end - edit.start) != edit.replaced)
            return std::nullopt;
        result += QByteArrayView(script).sliced(at, edit.start - at);
        result += edit.replacement;
        at = edit.end;
    }
    result += QByteArrayView(script).sliced(at);
    return result;
}

TextPosition textPosition(const QByteArray &script, qsizetype offset, TextEncoding encoding)
{
    offset = std::clamp(offset, qsizetype(0), script.size());
    const qsizetype start = lineStart(script, offset);
    return {lineOf(script, offset), int(decodeText(script.mid(start, offset - start), encoding).size())};
}
