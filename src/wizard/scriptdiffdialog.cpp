/*
 * Shows a line-by-line comparison of two byte arrays in a text box, and wraps it in a yes-or-no
 * dialog. showLineDiff gets the lines from diffLines, writes one text block for each and then
 * colours blocks by their index, so text and marks depend on the same numbering. The dialog fills
 * its labels, wires its two buttons to accept and reject, and leaves the comparison to
 * showLineDiff.
 */
#include "wizard/scriptdiffdialog.h"

#include "common/textencoding.h"
#include "wizard/linediff.h"

#include <QFontDatabase>
#include <QTextBlock>

const QColor ScriptDiffDialog::RemovedColor(255, 205, 205);
const QColor ScriptDiffDialog::AddedColor(200, 245, 200);

namespace {

// A line as text to show, read in the encoding of its side: its CR LF end is the
// file's own and goes unseen; any other line end, and a CR inside, are shown as
// their control pictures.
QString shownLine(const DiffLine &line, TextEncoding encoding)
{
    QByteArray bytes = line.text;
    if (bytes.endsWith("\r\n"))
        bytes.chop(2);
    QString text;
    for (const QChar c : decodeText(bytes, encoding)) {
        // The control pictures sit at U+2400 plus the code: CR (13) becomes U+240D, LF (10)
        // becomes U+240A. This also keeps a stray line end from splitting the line into two
        // blocks.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            text += QChar(0x2400 + c.unicode());
        else
            text += c;
    }
    const char mark = line.kind == DiffLine::Kind::Removed ? '-' : line.kind == DiffLine::Kind::Added ? '+' : ' ';
    return QString(QLatin1Char(mark)) + QLatin1Char(' ') + text;
}

} // namespace

void showLineDiff(QPlainTextEdit &memo, const QByteArray &from, const QByteArray &to)
{
    const QList<DiffLine> lines = diffLines(from, to);
    QStringList texts;
    // The encoding is decided from the whole side, not line by line. Unchanged and removed lines
    // are read as from, added ones as to.
    const TextEncoding fromEncoding = decideEncoding(from);
    const TextEncoding toEncoding = decideEncoding(to);
    for (const DiffLine &line : lines)
        texts << shownLine(line, line.kind == DiffLine::Kind::Added ? toEncoding : fromEncoding);
    // Joined by single line feeds, diff line i becomes block i, which findBlockByNumber relies on
    // below.
    memo.setPlainText(texts.join(QLatin1Char('\n')));

    QList<QTextEdit::ExtraSelection> marks;
    int first = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == DiffLine::Kind::Same)
            continue;
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(memo.document()->findBlockByNumber(int(i)));
        mark.format.setBackground(lines[i].kind == DiffLine::Kind::Removed ? ScriptDiffDialog::RemovedColor : ScriptDiffDialog::AddedColor);
        // The cursor selects no text; this property makes the background fill the whole width of
        // its line.
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        marks << mark;
        if (first < 0)
            first = int(i);
    }
    memo.setExtraSelections(marks);
    // The first change in view, with a few lines above it.
    if (first >= 0) {
        memo.moveCursor(QTextCursor::End);
        memo.setTextCursor(QTextCursor(memo.document()->findBlockByNumber(std::max(0, first - 3))));
    }
}

ScriptDiffDialog::ScriptDiffDialog(const QString &question, const QByteArray &onDisk, const QByteArray &toWrite,
                                   QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    Label1->setText(question);
    QFont heading = Label1->font();
    heading.setBold(true);
    Label1->setFont(heading);
    // A fixed-width font keeps the leading "-", "+" and blank in one column.
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    showLineDiff(*Memo1, onDisk, toWrite);
}
