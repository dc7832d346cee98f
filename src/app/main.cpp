#include "app/mainwindow.h"
#include "app/toolkittexts.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    installPolishToolkitTexts(app);

    // The editor works in the game folder it was put into.
    TForm1 form1(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    form1.show();
    return app.exec();
}
