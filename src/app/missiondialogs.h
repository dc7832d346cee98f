#pragma once

#include "ui_folderdialog.h"
#include "ui_newmissiondialog.h"

#include <QDialog>
#include <QStringList>

class QListWidget;

// Asks for the number of a new mission.
class TForm5 : public QDialog, public Ui::TForm5
{
    Q_OBJECT

public:
    explicit TForm5(QWidget *parent = nullptr);

    // A number typed past 254 counts as 254, also when "Dodaj" is reached without leaving the field.
    void accept() override;
};

// Asks for a folder name.
class TFormNowyKatalog : public QDialog, public Ui::TFormNowyKatalog
{
    Q_OBJECT

public:
    explicit TFormNowyKatalog(QWidget *parent = nullptr);
};

// Asks which of the listed entries (a mission, or a link of a mission) a fix takes. OK is
// enabled while an entry is chosen; a double-click on one takes it.
class MissionChoiceDialog : public QDialog
{
    Q_OBJECT

public:
    MissionChoiceDialog(const QString &caption, const QString &prompt, const QStringList &entries,
                        QWidget *parent = nullptr);

    QListWidget *ChoiceList;
    QPushButton *OkButton;

    // The row chosen, -1 for none.
    int chosen() const;
};
