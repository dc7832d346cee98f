#include "app/checkcommand.h"
#include "app/checkcommandtexts.h"
#include "app/console.h"
#include "app/driver.h"
#include "app/lspserver.h"
#include "app/mainwindow.h"
#include "app/missiongraphscene.h"
#include "app/toolkittexts.h"
#include "app/windowarguments.h"
#include "campaigns/missiongraph.h"
#include "common/gamepaths.h"
#include "lua/scriptchecker.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace {

// What wrong arguments end with, as for the campaign check.
constexpr int kWrongArguments = 3;

} // namespace

int main(int argc, char *argv[])
{
    const QStringList arguments = commandLineArguments(argc, argv);
    const Utf8Console console;
    // Decided before the application object exists: a check in a script or a CI job has no
    // display, and its graph is drawn offscreen.
    const bool checkCommand = wantsCheckCommand(arguments);
    if (checkCommand) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        quietToolkitNotices();
    } else if (const QString refusal = refusedWindowArgument(arguments); !refusal.isEmpty()) {
        const QByteArray text = (refusal + QLatin1Char('\n') + CheckCommandTexts::Usage).toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
        return kWrongArguments;
    }

    // The language server needs no display: it shows nothing of its own.
    const bool languageServer = wantsLanguageServer(arguments);
    const std::unique_ptr<QCoreApplication> app = languageServer ? std::make_unique<QCoreApplication>(argc, argv)
                                                                 : std::make_unique<QApplication>(argc, argv);
    // Names the user's data folder (journals of unsaved edits), whatever the executable is called.
    QCoreApplication::setApplicationName(QStringLiteral("grimwake-editor"));
    installPolishToolkitTexts(*app);

    // The editor works in the game folder it was put into; the checker and the layout lie beside it.
    const QString gameFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    setCheckerProgram(gameFolder + GamePaths::CheckerProgram);
    setLayoutProgram(gameFolder + GamePaths::LayoutProgram);
    int status = 0;
    if (checkCommand) {
        const GraphPicture picture{&MissionGraphScene::sizeNodes,
                                   [](const MissionGraph &graph, const QString &campaign, bool svg) {
                                       MissionGraphScene scene;
                                       scene.setGraph(graph);
                                       return svg ? scene.svg(campaign) : scene.png();
                                   }};
        status = runCheckCommand(arguments, gameFolder, picture);
    } else if (languageServer) {
        status = runLanguageServer();
    } else {
        releaseOwnConsole();
        TForm1 form1(gameFolder);
        std::unique_ptr<StdinDriver> driver;
        if (arguments.contains(QStringLiteral("--drive")))
            driver = std::make_unique<StdinDriver>(form1);
        form1.show();
        status = app->exec();
    }
    // No script run outlives the program, however long it was going to take.
    stopCheckers();
    return status;
}
