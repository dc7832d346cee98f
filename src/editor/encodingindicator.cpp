/*
 * Shows the editor's encoding on a tool button and lets the user change how the file is read or
 * written. The menu's reopen actions decode the stored bytes again and replace the text, while its
 * save actions leave the text alone and change only the encoding of later saves. Both the switch
 * to Windows-1250 and settleEncodingBeforeSave look for characters that would not fit: the first
 * refuses, the second offers UTF-8.
 */
#include "editor/encodingindicator.h"

#include "common/prompts.h"
#include "editor/codeeditor.h"
#include "editor/editortexts.h"

#include <QMenu>

namespace {

// Separates the characters with commas, keeping a surrogate pair together: the 3 code units of a
// letter and an emoji give 2 entries. A high surrogate at the very end of the string is listed
// alone.
QString characterList(const QString &characters)
{
    QStringList list;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const qsizetype length = characters[i].isHighSurrogate() && i + 1 < characters.size() ? 2 : 1;
        list << characters.mid(i, length);
        i += length - 1;
    }
    return list.join(QStringLiteral(", "));
}

} // namespace

bool settleEncodingBeforeSave(CodeEditor &editor, const QString &fileName)
{
    const QString lacking = editor.charactersLackingInEncoding();
    if (lacking.isEmpty())
        return true;
    if (!prompts().ask(EditorTexts::EncodingLacksQuestion.arg(fileName, characterList(lacking))))
        return false;
    editor.setSaveEncoding(TextEncoding::Utf8);
    return true;
}

EncodingIndicator::EncodingIndicator(CodeEditor *editor, FileName fileName, FileBytes fileBytes, Notice notice,
                                     QWidget *parent)
    : QToolButton(parent), m_editor(editor), m_fileName(std::move(fileName)), m_fileBytes(std::move(fileBytes)),
      m_notice(std::move(notice))
{
    setObjectName(QStringLiteral("EncodingIndicator"));
    setAutoRaise(true);
    setToolTip(EditorTexts::EncodingHint);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *menu = new QMenu(this);
    ReopenAsUtf8 = menu->addAction(EditorTexts::ReopenAsUtf8, this, [this] { reopen(TextEncoding::Utf8); });
    ReopenAsCp1250 = menu->addAction(EditorTexts::ReopenAsCp1250, this, [this] { reopen(TextEncoding::Cp1250); });
    menu->addSeparator();
    SaveAsUtf8 = menu->addAction(EditorTexts::SaveAsUtf8, this, [this] { saveAs(TextEncoding::Utf8); });
    SaveAsCp1250 = menu->addAction(EditorTexts::SaveAsCp1250, this, [this] { saveAs(TextEncoding::Cp1250); });
    for (QAction *action : {SaveAsUtf8, SaveAsCp1250})
        action->setCheckable(true);
    setMenu(menu);
    connect(editor, &CodeEditor::encodingChanged, this, &EncodingIndicator::updateShown);
    connect(editor, &CodeEditor::textLoaded, this, &EncodingIndicator::textLoaded);
    updateShown();
}

void EncodingIndicator::updateShown()
{
    const TextEncoding encoding = m_editor->encoding();
    setText(encodingName(encoding));
    SaveAsUtf8->setChecked(encoding == TextEncoding::Utf8);
    SaveAsCp1250->setChecked(encoding == TextEncoding::Cp1250);
}

void EncodingIndicator::textLoaded()
{
    if (m_editor->mayMixEncodings())
        m_notice(EditorTexts::MixedEncodingsNotice.arg(m_fileName()));
}

void EncodingIndicator::reopen(TextEncoding encoding)
{
    // An unmodified editor reloads without a question.
    if (m_editor->modifiedFlag() && !prompts().ask(EditorTexts::ReopenDropsEditsQuestion.arg(m_fileName())))
        return;
    m_editor->loadBytes(m_fileBytes(), encoding);
    // The text now mirrors the file's bytes, so nothing counts as unsaved.
    m_editor->setModifiedFlag(false);
}

void EncodingIndicator::saveAs(TextEncoding encoding)
{
    if (encoding == TextEncoding::Cp1250) {
        QString lacking;
        // Converts only to collect the characters that do not fit; the resulting bytes are
        // dropped.
        fileBytesOfEditor(m_editor->textBytes(), encoding, &lacking);
        if (!lacking.isEmpty()) {
            prompts().inform(EditorTexts::SaveAsCp1250Refused.arg(characterList(lacking), m_fileName()));
            // The click has already flipped the check mark of the menu item, so it is set back to
            // the encoding still in use.
            updateShown();
            return;
        }
    }
    m_editor->setSaveEncoding(encoding);
    updateShown();
}
