/*
 * Walks the table of wizard controls and finds each widget in the form by its object name, passing
 * over entries that have no matching widget.
 */
#include "wizard/applycontrols.h"

#include "wizard/wizardfields.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

namespace {

void setLabel(QWidget *form, const WizardControl &control)
{
    if (!control.labelWidget || !control.label)
        return;
    const QString name = QLatin1String(control.labelWidget);
    const QString text = QString::fromUtf8(control.label);
    // The name may belong to a label, a group box or a button, which share no common setter, so
    // the types are tried in turn.
    if (auto *label = form->findChild<QLabel *>(name))
        label->setText(text);
    else if (auto *group = form->findChild<QGroupBox *>(name))
        group->setTitle(text);
    else if (auto *button = form->findChild<QAbstractButton *>(name))
        button->setText(text);
}

} // namespace

void applyWizardControls(QWidget *form)
{
    for (const WizardControl &control : WizardControls()) {
        const QString name = QLatin1String(control.name);
        if (control.kind == WizardControl::Kind::SpinEdit) {
            if (auto *field = form->findChild<QSpinBox *>(name)) {
                // The range must come first: a spin box clamps its value to the current range, by
                // default 0 to 99, so a start of 500 would become 99.
                field->setRange(control.minimum, control.maximum);
                field->setValue(control.start);
            }
        } else if (control.kind == WizardControl::Kind::DropDown) {
            if (auto *list = form->findChild<QComboBox *>(name))
                list->addItems(WizardListItems(name));
        }
        setLabel(form, control);
    }
}
