/*
 * Maps template names to ".lua" files in the templates folder under the application's data
 * location, and lists them back by cutting the extension off.
 */
#include "wizard/wizardtemplates.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QString kExtension = QStringLiteral(".lua");

} // namespace

namespace WizardTemplates {

QString folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/templates/");
}

QStringList names()
{
    QStringList found = QDir(folder()).entryList({QLatin1Char('*') + kExtension}, QDir::Files, QDir::Unsorted);
    for (QString &name : found)
        name.chop(kExtension.size());
    // Names equal but for case are ordered case-sensitively, "A" before "a", so the unsorted
    // listing cannot decide.
    std::sort(found.begin(), found.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return found;
}

QString path(const QString &name)
{
    return folder() + name + kExtension;
}

} // namespace WizardTemplates
