#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

namespace quorin::dusk {

// The application object's lower layer: owns the QApplication and the command-line arguments,
// registers the compiled-in resource bundles and relays the quit notification.
class BaseApplication : public QObject {
    Q_OBJECT

public:
    BaseApplication(int& argc, char** argv);
    ~BaseApplication() override;

    [[nodiscard]] const QStringList& arguments() const;

    // Registers the program's resource bundles; registering them again is harmless.
    static void registerResources();

signals:
    // A project the operating system asks the running program to open.
    void openFileFromFinder(const QString&);
    void aboutToQuit();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dusk
