#pragma once

#include <QObject>

#include <functional>

class CodeEditor;

// Help on hover: resting the mouse on the field of NewMission.<field> shows
// the wizard's label of that field, its range and its "?" text in a tool tip.
class FieldHoverHelp : public QObject
{
    Q_OBJECT

public:
    static constexpr int DwellMs = 500;

    // missionFolder gives the folder name of the mission in the editor, for the hints that name it.
    FieldHoverHelp(CodeEditor *editor, std::function<QString()> missionFolder);

    // The help for the text at this byte position of the editor, empty when there is none.
    QString helpAt(int position) const;

private:
    void dwellStarted(int position, int x, int y);

    CodeEditor *m_editor;
    std::function<QString()> m_missionFolder;
};
