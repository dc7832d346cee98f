#pragma once

#include <QString>
#include <QStringList>

// Wizard templates: wizard-written Mission.lua files kept under a name in the
// user's data folder, read back like any mission's script.
namespace WizardTemplates {

// The user's template folder, with a trailing "/".
QString folder();

// The saved templates' names, in case-insensitive order.
QStringList names();

// The file of the template with this name (a plain name, see isPlainName).
QString path(const QString &name);

// Deletes a template: into the system's trash where it has one. Throws FileError.
void remove(const QString &name);

// Gives a template another name, replacing a template of that name. Throws FileError.
void rename(const QString &from, const QString &to);

} // namespace WizardTemplates
