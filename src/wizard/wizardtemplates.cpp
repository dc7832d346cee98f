#include "wizard/wizardtemplates.h"

#include "common/fileerror.h"
#include "common/folders.h"
#include "common/textfile.h"
#include "common/userdatafolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kExtension = QStringLiteral(".lua");

} // namespace

namespace WizardTemplates {

QString folder()
{
    return userDataFolder() + QStringLiteral("/templates/");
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

void remove(const QString &name)
{
    QFile file(path(name));
    if (!moveToTrash(file.fileName()) && !file.remove())
        throw FileError(file.fileName(), file.errorString());
}

void rename(const QString &from, const QString &to)
{
    QFile file(path(from));
    // Also a change of case only, where the system holds both names as one file.
    if (file.rename(path(to)))
        return;
    // Where the system ignores case both names are one file, which removing the old name would delete.
    if (!QFileInfo::exists(path(to)) || QFileInfo(path(to)) == QFileInfo(path(from)))
        throw FileError(path(from), file.errorString());
    // Over another template: that one is replaced whole, then the old name goes.
    writeFileBytes(path(to), readFileBytes(path(from)));
    QFile old(path(from));
    if (!old.remove())
        throw FileError(old.fileName(), old.errorString());
}

} // namespace WizardTemplates
