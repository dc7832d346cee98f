/*
 * Moves data between a form's widgets and MissionWizardValues, driven by the entries of
 * wizardControls(). An entry's kind picks the widget class and its name the object; where no child
 * matches both, the step is skipped silently. applyWizardControls has to run first, since a value
 * shown before the ranges and list items are in place would be clamped or select nothing.
 * showWizardValue then fills one control at a time, and takeWizardValues reads the whole form
 * back.
 */
#include "wizard/applycontrols.h"

#include "wizard/wizardfields.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>

namespace {

// The label may sit on a QLabel, a group box title or a button's own text, so the three classes
// are tried in turn and the first match takes it.
void setLabel(QWidget *form, const WizardControl &control)
{
    if (!control.labelWidget || !control.label)
        return;
    const QString name = QLatin1String(control.labelWidget);
    const QString text = QString::fromUtf8(control.label);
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
    for (const WizardControl &control : wizardControls()) {
        const QString name = QLatin1String(control.name);
        if (control.kind == WizardControl::Kind::SpinEdit) {
            if (auto *field = form->findChild<QSpinBox *>(name)) {
                field->setRange(control.minimum, control.maximum);
                // The range has to be set before this: QSpinBox clamps a value to the range in
                // force at the time.
                field->setValue(control.start);
            }
        } else if (control.kind == WizardControl::Kind::DropDown) {
            if (auto *list = form->findChild<QComboBox *>(name))
                list->addItems(wizardListItems(name));
        }
        setLabel(form, control);
    }
}

void showWizardValue(QWidget *form, const WizardControl &control, const MissionWizardValues &values)
{
    const QString name = QLatin1String(control.name);
    switch (control.kind) {
    case WizardControl::Kind::SpinEdit:
        // A null member pointer marks a control with no paired value of that type; it is left as
        // it is.
        if (auto *field = form->findChild<QSpinBox *>(name); field && control.number)
            field->setValue(values.*control.number);
        break;
    case WizardControl::Kind::DropDown:
        if (auto *list = form->findChild<QComboBox *>(name); list && control.number)
            list->setCurrentIndex(values.*control.number);
        break;
    case WizardControl::Kind::CheckBox:
        if (auto *box = form->findChild<QAbstractButton *>(name); box && control.flag)
            box->setChecked(values.*control.flag);
        break;
    case WizardControl::Kind::PointList:
        if (auto *list = form->findChild<QListWidget *>(name); list && control.points) {
            // Without the clear, showing values again would append to the points already listed.
            list->clear();
            list->addItems(values.*control.points);
        }
        break;
    }
}

void takeWizardValues(const QWidget *form, MissionWizardValues &values)
{
    for (const WizardControl &control : wizardControls()) {
        const QString name = QLatin1String(control.name);
        switch (control.kind) {
        case WizardControl::Kind::SpinEdit:
            if (const auto *field = form->findChild<const QSpinBox *>(name); field && control.number)
                values.*control.number = field->value();
            break;
        case WizardControl::Kind::DropDown:
            // The index itself is the stored value, so the order of the list items is part of the
            // data; with nothing selected it is -1.
            if (const auto *list = form->findChild<const QComboBox *>(name); list && control.number)
                values.*control.number = list->currentIndex();
            break;
        case WizardControl::Kind::CheckBox:
            if (const auto *box = form->findChild<const QAbstractButton *>(name); box && control.flag)
                values.*control.flag = box->isChecked();
            break;
        case WizardControl::Kind::PointList:
            if (const auto *list = form->findChild<const QListWidget *>(name); list && control.points) {
                QStringList &points = values.*control.points;
                points.clear();
                for (int i = 0; i < list->count(); ++i)
                    points << list->item(i)->text();
            }
            break;
        }
    }
}
