#pragma once

#include "dusk/core/DocumentReplacement.h"

#include "api/Auxiliary.h"
#include "document/observers/EntityObservers.h"

#include <QSize>
#include <QWidget>

class QButtonGroup;
class QPushButton;

namespace quorin::dawn {
class Document;
}

namespace quorin::dusk {

class AppServices;
class AuxRenderTargetWidget;
class DoubleEditWidget;

// The floating window of the orthographic views: six buttons choose the front, back, left, right,
// top or bottom view of the document's auxiliary cameras, a button frames the current view on the
// selection, two sliders set its near and far clipping depths, and the auxiliary viewport shows it.
// The window only edits the auxiliary cameras and follows their changes. Closing it hides it.
class AuxiliaryWindowView : public QWidget, public dawn::AuxiliaryObserver, public dawn::OrthoCameraObserver {
    Q_OBJECT

public:
    static constexpr QSize kMinimumSize{480, 360};

    explicit AuxiliaryWindowView(AppServices* controller, QWidget* parent = nullptr);
    ~AuxiliaryWindowView() override;

    void setViewVisible(bool visible);
    [[nodiscard]] AuxRenderTargetWidget* renderTargetWidget() const { return m_viewport; }
    void focusOnSelection();

    // dawn::AuxiliaryObserver
    void currentCameraChanged(dawn::AuxiliaryCamera camera) override;
    void onCurrentCameraChanged(dawn::AuxiliaryCamera camera);
    // dawn::OrthoCameraObserver: a moved camera changes the depth between opposite views.
    void targetedTransformChanged(entt::entity entity, const dawn::TargetedTransform& transform) override;
    // The sliders follow the current view's clip range, whoever changed it (an undo, a script).
    void clipRangeChanged(entt::entity entity, const glm::vec2& clipRange) override;

    [[nodiscard]] QButtonGroup* viewButtons() const { return m_viewButtons; }
    [[nodiscard]] QPushButton* focusButton() const { return m_focusButton; }
    [[nodiscard]] DoubleEditWidget* nearSlider() const { return m_near; }
    [[nodiscard]] DoubleEditWidget* farSlider() const { return m_far; }
    [[nodiscard]] QSize rememberedSize() const { return m_rememberedSize; }

signals:
    void onHideEvent();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void hideAndRemember();

    dawn::Document* m_document;
    QSize m_rememberedSize = kMinimumSize;
    AuxRenderTargetWidget* m_viewport = nullptr;
    QButtonGroup* m_viewButtons = nullptr;
    QPushButton* m_focusButton = nullptr;
    DoubleEditWidget* m_near = nullptr;
    DoubleEditWidget* m_far = nullptr;
    // After New or Open the buttons and sliders show the new project's current view.
    DocumentReplacementFollower m_replacement;
};

} // namespace quorin::dusk
