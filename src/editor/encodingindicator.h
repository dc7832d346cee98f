#pragma once

#include "common/textencoding.h"

#include <QToolButton>

#include <functional>

class CodeEditor;
class QAction;

// Before a save: true when the editor's text can be written. A character the file's
// encoding cannot hold asks whether to write the whole file in UTF-8; No writes nothing.
bool settleEncodingBeforeSave(CodeEditor &editor, const QString &fileName);

// The open file's encoding, named at the right of a status bar. Its menu reopens the
// file's bytes read the other way, or changes the encoding the next save writes.
class EncodingIndicator : public QToolButton
{
    Q_OBJECT

public:
    using FileName = std::function<QString()>;
    using FileBytes = std::function<QByteArray()>;
    using Notice = std::function<void(const QString &)>;

    // fileBytes gives the bytes the file held when it was loaded or last saved.
    EncodingIndicator(CodeEditor *editor, FileName fileName, FileBytes fileBytes, Notice notice,
                      QWidget *parent = nullptr);

    QAction *ReopenAsUtf8;
    QAction *ReopenAsCp1250;
    QAction *SaveAsUtf8;
    QAction *SaveAsCp1250;

private:
    void reopen(TextEncoding encoding);
    void saveAs(TextEncoding encoding);
    void updateShown();
    void textLoaded();

    CodeEditor *m_editor;
    FileName m_fileName;
    FileBytes m_fileBytes;
    Notice m_notice;
};
