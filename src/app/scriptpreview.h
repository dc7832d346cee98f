#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QWidget>

class CodeEditor;
class QLabel;
class TForm4;
struct MissionWizardValues;

// The script that the wizard's OK would write, beside the wizard: read-only,
// highlighted as in the main editor, the lines that differ from the file on
// disk marked, and a status line naming the inputs the script leaves out.
class ScriptPreview : public QWidget
{
    Q_OBJECT

public:
    // onDisk: the mission's Mission.lua as it is now (empty when there is none).
    ScriptPreview(const QByteArray &onDisk, QWidget *parent = nullptr);

    void showValues(const MissionWizardValues &values);

    // The lines (from 0) marked as differing from the file on disk.
    QList<int> markedLines() const;

    CodeEditor *editor() const { return m_editor; }
    QLabel *statusLine() const { return m_statusLine; }

private:
    QByteArray m_onDisk;
    CodeEditor *m_editor;
    QLabel *m_statusLine;
};

// Where the preview's frame goes: beside the wizard's frame, on the right or else on the
// left, where the screen's free area has room for it; otherwise over the wizard's right
// part. Always within screen, as far as the preview fits it.
QPoint previewPosition(const QRect &wizardFrame, const QSize &previewFrame, const QRect &screen);

// Gives the wizard's "Podgląd" button its view of the script at path; the view
// follows every change of the wizard's values while it is open.
void AttachScriptPreview(TForm4 &wizard, const QString &path);
