#include "app/mainwindow.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    // The toolkit's own buttons and menus speak Polish, like the rest of the program.
    QTranslator toolkitTexts;
    if (toolkitTexts.load(QLocale(QLocale::Polish), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&toolkitTexts);

    TForm1 form1(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    form1.show();
    return app.exec();
}
