#pragma once

#include "ui_scriptdiffdialog.h"

#include <QByteArray>
#include <QDialog>

// What OK would change in an existing Mission.lua: the lines the file loses in
// red, the lines it gains in green, under the replace question. "Zapisz"
// accepts, "Anuluj" rejects.
// Shows in memo the lines only from has in red and the lines only to has in green, each side read
// in its own encoding, with the first change in view.
void showLineDiff(QPlainTextEdit &memo, const QByteArray &from, const QByteArray &to);

class ScriptDiffDialog : public QDialog, public Ui::ScriptDiffDialog
{
    Q_OBJECT

public:
    ScriptDiffDialog(const QString &question, const QByteArray &onDisk, const QByteArray &toWrite,
                     QWidget *parent = nullptr);

    static const QColor RemovedColor;
    static const QColor AddedColor;
};
