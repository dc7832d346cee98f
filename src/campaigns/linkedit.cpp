#include "campaigns/linkedit.h"

#include "campaigns/campaigncheck.h"
#include "campaigns/checktexts.h"
#include "wizard/missionscript.h"

#include <QList>
#include <QRegularExpression>

namespace {

struct Line
{
    qsizetype start = 0; // the first byte
    qsizetype end = 0;   // the first byte of its line end
    qsizetype next = 0;  // the first byte of the next line
    QString text;        // Latin-1: every byte one character, so offsets and ASCII keep
    int depth = 0;       // the blocks open where it starts
};

QList<Line> linesOf(const QByteArray &script)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < script.size()) {
        Line line;
        line.start = start;
        qsizetype newline = script.indexOf('\n', start);
        line.next = newline < 0 ? script.size() : newline + 1;
        line.end = newline < 0 ? script.size() : newline;
        if (line.end > start && script[line.end - 1] == '\r')
            --line.end;
        line.text = QString::fromLatin1(script.constData() + start, line.end - start);
        lines.append(line);
        start = line.next;
    }
    return lines;
}

// The depth of nested blocks at the start of each line: function, if, do and
// repeat open one, end and until close one. Strings and comments are left out.
void measureDepths(QList<Line> &lines)
{
    static const QRegularExpression strings(QStringLiteral(R"("(\\.|[^"\\])*"|'(\\.|[^'\\])*'|--.*$)"));
    static const QRegularExpression words(QStringLiteral(R"(\b(function|if|do|repeat|end|until)\b)"));
    int depth = 0;
    for (Line &line : lines) {
        line.depth = depth;
        QString code = line.text;
        code.replace(strings, QStringLiteral(" "));
        for (auto match = words.globalMatch(code); match.hasNext();) {
            const QString word = match.next().captured(1);
            depth += word == QLatin1String("end") || word == QLatin1String("until") ? -1 : 1;
        }
    }
}

bool isComment(const QString &text)
{
    return text.trimmed().startsWith(QLatin1String("--"));
}

QString indentOf(const QString &text)
{
    qsizetype n = 0;
    while (n < text.size() && (text[n] == QLatin1Char(' ') || text[n] == QLatin1Char('\t')))
        ++n;
    return text.left(n);
}

// The field a line of the form "NewMission.Name = ..." sets; empty for other lines.
QString fieldOf(const QString &text)
{
    static const QRegularExpression field(QStringLiteral(R"(^\s*NewMission\.([A-Za-z_][A-Za-z0-9_]*)\s*=(?!=))"));
    const QRegularExpressionMatch match = field.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Where the generator writes a field among the others; -1 for a field it never writes.
int rankOf(const QString &name, bool last)
{
    const QList<MissionScriptField> &fields = MissionScriptFields();
    int rank = -1;
    for (int i = 0; i < fields.size(); ++i) {
        const MissionScriptField &field = fields[i];
        const bool numbered = field.kind == MissionScriptField::Kind::PointList && name.startsWith(field.name)
                           && name.size() > field.name.size() && name.sliced(field.name.size()).toInt() > 0;
        if (field.name == name || numbered) {
            rank = i;
            if (!last)
                break;
        }
    }
    return rank;
}

QByteArray lineEndOf(const QByteArray &script, const Line &line)
{
    return script.mid(line.end, line.next - line.end);
}

LinkEdit refused(const QString &reason)
{
    LinkEdit edit;
    edit.refusal = reason;
    return edit;
}

} // namespace

LinkEdit editLinkLine(const QByteArray &script, int which, int target, bool choiceWindow)
{
    const QString field = nextMissionField(which);
    QList<Line> lines = linesOf(script);
    measureDepths(lines);

    // Every place that sets the field, in any form.
    const QRegularExpression anySet(QStringLiteral(R"(NewMission\s*(\.\s*%1|\[\s*["']%1["']\s*\])\s*=(?!=))").arg(field));
    const QRegularExpression plain(QStringLiteral(R"(^\s*NewMission\.%1\s*=\s*-?\d+\s*;?\s*(--.*)?$)").arg(field));
    int at = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (isComment(lines[i].text) || !anySet.match(lines[i].text).hasMatch())
            continue;
        if (at >= 0)
            return refused(CheckTexts::LinkSetTwice.arg(field));
        at = i;
    }
    if (at >= 0) {
        if (!plain.match(lines[at].text).hasMatch())
            return refused(CheckTexts::LinkComputed.arg(field));
        if (lines[at].depth != 1)
            return refused(CheckTexts::LinkConditional.arg(field));
    }

    LinkEdit edit;
    if (target < 0) {
        if (at < 0)
            return refused(CheckTexts::LinkNotSet.arg(field));
        edit.bytes = script.left(lines[at].start) + script.mid(lines[at].next);
        edit.line = at + 1;
        return edit;
    }

    // The generator's line: N -- skok do misji "BriefingRoom\MNN"
    const QByteArray value = QByteArray::number(target) + " -- skok do misji \"BriefingRoom\\M"
                           + QByteArray::number(target).rightJustified(2, '0') + "\"";
    const QByteArray text = "NewMission." + field.toLatin1() + " = " + value;
    if (at >= 0) {
        const Line &line = lines[at];
        edit.bytes = script.left(line.start) + indentOf(line.text).toLatin1() + text + script.mid(line.end);
        edit.line = at + 1;
        return edit;
    }

    // A new line: before the first field the generator writes after it, else after the last
    // one it writes before it, else before AIM_AddMission.
    const int rank = rankOf(field, !choiceWindow);
    int before = -1, after = -1, add = -1;
    static const QRegularExpression addMission(QStringLiteral(R"(^\s*AIM_AddMission\s*\(\s*NewMission\s*\))"));
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].depth != 1 || isComment(lines[i].text))
            continue;
        if (add < 0 && addMission.match(lines[i].text).hasMatch())
            add = i;
        const QString name = fieldOf(lines[i].text);
        const int other = name.isEmpty() ? -1 : rankOf(name, false);
        if (other < 0)
            continue;
        if (other > rank && before < 0)
            before = i;
        if (other < rank)
            after = i;
    }
    int insertAt = -1;
    int model = -1; // the line whose indent and line end the new one takes
    if (before >= 0) {
        insertAt = model = before;
    } else if (after >= 0) {
        insertAt = after + 1;
        model = after;
    } else if (add >= 0) {
        insertAt = model = add;
    } else {
        return refused(CheckTexts::LinkNoAddMission.arg(field));
    }
    QByteArray lineEnd = lineEndOf(script, lines[model]);
    if (lineEnd.isEmpty())
        lineEnd = "\r\n";
    const qsizetype offset = insertAt < lines.size() ? lines[insertAt].start : script.size();
    QByteArray head = script.left(offset);
    // A last line without a line end gets one before the new line follows it.
    if (insertAt == lines.size() && !head.isEmpty() && !head.endsWith('\n'))
        head += lineEnd;
    edit.bytes = head + indentOf(lines[model].text).toLatin1() + text + lineEnd + script.mid(offset);
    edit.line = insertAt + 1;
    return edit;
}
