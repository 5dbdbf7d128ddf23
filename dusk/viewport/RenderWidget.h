#pragma once

#include "dusk/core/ItemRoles.h"

#include "api/Render.h"
#include "render/RenderEngine.h"
#include "render/RenderEngineObserver.h"

#include "noon/widgets/LineEdit.h"

#include <QFrame>

#include <cstdint>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace quorin::dusk {

class AppServices;
class RenderArchetypeSelectorWidget;
class RenderThumbnailWidget;

// An integer field of 64 to 64000 with a leading icon; reports the value when an edit is
// finished. It follows the rule of every number box: no key typed is dropped, the text is judged
// whole when the edit is committed (Return, Tab, the focus leaving), a number (the exponent form
// too, "3e3") is taken and brought to the nearer bound beyond the range, and anything else is
// refused whole with its reason shown on the field, which gives back the last value set. A size the
// field shows after the owner stored it that is not the number typed (brought to a bound, or the
// nearest the locked ratio gives within the other side's range) is said on the field. Escape puts
// back the value shown before the typing.
class SpinBoxIcon : public noon::LineEdit {
    Q_OBJECT

public:
    static constexpr int kMinimum = 64;
    static constexpr int kMaximum = 64000;

    SpinBoxIcon(const QIcon& icon, QWidget* parent = nullptr);
    ~SpinBoxIcon() override;

    // Shows `value` without reporting it.
    void setValue(int value);
    // The last value set.
    [[nodiscard]] int value() const { return m_value; }
    // The owner refuses the value the field gave: the field shows the last value set again, and why.
    void refuse(const QString& why);

signals:
    void valueChanged(int value);

private:
    void commit();

    int m_value = kMinimum;
};

// The width of a height: the height times the ratio, to the nearest pixel.
[[nodiscard]] int derivedWidth(std::uint32_t height, double ratio);
// The height stored for a typed width, rounded to the nearest pixel and kept to 64..64000.
[[nodiscard]] std::uint32_t derivedHeight(int width, double ratio);

// The question asked before a render replaces the image at `path`: it names the file.
[[nodiscard]] QString overwriteRenderQuestion(const QString& path);

// The settings of one render entity: its preview, the visibility configuration, camera and
// environment, the output kind, projection, size and output file, with buttons to duplicate,
// remove and render it. Every control writes straight into the render, one undoable edit each; the
// panel reads the render once and then shows only its own edits. The Render button is off while
// any render or bake runs.
class RenderWidget : public QFrame, public dawn::RenderEngineObserver {
    Q_OBJECT

public:
    // When the preview is asked for: at once, or by a later `refreshThumbnail` (a window of many
    // panels shows first and asks for their previews one per turn of the event loop). Either way
    // the engine draws it on the kit's thread and the panel shows it once it is there.
    enum class Preview { Now, Later };

    // Throws std::bad_optional_access when `render` is not a render of the document.
    RenderWidget(AppServices* controller, dawn::Id render, QWidget* parent = nullptr,
                 Preview preview = Preview::Now);
    ~RenderWidget() override;

    [[nodiscard]] dawn::Id renderId() const { return m_renderId; }

    // dawn::RenderEngineObserver
    void progress(std::uint32_t state, const std::vector<double>& fractions) override;

    // Access for the render window's layout and for tests.
    [[nodiscard]] RenderThumbnailWidget* thumbnail() const { return m_thumbnail; }
    [[nodiscard]] RenderArchetypeSelectorWidget* visibilitySelector() const { return m_visibility; }
    [[nodiscard]] RenderArchetypeSelectorWidget* cameraSelector() const { return m_camera; }
    [[nodiscard]] RenderArchetypeSelectorWidget* environmentSelector() const { return m_environment; }
    [[nodiscard]] QComboBox* outputKindChoice() const { return m_outputKind; }
    [[nodiscard]] QComboBox* projectionChoice() const { return m_projection; }
    [[nodiscard]] SpinBoxIcon* widthField() const { return m_width; }
    [[nodiscard]] SpinBoxIcon* heightField() const { return m_height; }
    [[nodiscard]] noon::LineEdit* outputField() const { return m_output; }
    [[nodiscard]] QWidget* outputRow() const { return m_outputRow; }
    // The size of the file a panorama writes; hidden for a still image.
    [[nodiscard]] QLabel* panoramaSizeLabel() const { return m_panoramaSize; }
    [[nodiscard]] QPushButton* folderButton() const { return m_folderButton; }
    [[nodiscard]] QPushButton* duplicateButton() const { return m_duplicateButton; }
    [[nodiscard]] QPushButton* deleteButton() const { return m_deleteButton; }
    [[nodiscard]] QPushButton* renderButton() const { return m_renderButton; }
    [[nodiscard]] QLabel* messageLabel() const { return m_message; }

    void chooseFolder();
    void onFolderSelected(const QString& folder);
    // Asks before an existing output file is overwritten, then starts this render alone.
    void render();
    void refreshThumbnail();
    // No preview asked of the engine yet.
    [[nodiscard]] bool previewPending() const { return m_previewPending; }

signals:
    void askDuplicate(dawn::Id newRender);
    void askDelete(dawn::Id render, QWidget* panel);

private:
    // Both fields show the render's size: its height, and the width typed with it or derived from it.
    void showStoredSize();
    void showWidth();
    // A panorama's six faces of the stored height make a larger file: its size is shown.
    void showPanoramaSize();
    void updateOutputRow();
    // Shows a file in the output field as the program's, not the user's.
    void showOutputPath(const QString& path);

    AppServices* m_controller;
    dawn::Render m_render;
    dawn::RenderEngine& m_renderEngine;
    dawn::Id m_renderId;
    RenderThumbnailWidget* m_thumbnail = nullptr;
    bool m_previewPending = true;
    // The preview asked of the engine: it reaches the panel only while the panel holds this.
    dawn::RenderEngine::PictureTicket m_previewTicket;
    RenderArchetypeSelectorWidget* m_visibility = nullptr;
    RenderArchetypeSelectorWidget* m_camera = nullptr;
    RenderArchetypeSelectorWidget* m_environment = nullptr;
    QComboBox* m_outputKind = nullptr;
    QComboBox* m_projection = nullptr;
    SpinBoxIcon* m_width = nullptr;
    SpinBoxIcon* m_height = nullptr;
    QLabel* m_panoramaSize = nullptr;
    QWidget* m_outputRow = nullptr;
    noon::LineEdit* m_output = nullptr;
    // The file the output field showed last before any typing.
    QString m_outputShown;
    QPushButton* m_folderButton = nullptr;
    QPushButton* m_duplicateButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_renderButton = nullptr;
    QLabel* m_message = nullptr;
};

} // namespace quorin::dusk
