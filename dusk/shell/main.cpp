// The desktop program: the application's identity, then the application object, whose
// controller builds every service; the event loop runs until the program quits.
#include "dusk/core/AppInfo.h"
#include "dusk/core/CommandLineParser.h"
#include "dusk/core/HomeFolder.h"
#include "dusk/shell/BaseApplication.h"
#include "dusk/shell/GUIApplication.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>

#include <exception>
#include <iostream>

// Xlib after Qt: its macros would otherwise rename Qt's identifiers.
#include <X11/Xlib.h>

namespace {

// The value of Qt's option `name` ("-name value", or with two dashes); empty when not given.
QString qtOption(const QStringList& words, const QString& name) {
    for (qsizetype i = 1; i + 1 < words.size(); ++i) {
        if (words.at(i) == QLatin1Char('-') + name || words.at(i) == QStringLiteral("--") + name) {
            return words.at(i + 1);
        }
    }
    return {};
}

// The platform plugin Qt will load: the "platform" option, else QT_QPA_PLATFORM's first choice,
// else the X11 one.
QString platformName(const QStringList& words) {
    QString name = qtOption(words, QStringLiteral("platform"));
    if (name.isEmpty()) {
        name = QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM"));
    }
    name = name.section(QLatin1Char(';'), 0, 0).section(QLatin1Char(':'), 0, 0);
    return name.isEmpty() ? QStringLiteral("xcb") : name;
}

// Whether the X11 platform finds its display (the "display" option, else DISPLAY). Without one
// it ends the process with an abort; the other platforms are left to answer for themselves.
bool displayReachable(const QStringList& words) {
    if (platformName(words) != QStringLiteral("xcb")) {
        return true;
    }
    const QString given = qtOption(words, QStringLiteral("display"));
    const QByteArray name = given.isEmpty() ? qgetenv("DISPLAY") : given.toLocal8Bit();
    if (name.isEmpty()) {
        return false;
    }
    Display* display = XOpenDisplay(name.constData());
    if (display == nullptr) {
        return false;
    }
    XCloseDisplay(display);
    return true;
}

// Help and version only print a text: no settings, log, data folder or account is made for them.
// They run on the offscreen platform, so that they answer where no display can be opened (a
// console, a build machine) instead of aborting; the application object is still the one whose
// help lists the platform's own options.
int printTextOnly(int& argc, char** argv, const QStringList& words) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    quorin::dusk::app::initAppInfo();
    const quorin::dusk::BaseApplication application(argc, argv);
    const quorin::dusk::CommandLineParser::Result result = quorin::dusk::CommandLineParser().process(words);
    return result.exitCode.value_or(0);
}

} // namespace

int main(int argc, char** argv) {
    const quorin::dusk::HomeOption home = quorin::dusk::takeHomeOption(argc, argv);
    if (home.error) {
        std::cerr << "solvanenox: " << *home.error << "\n";
        return 2;
    }
    QStringList words;
    for (int i = 0; i < argc; ++i) {
        words.append(QString::fromLocal8Bit(argv[i]));
    }
    if (quorin::dusk::CommandLineParser::asksForTextOnly(words)) {
        return printTextOnly(argc, argv, words);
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
    if (!displayReachable(words)) {
        // A malformed command line is reported as the start-up would report it, then the one
        // reason the program cannot start.
        static_cast<void>(quorin::dusk::CommandLineParser().process(words));
        std::cerr << QCoreApplication::translate("main",
                                                 "Solvane Nox needs a display to start: no X display could "
                                                 "be opened (DISPLAY=\"%1\").")
                         .arg(QString::fromLocal8Bit(qgetenv("DISPLAY")))
                         .toLocal8Bit()
                         .constData()
                  << "\n";
        return 1;
    }
    quorin::dusk::app::initAppInfo();
    QCoreApplication::setAttribute(Qt::AA_DontShowIconsInMenus, true);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    quorin::dusk::app::GUIApplication application(argc, argv);
    return application.run();
}
