#pragma once

#include <QSpinBox>

// An integer field that takes any number typed into it and brings it into its
// range when the field is left, Enter is pressed or its form is accepted. A
// plain spin box drops the keystroke that leaves the range, so 255 typed into
// -1 to 254 would silently read 25.
class SpinEdit : public QSpinBox
{
    Q_OBJECT

public:
    using QSpinBox::QSpinBox;

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
};

// Settles every spin edit of the form as leaving it would: for a dialog's
// accept(), which a mnemonic or the default button may reach without taking
// the focus off the field being typed in.
void settleSpinEdits(QWidget *form);
