#include "app/driver.h"
#include "app/mainwindow.h"
#include "app/toolkittexts.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Names the user's data folder (journals of unsaved edits), whatever the executable is called.
    QCoreApplication::setApplicationName(QStringLiteral("grimwake-editor"));
    installPolishToolkitTexts(app);

    // The editor works in the game folder it was put into.
    TForm1 form1(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    std::unique_ptr<StdinDriver> driver;
    if (QCoreApplication::arguments().contains(QStringLiteral("--drive")))
        driver = std::make_unique<StdinDriver>(form1);
    form1.show();
    return app.exec();
}
