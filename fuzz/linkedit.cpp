// The link edit of the mission graph on any script: the input's first byte chooses the field
// (and the choice window), the second the mission (255: remove the link), the rest is the
// script. An edit done once can be done again and changes nothing more; an added or replaced
// line can be taken back.
#include "fuzzing.h"

#include "campaigns/linkedit.h"

#include <QRegularExpression>

namespace {

QList<QByteArray> linesOf(const QByteArray &script)
{
    return script.split('\n');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int which = 1 + data[0] % 3;
    const bool choiceWindow = data[0] & 4;
    const int target = data[1] == 255 ? -1 : data[1];
    const QByteArray script = fuzzBytes(data + 2, size - 2);

    const LinkEdit edit = editLinkLine(script, which, target, choiceWindow);
    FUZZ_CHECK(edit.refusal.isEmpty() != edit.bytes.isEmpty());
    if (!edit.refusal.isEmpty())
        return 0;
    FUZZ_CHECK(edit.line >= 1);

    const LinkEdit again = editLinkLine(edit.bytes, which, target, choiceWindow);
    if (target < 0) {
        // Removed, the field is no longer set: removing it again is refused.
        FUZZ_CHECK(!again.refusal.isEmpty());
        return 0;
    }
    FUZZ_CHECK(again.refusal.isEmpty());
    FUZZ_CHECK(again.bytes == edit.bytes);
    FUZZ_CHECK(again.line == edit.line);

    const QList<QByteArray> before = linesOf(script);
    const QList<QByteArray> after = linesOf(edit.bytes);
    if (after.size() > before.size()) {
        // An added line goes again with a removal; a last line without a line end keeps the
        // one it was given.
        const LinkEdit undone = editLinkLine(edit.bytes, which, -1, choiceWindow);
        FUZZ_CHECK(undone.refusal.isEmpty());
        FUZZ_CHECK(undone.bytes == script || (!script.endsWith('\n') && undone.bytes.startsWith(script)
                                              && undone.bytes.size() - script.size() <= 2));
        return 0;
    }
    // A replaced line: the old value is set again, in the generator's form.
    FUZZ_CHECK(after.size() == before.size());
    const QByteArray old = before.value(edit.line - 1);
    static const QRegularExpression value(QStringLiteral("=\\s*(-?\\d+)"));
    const QRegularExpressionMatch match = value.match(QString::fromLatin1(old));
    FUZZ_CHECK(match.hasMatch());
    bool ok = false;
    const int oldTarget = match.captured(1).toInt(&ok);
    if (!ok || oldTarget < 0)
        return 0;
    const LinkEdit undone = editLinkLine(edit.bytes, which, oldTarget, choiceWindow);
    FUZZ_CHECK(undone.refusal.isEmpty());
    const QList<QByteArray> restored = linesOf(undone.bytes);
    FUZZ_CHECK(restored.size() == before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        FUZZ_CHECK(i == edit.line - 1 || restored[i] == before[i]);
    const LinkEdit redone = editLinkLine(undone.bytes, which, target, choiceWindow);
    FUZZ_CHECK(redone.bytes == edit.bytes);
    return 0;
}
