#pragma once

#include "ui_chooser.h"

#include <QDialog>

// What the chooser asks of the window that owns it.
class CampaignHost
{
public:
    virtual ~CampaignHost() = default;

    // The folder the editor works in, with a trailing "/".
    virtual QString gameFolder() const = 0;
    // The folder whose sub-folders are the campaigns, with a trailing "/".
    virtual QString campaignsFolder() const = 0;
    // Before another campaign replaces the open one; false keeps the chooser open.
    virtual bool SaveEditsBeforeLeaving() = 0;
    // Opens the campaign of this folder name.
    virtual void OpenCampaign(const QString &name) = 0;
};

// The campaign chooser: opens a campaign folder of the game, or creates a new one.
class TForm2 : public QDialog, public Ui::TForm2
{
    Q_OBJECT

public:
    TForm2(CampaignHost &host, QWidget *parent);

    // The folder name of the campaign last selected in the list.
    QString SelectedCampaign;

    // A campaign chosen in the list: remembered, the open button enabled.
    void ListBox1Click();
    // The open button is usable exactly while a campaign is selected.
    void UpdateOpenButton();
    // "Wczytaj wybraną kampanie" (or a double click): once the main window's unsaved edits are
    // settled, closes and opens the selected campaign.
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
    CampaignHost &m_host;
};
