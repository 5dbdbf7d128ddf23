#pragma once

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace quorin::dawn {
class Document;
class System;
} // namespace quorin::dawn

namespace quorin::dusk {

class EngineController;
class ImporterController;
class MediaController;
class QuorinIdController;
class Settings;

// The bridge between the interface and the document-and-engine layer: makes the System for the
// data folder, owns the Qt-side controllers of its services, relays the document's clearing as
// signals and drives the whole layer with the engine tick, a 1 ms coarse timer whose every event
// measures the elapsed time on the steady clock, emits beforeUpdate, updates the System and
// emits afterUpdate.
class SystemController : public QObject {
    Q_OBJECT

public:
    // Makes the System for a data folder; the program's makes the application's System, tests
    // pass one over temporary folders with an engine that renders nothing.
    using SystemFactory =
        std::function<std::unique_ptr<dawn::System>(const std::filesystem::path& dataFolder)>;

    // The data folder is the local application-data folder followed by the organization name
    // without spaces. Throws what the System's construction throws (an unusable data folder).
    explicit SystemController(Settings* settings, QObject* parent = nullptr);
    SystemController(Settings* settings, const SystemFactory& makeSystem, QObject* parent = nullptr);
    ~SystemController() override;

    // The data folder the program's System uses.
    [[nodiscard]] static std::filesystem::path dataFolder();
    // The application's System with its rendering engine, its working copy in the system's
    // temporary folder.
    [[nodiscard]] static std::unique_ptr<dawn::System>
    makeApplicationSystem(const std::filesystem::path& dataFolder);

    // Arms the tick (once); stop disarms it. Both act only on a change of state.
    void start();
    void stop();
    [[nodiscard]] bool isRunning() const;

    [[nodiscard]] dawn::System& system() const;
    [[nodiscard]] dawn::Document& document() const;
    [[nodiscard]] EngineController& engineController() const;
    [[nodiscard]] QuorinIdController& accountController() const;
    [[nodiscard]] MediaController& mediaController() const;
    [[nodiscard]] ImporterController& importerController() const;

signals:
    void beforeStart();
    void afterStart();
    void beforeStop();
    void afterStop();
    void isRunningChanged();
    void beforeUpdate(double delta);
    void afterUpdate(double delta);
    void documentCleared();
    void documentClearing();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dusk
