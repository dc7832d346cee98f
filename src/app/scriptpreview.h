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

    // Puts the preview beside the wizard (see previewFrame), and keeps it there as the wizard moves.
    void placeBeside(TForm4 &wizard);

    // The lines (from 0) marked as differing from the file on disk.
    QList<int> markedLines() const;

    CodeEditor *editor() const { return m_editor; }
    QLabel *statusLine() const { return m_statusLine; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QByteArray m_onDisk;
    TForm4 *m_wizard = nullptr;
    CodeEditor *m_editor;
    QLabel *m_statusLine;
};

// Where the preview's frame goes (wanted: its frame's full size): beside the wizard's frame, on
// the right or else on the left where the screen has room for it, or narrowed to the wider side
// while that leaves a usable width. On a screen too narrow for that it stands over the wizard's
// wider side, but ends above the wizard's buttons (their top at buttonsTop), or else starts below
// them. Always within screen, never over the buttons.
QRect previewFrame(const QRect &wizardFrame, int buttonsTop, const QSize &wanted, const QRect &screen);

// Gives the wizard's "Podgląd" button its view of the script at path; the view follows every
// change of the wizard's values while it is open, and the wizard wherever it is moved.
void attachScriptPreview(TForm4 &wizard, const QString &path);
