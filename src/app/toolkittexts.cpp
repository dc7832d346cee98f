/*
 * Loads Qt's Polish "qtbase" texts from its translations folder and installs them.
 */
#include "app/toolkittexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool installPolishToolkitTexts(QCoreApplication &app)
{
    // Installing does not take ownership; as a child of app the translator lives as long as its
    // texts are needed.
    auto *translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Polish), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
