// Saves a picture of one window of the X display as a PNG, or of the whole screen when the window
// is "root". Usage: solvanenox-grab <window id|root> <picture.png>. scripts/run.sh shows the
// program's window with it when it runs on a virtual display nobody can look at.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <window id|root> <picture.png>\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    const QString window = QString::fromLocal8Bit(argv[1]);
    bool isNumber = false;
    const WId id = window == QStringLiteral("root") ? 0 : window.toULongLong(&isNumber, 0);
    if (window != QStringLiteral("root") && !isNumber) {
        std::fprintf(stderr, "%s: not a window id: %s\n", argv[0], argv[1]);
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPixmap picture = screen != nullptr ? screen->grabWindow(id) : QPixmap();
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: could not save a picture of %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
