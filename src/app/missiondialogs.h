#pragma once

#include "ui_folderdialog.h"
#include "ui_newmissiondialog.h"

#include <QDialog>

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
