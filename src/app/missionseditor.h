#pragma once

#include "common/loadedfile.h"

#include <QDialog>

class CodeEditor;
class QStatusBar;
class QToolBar;
class QToolButton;

// The plain text editor of a campaign's BriefingRoom/Missions.lua (and of its Description.txt).
class TForm3 : public QDialog
{
    Q_OBJECT

public:
    // path: the file to edit; a missing file starts an empty editor.
    // Throws FileError when an existing file cannot be read.
    explicit TForm3(const QString &path, QWidget *parent = nullptr);

    QToolBar *ToolBar1;
    QToolButton *ToolButton2;
    QToolButton *ToolButton4;
    CodeEditor *SynEdit1;
    QStatusBar *StatusBar1;

    void ToolButton2Click();
    void ToolButton4Click();

    // Closing with unsaved edits asks first; the edits are never dropped silently.
    void reject() override;

private:
    bool save();

    QString m_path;
    LoadedFile m_loadedFile;
};
