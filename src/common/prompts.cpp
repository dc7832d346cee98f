#include "common/prompts.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace {

const QString kMessageTitle = QStringLiteral("Edytor Kampanii");
const QString kErrorTitle = QStringLiteral("Błąd");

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

    Answer askYesNoCancel(const QString &text) override
    {
        switch (QMessageBox::question(QApplication::activeWindow(), kMessageTitle, text,
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                      QMessageBox::Yes)) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            return Answer::Cancel;
        }
    }

    void showError(const QString &text) override
    {
        QMessageBox::critical(QApplication::activeWindow(), kErrorTitle, text);
    }

    int runModal(QDialog &dialog) override { return dialog.exec(); }
};

MessageBoxPrompts defaultPrompts;
Prompts *current = nullptr;

} // namespace

Prompts &prompts()
{
    return current ? *current : defaultPrompts;
}

void setPrompts(Prompts *replacement)
{
    current = replacement;
}
