/*
 * Shows messages, questions and dialogs through one replaceable Prompts object. prompts() hands
 * out the installed object, or the message-box implementation while none is installed. Both
 * three-way questions run through askWithEscape() and differ there only in their third button. The
 * message boxes take the active window as their parent at the time of the call.
 */
#include "common/prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

// The icons live in a static library: registered before the first question, whatever window exists.
static void registerIcons()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this function stands outside the
    // unnamed one below.
    Q_INIT_RESOURCE(icons);
}

namespace {

const QString kMessageTitle = QStringLiteral("Edytor Kampanii");
const QString kErrorTitle = QStringLiteral("Błąd");
const QString kLaterButton = QStringLiteral("Później");

// A question box whose Esc and close box give the escape button's answer, never No.
Prompts::Answer askWithEscape(const QString &text, const QString &title, const QString &laterText)
{
    QMessageBox box(QMessageBox::Question, title.isEmpty() ? kMessageTitle : title, text,
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    // Enter answers Yes, while Esc is tied to the third button further down.
    box.setDefaultButton(QMessageBox::Yes);
    QAbstractButton *escape = nullptr;
    // An empty label asks for Qt's standard Cancel button; any other label makes a custom button
    // with the reject role.
    if (laterText.isEmpty()) {
        escape = box.addButton(QMessageBox::Cancel);
    } else {
        escape = box.addButton(laterText, QMessageBox::RejectRole);
        // Tak and Nie carry the style's icons where it gives buttons any; Później one of ours beside them.
        if (box.style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons, nullptr, &box)) {
            registerIcons();
            escape->setIcon(QIcon(QStringLiteral(":/icons/later.png")));
        }
    }
    // Names the escape button outright instead of leaving Qt to choose one by its role.
    box.setEscapeButton(escape);
    box.exec();
    // A custom button has no standard-button value, so the answer is told from the button itself
    // and not from what exec() returns.
    QAbstractButton *clicked = box.clickedButton();
    if (clicked == box.button(QMessageBox::Yes))
        return Prompts::Answer::Yes;
    if (clicked == box.button(QMessageBox::No))
        return Prompts::Answer::No;
    // Reached for Cancel, for the custom button, and for Esc or the close box, where
    // clickedButton() gives the escape button.
    return Prompts::Answer::Cancel;
}

class MessageBoxPrompts final : public Prompts
{
public:
    void inform(const QString &text) override
    {
        QMessageBox::information(QApplication::activeWindow(), kMessageTitle, text);
    }

    bool ask(const QString &text) override
    {
        return QMessageBox::question(QApplication::activeWindow(), kMessageTitle, text,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
            == QMessageBox::Yes;
    }

    Answer askYesNoCancel(const QString &text, const QString &title) override
    {
        return askWithEscape(text, title, QString());
    }

    Answer askYesNoLater(const QString &text, const QString &title) override
    {
        return askWithEscape(text, title, kLaterButton);
    }

    void showError(const QString &text) override
    {
        QMessageBox::critical(QApplication::activeWindow(), kErrorTitle, text);
    }

    int runModal(QDialog &dialog) override { return dialog.exec(); }
};

MessageBoxPrompts defaultPrompts;
// Not owned: only the pointer is kept, so an installed object must stay alive until another one,
// or nullptr, is set in its place.
Prompts *current = nullptr;

} // namespace

QString promptTitle(const QString &about)
{
    return kMessageTitle + QStringLiteral(" - ") + about;
}

Prompts &prompts()
{
    return current ? *current : defaultPrompts;
}

void setPrompts(Prompts *replacement)
{
    current = replacement;
}
