#pragma once

#include "ui_wizarddialog.h"
#include "wizard/missionscript.h"

#include <QDialog>
#include <QTimer>

// The mission wizard: the values of one mission, from which Mission.lua is written.
class TForm4 : public QDialog, public Ui::TForm4
{
    Q_OBJECT

public:
    // missionFolder: the folder name of the mission being edited, shown in hints.
    explicit TForm4(const QString &missionFolder, QWidget *parent = nullptr);

    // Puts the dialog into the state it opens in: no mission type, first tabs
    // in front, the first tab's guide text, and the type rule applied.
    void SetStartState();

    // The values as they stand, for the script generator.
    MissionWizardValues Values() const;

    // A number typed past a field's range counts as the range's end, also when OK
    // is reached without leaving the field.
    void accept() override;

    // Fills the controls with values read back from a script. The check boxes
    // and choices run their rules as if the user had set them, so the enabled
    // states follow the rules, not the values' own.
    void SetValues(const MissionWizardValues &values);

    // One sentence in the hint panel's status line (an empty text hides the line).
    void SetStatusLine(const QString &text);
    QString StatusLineText() const;

    // The BriefingRoom folder of the open campaign, whose other missions
    // "Wczytaj szablon" offers beside the saved templates.
    void SetCampaignFolder(const QString &briefingRoom);

    // "Zapisz szablon": stores the values under a name the user gives.
    void BitBtn3Click();
    // "Wczytaj szablon": fills the wizard from a template or another mission.
    void BitBtn4Click();

    // "Podgląd": shows the script that OK would write (the launch opens the view).
    QPushButton *BitBtn5 = nullptr;

signals:
    // Some value changed; sent once after a burst of changes (rules set several fields at once).
    void valuesEdited();

public:

    void ComboBox1Change();
    void CheckBox1Change();
    void CheckBox2Change();
    void CheckBox3Change();
    void CheckBox4Change();
    void EndCampaignChange();
    void TypEndGameChange();
    void PageControl1Change();
    void SpeedButton17Click();

    // Point lists: add the number field's value, remove the selected item, clear.
    static void AddPoint(QListWidget *list, const QSpinBox *number, int most);
    static void RemovePoint(QListWidget *list);

private:
    void UpdateOkButton();
    void applyNextMissionStates();
    void connectPointList(QListWidget *list, QSpinBox *number, QToolButton *add, QToolButton *remove,
                          QToolButton *clear, int most);

    QString m_missionFolder;
    // The mission type whose row the fields show.
    int m_typeShown = -1;
    QString m_briefingRoom;
    QLabel *m_statusLine = nullptr;
    QTimer m_editedLater;
};
