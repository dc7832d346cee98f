/*
 * Places a finding's fixes, which are byte ranges of the script in the file's encoding, at indexes
 * of the text the client holds. It goes on only if the script is byte for byte the one the check
 * read and decodes to the client's text. Each fix's edits are then walked once from front to back,
 * with a byte offset and a text index moving side by side. A fix is placed whole or left out.
 */
#include "app/lspfixes.h"

QList<TextFix> findingFixes(const LspFinding &finding, const QByteArray &script, TextEncoding encoding,
                            const QString &text)
{
    QList<TextFix> out;
    if (finding.fixes.isEmpty() || script != finding.checked)
        return out;
    // The client may hold a byte-order mark that the file's bytes leave out.
    const QString shown = decodeText(script, encoding);
    const qsizetype lead = text.size() == shown.size() + 1 && text.startsWith(QChar(0xfeff)) ? 1 : 0;
    if (QStringView(text).sliced(lead) != shown)
        return out;
    for (const FindingFix &fix : finding.fixes) {
        if (fix.kind != FindingFix::Kind::Edit || fix.edits.isEmpty())
            continue;
        TextFix placed{fix.title, fix.automatic, {}};
        // Edits begin and end between characters: each piece between them decodes on its own.
        qsizetype byte = 0;
        qsizetype index = lead;
        bool fits = true;
        for (const ScriptEdit &edit : fix.edits) {
            // The order of these tests keeps sliced() inside the script: only a range already
            // known to be ascending and in bounds is compared.
            if (edit.start < byte || edit.end < edit.start || edit.end > script.size()
                || QByteArrayView(script).sliced(edit.start, edit.end - edit.start) != edit.replaced) {
                fits = false;
                break;
            }
            // Bytes and indexes part ways at the first non-ASCII character: in UTF-8 "é=1" an edit
            // at byte 3 lands at index 2, plus lead.
            index += decodeText(script.mid(byte, edit.start - byte), encoding).size();
            const QString replaced = decodeText(edit.replaced, encoding);
            const qsizetype end = index + replaced.size();
            if (QStringView(text).sliced(index, replaced.size()) != replaced) {
                fits = false;
                break;
            }
            placed.replacements.append({index, end, decodeText(edit.replacement, encoding)});
            index = end;
            byte = edit.end;
        }
        if (fits)
            out.append(placed);
    }
    return out;
}
