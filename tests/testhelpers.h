#pragma once

#include "app/mainwindow.h"
#include "campaigns/chooser.h"
#include "scriptedprompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QtTest>

// Writes a fixture file, making its folder first.
inline void writeRaw(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

inline QStringList entries(const QListWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// Shows the chooser and opens the named campaign from it, as a user would.
inline void openCampaign(TForm1 &form, ScriptedPrompts &prompts, const QString &name)
{
    prompts.dialogs.enqueue([name](QDialog &dialog) {
        auto &chooser = static_cast<TForm2 &>(dialog);
        const auto found = chooser.ListBox1->findItems(name, Qt::MatchExactly);
        if (found.isEmpty())
            return int(QDialog::Rejected);
        chooser.ListBox1->setCurrentItem(found.first());
        chooser.BitBtn1->click();
        return chooser.result();
    });
    form.ToolButton1Click();
}
