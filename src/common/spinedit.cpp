/*
 * Lets a number outside the range be typed and brings it to the nearest limit later: validate()
 * reports it as unfinished, and fixup() clamps it.
 */
#include "common/spinedit.h"

#include <QRegularExpression>

#include <algorithm>

QValidator::State SpinEdit::validate(QString &input, int &pos) const
{
    const QValidator::State state = QSpinBox::validate(input, pos);
    if (state != QValidator::Invalid)
        return state;
    // Eighteen digits always fit a qint64, so fixup() can parse what passes here.
    static const QRegularExpression number(QStringLiteral("^-?[0-9]{0,18}$"));
    return number.match(input).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
}

void SpinEdit::fixup(QString &input) const
{
    QSpinBox::fixup(input);
    bool ok = false;
    const qint64 typed = input.toLongLong(&ok);
    if (ok)
        input = QString::number(std::clamp<qint64>(typed, minimum(), maximum()));
}

void settleSpinEdits(QWidget *form)
{
    for (QSpinBox *field : form->findChildren<QSpinBox *>())
        field->interpretText();
}
