#include "app/driver.h"
#include "app/mainwindow.h"
#include "app/toolkittexts.h"
#include "lua/scriptchecker.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Names the user's data folder (journals of unsaved edits), whatever the executable is called.
    QCoreApplication::setApplicationName(QStringLiteral("grimwake-editor"));
    installPolishToolkitTexts(app);

    // The editor works in the game folder it was put into; the checker lies beside it.
    const QString gameFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    setCheckerProgram(gameFolder + QStringLiteral("grimwake-checker"));
    TForm1 form1(gameFolder);
    std::unique_ptr<StdinDriver> driver;
    if (QCoreApplication::arguments().contains(QStringLiteral("--drive")))
        driver = std::make_unique<StdinDriver>(form1);
    form1.show();
    const int status = app.exec();
    // No script run outlives the window, however long it was going to take.
    stopCheckers();
    return status;
}
