/*
 * Builds the edits of a script, makes them and tells where they lie in characters. An edit keeps a
 * copy of the bytes it replaces, and applyFix compares that copy with the script before it copies
 * anything. All edits of a fix count offsets in the unedited script.
 */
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
        // The bounds come first, since sliced must not get a range outside the script. An edit
        // before at is out of order or overlaps: after [4, 8) one at [6, 9) gives nothing.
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

CharacterRange characterRange(const QByteArray &script, const ScriptEdit &edit, TextEncoding encoding)
{
    // Start less column is the line's first byte: 25 - 5 = 20. The clamps keep both ends inside a
    // script that is now shorter.
    const qsizetype start = std::clamp(edit.start - edit.column, qsizetype(0), script.size());
    const qsizetype end = std::clamp(edit.end, start, script.size());
    const int before = int(decodeText(script.mid(start, edit.start - start), encoding).size());
    return {edit.line, before, before + int(decodeText(script.mid(edit.start, end - edit.start), encoding).size())};
}
