/*
 * Shows a tool tip when the mouse rests on a field name written directly after the NewMission
 * table and its dot. Scintilla reports the rest as a dwell, helpAt turns its byte position into a
 * help text, and an empty text means no tool tip.
 */
#include "editor/fieldhelp.h"

#include "campaigns/fieldcheck.h"
#include "editor/codeeditor.h"

#include <QToolTip>

namespace {

constexpr char kTable[] = "NewMission.";

} // namespace

FieldHoverHelp::FieldHoverHelp(CodeEditor *editor, std::function<QString()> missionFolder)
    : QObject(editor), m_editor(editor), m_missionFolder(std::move(missionFolder))
{
    editor->SendScintilla(QsciScintillaBase::SCI_SETMOUSEDWELLTIME, DwellMs);
    connect(editor, &QsciScintillaBase::SCN_DWELLSTART, this, &FieldHoverHelp::dwellStarted);
    connect(editor, &QsciScintillaBase::SCN_DWELLEND, this, [] { QToolTip::hideText(); });
}

QString FieldHoverHelp::helpAt(int position) const
{
    // Scintilla passes a negative position when the mouse is not over text.
    if (position < 0)
        return QString();
    const long start = m_editor->SendScintilla(QsciScintillaBase::SCI_WORDSTARTPOSITION, position, true);
    const long end = m_editor->SendScintilla(QsciScintillaBase::SCI_WORDENDPOSITION, position, true);
    const long prefix = long(sizeof kTable - 1);
    // The prefix is 11 bytes long, so a word starting before position 11 has no room for it; end
    // equal to start means there is no word here.
    if (end <= start || start < prefix)
        return QString();
    const QByteArray text = m_editor->bytes(int(start - prefix), int(end));
    // bytes() gives one byte more: the NUL after the range.
    const QByteArray before = text.left(prefix);
    const QByteArray word = text.mid(prefix, end - start);
    if (before != kTable)
        return QString();
    return fieldHelpText(QString::fromUtf8(word), m_missionFolder());
}

void FieldHoverHelp::dwellStarted(int position, int x, int y)
{
    const QString help = helpAt(position);
    if (!help.isEmpty())
        QToolTip::showText(m_editor->viewport()->mapToGlobal(QPoint(x, y)), help, m_editor->viewport());
}
