#pragma once

#include "ui_chooser.h"

#include <QDialog>

class TForm1;

// The campaign chooser: opens a campaign folder of the game, or creates a new one.
class TForm2 : public QDialog, public Ui::TForm2
{
    Q_OBJECT

public:
    explicit TForm2(TForm1 *form1);

    // The folder name of the campaign last selected in the list.
    QString SelectedCampaign;

    void ListBox1Click();
    // The open button is usable exactly while a campaign is selected.
    void UpdateOpenButton();
    void BitBtn1Click();
    // Creates a new campaign from the fields of the second page.
    void SpeedButton1Click();
    // Fills the short-name field with a random name.
    void SpeedButton3Click();
    // Discards (sets to the null character) a character that cannot stand in a folder name.
    static void LabeledEdit1KeyPress(QChar &key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TForm1 *m_form1;
};
