#pragma once

#include "dusk/core/DocumentReplacement.h"
#include "dusk/core/ItemRoles.h"
#include "dusk/viewport/RenderWidget.h"
#include "dusk/windows/ProgressMessageWindow.h"
#include "render/RenderEngineObserver.h"

#include "noon/widgets/FramelessWindow.h"

#include <QMessageBox>
#include <QPointer>

#include <cstdint>
#include <vector>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace quorin::dusk {

class AppServices;

// What the batch does with a render whose output file exists, from the overwrite question's
// answer: keep it, leave it out, or start nothing.
enum class OverwriteChoice { Keep, Skip, Stop };
[[nodiscard]] OverwriteChoice overwriteChoice(QMessageBox::StandardButton answer);

// The ids left in the batch after asking, in order, about each render whose output exists;
// empty with `stopped` set when an answer stops the batch.
struct BatchSelection {
    std::vector<std::uint32_t> ids;
    bool stopped = false;
};

// The window in which every render of the document is prepared and rendered: one settings panel
// per render in a horizontally scrolling row ending with an add tile, and a bottom bar with the
// progress and a Render All button that a Cancel button replaces while a render runs. An
// application-modal dialog that deletes itself when closed.
class RenderWindowWidget : public noon::FramelessWindow, public dawn::RenderEngineObserver {
    Q_OBJECT
public:
    RenderWindowWidget(AppServices* controller, QWidget* parent = nullptr);
    ~RenderWindowWidget() override;

    void addRenderWidget(dawn::Id render);
    // One panel per render of the document, in place of the panels shown: the window is built
    // so, and so it follows a replacement of the document (New, Open), whose renders are others.
    void showDocumentRenders();
    // Draws the first panel's preview still missing and, while others miss theirs, asks for the
    // next turn of the event loop: the window shows and answers before all previews are drawn.
    void drawNextPreview();
    void removeRender(dawn::Id render, QWidget* panel);
    void addRender();
    void renderAll();
    void cancelRender();

    // dawn::RenderEngineObserver
    void progress(std::uint32_t state, const std::vector<double>& fractions) override;

    [[nodiscard]] int panelCount() const;
    [[nodiscard]] QPushButton* renderButton() const { return m_renderButton; }
    [[nodiscard]] QPushButton* cancelButton() const { return m_cancelButton; }
    [[nodiscard]] QStackedWidget* buttonStack() const { return m_buttons; }
    [[nodiscard]] QScrollArea* scrollArea() const { return m_scroll; }
    [[nodiscard]] QPushButton* addTile() const { return m_addTile; }
    [[nodiscard]] QProgressBar* progressBar() const { return m_progress; }
    [[nodiscard]] QLabel* messageLabel() const { return m_message; }
    // The progress window of the batch this window started; null when none is open.
    [[nodiscard]] ProgressMessageWindow* progressWindow() const { return m_progressWindow; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void addPanel(dawn::Id render, RenderWidget::Preview preview);
    void showIdle();
    void showRunning();

    AppServices* m_controller;
    QScrollArea* m_scroll = nullptr;
    QHBoxLayout* m_row = nullptr;
    QPushButton* m_addTile = nullptr;
    QStackedWidget* m_buttons = nullptr;
    QPushButton* m_renderButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_message = nullptr;
    QPointer<ProgressMessageWindow> m_progressWindow;
    DocumentReplacementFollower m_replacement;
};

} // namespace quorin::dusk
