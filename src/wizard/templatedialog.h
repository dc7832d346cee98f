#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QListWidget;
class QPushButton;

// Opens the window at least wide enough that its title bar shows the whole caption beside the
// window's buttons, which a small dialog's title bar would cut.
void makeRoomForTitle(QWidget &window);

// "Wczytaj szablon": the saved templates and the campaign's other missions, one of which fills
// the wizard. A template can be deleted or renamed here; a mission's script cannot.
class LoadTemplateDialog : public QDialog
{
    Q_OBJECT

public:
    struct Source
    {
        // As listed: "Szablon: …" or "Misja: …".
        QString item;
        QString path;
        int missionNumber = 0;
        // Empty for a mission.
        QString templateName;
    };

    // missions: the campaign's other missions, listed after the templates.
    explicit LoadTemplateDialog(const QList<Source> &missions, QWidget *parent = nullptr);

    // The templates and missions as listed now.
    const QList<Source> &sources() const { return m_sources; }
    // The source selected, or null.
    const Source *chosen() const;

    QListWidget *Sources;
    QPushButton *DeleteTemplate;
    QPushButton *RenameTemplate;
    QPushButton *OkButton;
    QPushButton *CancelButton;

    // Asks, then deletes the selected template.
    void DeleteTemplateClick();
    // Asks for the selected template's new name and gives it.
    void RenameTemplateClick();

private:
    // Lists the templates as they are on disk, then the missions; selects the item given.
    void refill(const QString &select);
    void updateButtons();

    QList<Source> m_missions;
    QList<Source> m_sources;
};
