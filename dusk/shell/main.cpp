// The desktop program: the application's identity, then the application object, whose
// controller builds every service; the event loop runs until the program quits.
#include "dusk/core/AppInfo.h"
#include "dusk/core/CommandLineParser.h"
#include "dusk/core/HomeFolder.h"
#include "dusk/shell/GUIApplication.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    const quorin::dusk::HomeOption home = quorin::dusk::takeHomeOption(argc, argv);
    if (home.error) {
        std::cerr << "solvanenox: " << *home.error << "\n";
        return 2;
    }
    try {
        if (home.folder) {
            quorin::dusk::useHomeFolder(*home.folder);
        } else {
            quorin::dusk::usePasswordDatabaseHome();
        }
    } catch (const std::exception& error) {
        std::cerr << "Solvane Nox could not start: " << error.what() << "\n";
        return 1;
    }
    // Help and version only print a text: they run on the offscreen platform, so that they answer
    // where no display can be opened (a console, a build machine) instead of aborting.
    QStringList words;
    for (int i = 0; i < argc; ++i) {
        words.append(QString::fromLocal8Bit(argv[i]));
    }
    if (quorin::dusk::CommandLineParser::asksForTextOnly(words)) {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    }
    quorin::dusk::app::initAppInfo();
    QCoreApplication::setAttribute(Qt::AA_DontShowIconsInMenus, true);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    quorin::dusk::app::GUIApplication application(argc, argv);
    return application.run();
}
