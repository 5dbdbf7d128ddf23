// The desktop program: the application's identity, then the application object, whose
// controller builds every service; the event loop runs until the program quits.
#include "dusk/app/AppInfo.h"
#include "dusk/app/GUIApplication.h"
#include "dusk/app/HomeFolder.h"

#include <QCoreApplication>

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
    quorin::dusk::app::initAppInfo();
    QCoreApplication::setAttribute(Qt::AA_DontShowIconsInMenus, true);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    quorin::dusk::app::GUIApplication application(argc, argv);
    return application.run();
}
