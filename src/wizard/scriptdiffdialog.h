#pragma once

#include "ui_scriptdiffdialog.h"

#include <QByteArray>
#include <QDialog>

// What OK would change in an existing Mission.lua: the lines the file loses in
// red, the lines it gains in green, under the replace question. "Zapisz"
// accepts, "Anuluj" rejects.
class ScriptDiffDialog : public QDialog, public Ui::ScriptDiffDialog
{
    Q_OBJECT

public:
    ScriptDiffDialog(const QString &question, const QByteArray &onDisk, const QByteArray &toWrite,
                     QWidget *parent = nullptr);

    static const QColor RemovedColor;
    static const QColor AddedColor;
};
