/*
 * Shows an engine render target inside a Qt widget and turns mouse, keyboard and drop events into
 * camera moves, selections and document edits. The native render window sits in a container under
 * a transparent input handler, which forwards mouse and drag events to the view, and the handlers
 * record them in the shared InputState. `tick` steps that input, lets `update` act on it and fits
 * the target to the window; `present` then copies the picture to the window when it is due. State
 * lives in Impl, which also watches the document and pauses the view while its content is
 * replaced.
 */
#include "dusk/viewport/RenderTargetWidget.h"

#include "dusk/core/AppServices.h"
#include "dusk/core/ImporterController.h"
#include "dusk/core/MediaController.h"
#include "dusk/core/MediaStoreModel.h"
#include "dusk/core/MimeFormats.h"
#include "dusk/core/MimePayload.h"
#include "dusk/core/SelectionController.h"
#include "dusk/core/Settings.h"
#include "dusk/core/SystemController.h"
#include "dusk/viewport/GlPresenter.h"
#include "dusk/viewport/ViewTransforms.h"

#include "api/Archetype.h"
#include "api/AssetDescriptor.h"
#include "api/Camera.h"
#include "api/RayPlane.h"
#include "api/SceneGraphItem.h"
#include "asset/AssetLibrary.h"
#include "document/Document.h"
#include "document/observers/DocumentObserver.h"
#include "render/RenderEngine.h"
#include "render/RenderTarget.h"
#include "render/RenderWindow.h"

#include "foundation/command/CommandStack.h"
#include "foundation/diagnostics/Log.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGridLayout>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QWheelEvent>
#include <QWindow>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <array>
#include <chrono>
#include <cmath>
#include <optional>

namespace quorin::dusk {

namespace {

// How often a view whose picture did not change is presented again.
constexpr std::chrono::milliseconds kRepresentInterval{250};

using Type = dawn::Archetype::Type;

// One cursor picture and its hot spot, in pixels of the image. The same bytes serve the native
// window and Qt, so both show the same cursor.
struct CursorImage {
    CursorShape shape;
    const char* path;
    dawn::RenderWindow::HotSpot hotSpot;
};

// In the order the cursors are loaded.
constexpr std::array<CursorImage, 7> kCursorImages{{
    {CursorShape::Arrow, ":/dusk/resources/cursors/tool/arrow.png", {5, 3}},
    {CursorShape::Move, ":/dusk/resources/cursors/tool/move.png", {12, 12}},
    {CursorShape::SpinAroundCamera, ":/dusk/resources/cursors/tool/spin-around-camera.png", {12, 12}},
    {CursorShape::SpinAroundTarget, ":/dusk/resources/cursors/tool/spin-around-target.png", {12, 12}},
    {CursorShape::Pipette, ":/dusk/resources/cursors/tool/pipette.png", {4, 20}},
    {CursorShape::Zoom, ":/dusk/resources/cursors/tool/zoom.png", {10, 10}},
    {CursorShape::Forbidden, ":/dusk/resources/cursors/status/forbidden.png", {11, 11}},
}};

constexpr glm::vec3 kUnitX{1.0f, 0.0f, 0.0f};
constexpr glm::vec3 kUnitY{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 kUnitZ{0.0f, 0.0f, 1.0f};

// The handle of kind T of `entity` when the document says the entity is of T's kind.
template <typename T> std::optional<T> asHandle(dawn::Document& document, entt::entity entity);
// Checks the kind first and gives nothing on a mismatch, so callers holding an id from an earlier
// tick can test it before using the handle.
template <> std::optional<dawn::SceneGraphItem> asHandle(dawn::Document& document, entt::entity entity) {
    if (!document.isOfType(Type::SceneGraphItem, entity)) {
        return std::nullopt;
    }
    return dawn::SceneGraphItem(entity, &document);
}

// Paths equal as file-system paths, with both slashes separators and runs of them as one.
bool samePath(const std::filesystem::path& a, const std::filesystem::path& b) {
    // Works on the text alone: the files need not exist and links are not followed. For example
    // `a\b//c/./d` becomes `a/b//c/./d`, then `a/b/c/./d`, then `a/b/c/d`. Letter case still
    // counts.
    const auto normal = [](const std::filesystem::path& path) {
        std::string text = path.generic_string();
        for (char& c : text) {
            if (c == '\\') {
                c = '/';
            }
        }
        std::string collapsed;
        for (const char c : text) {
            if (c != '/' || collapsed.empty() || collapsed.back() != '/') {
                collapsed.push_back(c);
            }
        }
        return std::filesystem::path(collapsed).lexically_normal();
    };
    return normal(a) == normal(b);
}

} // namespace

// The cursor shown while a mode is chosen but no drag moves yet. Rotate has no case of its own and
// gets the arrow; `navigationDrag` changes it to the turning cursor at the first motion.
CursorShape cursorForMode(ActionMode mode) {
    switch (mode) {
    case ActionMode::Pipette:
        return CursorShape::Pipette;
    case ActionMode::Orbit:
        return CursorShape::SpinAroundCamera;
    case ActionMode::Pan:
        return CursorShape::Move;
    case ActionMode::Zoom:
        return CursorShape::Zoom;
    default:
        return CursorShape::Arrow;
    }
}

// Covers the embedded render window and hands its mouse and drag events to the view. On X11 the
// render window selects no button or motion events, so they reach this widget through Qt; a
// press gives the view the keyboard focus. While a modal window is open the view takes no click.
class RenderTargetInputHandler : public QWidget {
public:
    RenderTargetInputHandler(RenderTargetWidget* target, QWidget* parent) : QWidget(parent), m_target(target) {
        setAcceptDrops(true);
        setAttribute(Qt::WA_AlwaysStackOnTop);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Remembered for the release: when a modal window made the view refuse the press, its
        // release must not reach the view either, or InputState would record a release without a
        // press.
        m_pressInside = QApplication::activeModalWidget() == nullptr;
        if (m_pressInside) {
            m_target->setFocus(Qt::MouseFocusReason);
            forward(event);
        }
        // Handled here, or refused while a modal window is open: never passed on to the view.
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (m_pressInside) {
            forward(event);
        }
        event->accept();
    }
    // Moves are forwarded whatever the last press was, so the cursor axes keep following the
    // mouse.
    void mouseMoveEvent(QMouseEvent* event) override {
        forward(event);
        event->accept();
    }
    void dragEnterEvent(QDragEnterEvent* event) override { m_target->dragEnterEvent(event); }
    void dropEvent(QDropEvent* event) override { m_target->dropEvent(event); }

private:
    // Builds a new event with the position in the view's coordinates, because Qt gives positions
    // relative to the widget that receives them. The view's handlers accept or ignore this copy,
    // not the original, which is why the callers accept the original themselves.
    void forward(QMouseEvent* event) {
        QMouseEvent mapped(event->type(), mapTo(m_target, event->pos()), event->screenPos(), event->button(),
                           event->buttons(), event->modifiers());
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_target->mousePressEvent(&mapped);
            break;
        case QEvent::MouseButtonRelease:
            m_target->mouseReleaseEvent(&mapped);
            break;
        case QEvent::MouseMove:
            m_target->mouseMoveEvent(&mapped);
            break;
        default:
            break;
        }
    }

    // Not owned: the handler is a descendant of the view it points to.
    RenderTargetWidget* m_target;
    bool m_pressInside = false;
};

// The view's state and its link to the document. As a DocumentObserver it hears when the content
// is cleared and when new content is there, which is what `suspended` and `tickedSinceResume`
// follow.
struct RenderTargetWidget::Impl : public QObject, public dawn::DocumentObserver {
    Impl(RenderTargetWidget& owner, AppServices& controller, std::shared_ptr<dawn::RenderTarget> target)
        : DocumentObserver(controller.document()), document(controller.document()), owner(owner),
          renderTarget(std::move(target)), appController(controller),
          // A view made while no document is being replaced starts at once.
          suspended(!controller.document().isReady()) {
        if (!renderTarget) {
            return;
        }
        // The presenter shows the engine's textures: its context is made to share the engine's.
        static_cast<void>(controller.renderEngine().makeContextCurrent());
        // Without a window there is no presenter, and `RenderTargetWidget::present` then returns
        // at once.
        if (renderWindow.create()) {
            presenter = std::make_unique<GlPresenter>(renderWindow);
        }
        loadCursors();
    }

    // The order matters. An open gesture is closed first, so that the command stack outlives the
    // view without one left open; then the presenter goes while the context its OpenGL objects
    // belong to still exists; the window goes last.
    ~Impl() override {
        holdGesture(false);
        presenter.reset();
        renderWindow.destroy();
    }

    void loadCursors() {
        for (const CursorImage& image : kCursorImages) {
            QFile file(QString::fromLatin1(image.path));
            if (!file.open(QIODevice::ReadOnly)) {
                foundation::log(QUORIN_HERE, std::string("Missing cursor image ") + image.path);
                // A missing image is logged and skipped: its slot keeps a default QCursor and the
                // other cursors still load.
                continue;
            }
            const QByteArray bytes = file.readAll();
            // The shape's value is both the window's cursor number and the index into `cursors`,
            // so the values must stay within the size of that array.
            const int index = int(image.shape);
            static_cast<void>(renderWindow.setCursorImage(index, bytes.constData(), std::size_t(bytes.size()), image.hotSpot));
            cursors[std::size_t(index)] =
                QCursor(QPixmap::fromImage(QImage::fromData(bytes)), image.hotSpot.x, image.hotSpot.y);
        }
    }

    // dawn::DocumentObserver: the engine stops while the content is replaced. A store item still
    // waiting for its download or import belongs to the document that goes: its drop point and
    // the instance it was dropped on name nothing in the next one.
    void clearing() override {
        suspended = true;
        tickedSinceResume = false;
        pendingDrop.reset();
    }
    // Either ending of a replacement, a fresh default document or a loaded one, lets the view run
    // again. `tickedSinceResume` stays false until the next tick has gone through.
    void defaultsCreated() override { suspended = false; }
    void loaded(const std::filesystem::path& /*path*/) override { suspended = false; }

    // A drag, from its press to its release, is one undo step however long its ticks take: the
    // document's history holds a gesture open while a mouse button is down in this view, and
    // every edit the drag makes meanwhile joins one entry.
    void holdGesture(bool held) {
        // Calls with an unchanged state do nothing, so `tick` can call this twice per tick and
        // begin and end still come in pairs.
        if (held == gestureHeld) {
            return;
        }
        gestureHeld = held;
        if (held) {
            document.commandStack().beginGesture();
        } else {
            document.commandStack().endGesture();
        }
    }

    dawn::Document& document;
    RenderTargetWidget& owner;
    // The ratio `updateSize` last used for the window. `targetPixel` uses the same one, so points
    // and window size stay in the same pixels.
    double devicePixelRatio = 1.0;
    dawn::RenderWindow renderWindow;
    std::array<QCursor, 7> cursors;
    std::unique_ptr<GlPresenter> presenter;
    std::shared_ptr<dawn::RenderTarget> renderTarget;
    QWindow* embeddedWindow = nullptr;
    InputState input;
    AppServices& appController;
    // What the mouse is doing now: a camera drag, an object drag or nothing (monostate). Each drag
    // method looks for its own kind and gives up when another is there.
    Interaction interaction;
    std::optional<KeyMove> keyMove;
    std::optional<WheelZoom> wheelZoom;
    // A store item dropped but not yet imported. There is one place for it, so a later drop that
    // has to wait replaces the earlier one.
    std::optional<PendingMediaDrop> pendingDrop;
    // True while the document's content is being replaced. Ticks still step the input then, but do
    // not resize the target or count as a tick of the new document.
    bool suspended = true;
    // Mirrors whether this view has a gesture open on the command stack.
    bool gestureHeld = false;
    // Whether the engine has run a tick since the document's replacement ended: only then does
    // its target hold a picture of the document.
    bool tickedSinceResume = false;
    // The shape really shown, which is Forbidden when a navigation shape was asked for under a
    // locked camera.
    CursorShape cursorShape = CursorShape::Arrow;
    // What the window shows since its last present: a still view is not presented again on every
    // tick, only once in a while, to mend what a menu or a window over it left behind.
    struct Shown {
        // The texture's name alone cannot tell a new picture, as the engine may draw again into
        // the same texture, so the picture's serial number is kept beside it.
        std::uint32_t texture = 0;
        std::uint64_t picture = 0;
        dawn::RenderWindow::Size size{};
        std::chrono::steady_clock::time_point at{};
    };
    // Empty until the first present, which makes that one due in any case.
    std::optional<Shown> shown;

    // Whether the window shows something else than the target's picture now, or has not been
    // presented for a while.
    [[nodiscard]] bool presentDue(const Shown& now) const {
        // A changed texture, picture or size is presented at once. A still view waits for the
        // interval: with calls every 16 ms after a present at 0, the one at 240 ms is skipped and
        // the one at 256 ms presents.
        return !shown || shown->texture != now.texture || shown->picture != now.picture ||
               shown->size != now.size || now.at - shown->at >= kRepresentInterval;
    }
};

RenderTargetWidget::RenderTargetWidget(AppServices* controller, std::shared_ptr<dawn::RenderTarget> target,
                                       QWidget* parent)
    : QWidget(parent), m_impl(std::make_unique<Impl>(*this, *controller, std::move(target))) {
    setMinimumSize(160, 120);
    setFocusPolicy(Qt::ClickFocus);
    // Without a target there is nothing to embed or connect. `tick`, `present` and `dropEvent`
    // test for the same null target and return early.
    if (!m_impl->renderTarget) {
        foundation::log(QUORIN_HERE, "RenderTargetWidget: The renderTarget given to the constructor is null. RED "
                                     "will be bypassed.");
        return;
    }
    // Wraps the existing native window so that Qt can embed it. The container takes ownership of
    // the QWindow.
    m_impl->embeddedWindow = QWindow::fromWinId(WId(m_impl->renderWindow.nativeWindowId()));
    m_impl->embeddedWindow->setParent(nullptr);
    QWidget* container = QWidget::createWindowContainer(m_impl->embeddedWindow);
    // A container with the focus hands it on to the foreign window, whose keys Qt never sees:
    // the view keeps the keyboard focus itself.
    container->setFocusPolicy(Qt::NoFocus);
    auto* containerLayout = new QGridLayout(container);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    // Fills the container above the embedded window, so mouse and drag events meet the handler
    // first.
    auto* handler = new RenderTargetInputHandler(this, container);
    containerLayout->addWidget(handler);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(container);

    GeneralSettings& general = controller->settings().generalSettings();
    // Goes through `setCursorShape` rather than setting the cursor directly, so a camera locked
    // from the start shows Forbidden at once.
    setCursorShape(cursorForMode(general.actionMode()));

    SelectionController& selection = controller->selectionController();
    using Context = SelectionController::Context;
    using Change = SelectionController::Change;
    // Brings the engine's highlights in line with a selection of entities. A material counts when
    // it is the first id chosen among the project assets; any other selection sets null and so
    // takes the earlier highlight away. The highlighted submesh is reset each time, since it
    // belongs to the selection before.
    connect(&selection, qOverload<Context, Change, std::vector<dawn::Id>>(&SelectionController::selected), this,
            [this](Context context, Change, const std::vector<dawn::Id>& ids) {
                std::optional<entt::entity> material;
                if (context == SelectionController::ProjectAssetsContext && !ids.empty() &&
                    document().typeOf(ids.front()) == Type::Material) {
                    material = ids.front();
                }
                dawn::RenderEngine& engine = appController().renderEngine();
                engine.setHoveredMaterial(material.value_or(entt::null));
                engine.setHighlightedSubmesh(entt::null, -1);
                engine.setCompassVisible(context == Context(Type::ProjectSettings));
                engine.setSelectionBoxesVisible(context == SelectionController::SceneGraphContext);
            });
    // Media ids name no entity of the document, so this selection clears the material and submesh
    // and sets the two visibility flags by the context alone.
    connect(&selection, qOverload<Context, Change, std::vector<dawn::MediaId>>(&SelectionController::selected),
            this, [this](Context context, Change, const std::vector<dawn::MediaId>&) {
                dawn::RenderEngine& engine = appController().renderEngine();
                engine.setHoveredMaterial(entt::null);
                engine.setHighlightedSubmesh(entt::null, -1);
                engine.setCompassVisible(context == Context(Type::ProjectSettings));
                engine.setSelectionBoxesVisible(context == SelectionController::SceneGraphContext);
            });
    connect(&selection, &SelectionController::highlightSubmesh, this, [this](dawn::Id definition, int index) {
        appController().renderEngine().setHighlightedSubmesh(definition, index);
    });

    MediaController& media = controller->mediaController();
    // Second step of a store drop: once the package is downloaded its import starts. The pending
    // drop stays, because the import's end still needs the place. Downloads of other media do not
    // match the uuid and are left alone.
    connect(&media, qOverload<std::string>(&MediaController::mediaDownloaded), this, [this](const std::string& uuid) {
        if (m_impl->pendingDrop && m_impl->pendingDrop->media.uuid == uuid) {
            appController().mediaController().importMedia(m_impl->pendingDrop->media);
        }
    });
    // A download that failed will never be imported: the placement waits for nothing.
    connect(&media, &MediaController::mediaDownloadFailed, this,
            [this](foundation::HttpError, const std::string& uuid) {
                if (m_impl->pendingDrop && m_impl->pendingDrop->media.uuid == uuid) {
                    m_impl->pendingDrop.reset();
                }
            });
    // Last step of a store drop. The signal names an importer, while the drop knows only its
    // media, so the two are matched by the package's path. An import of another file leaves the
    // drop waiting.
    connect(&controller->systemController().importerController(), &ImporterController::importFinished, this,
            [this](const foundation::Uid& uid, const MessageStatus&) {
                if (!m_impl->pendingDrop) {
                    return;
                }
                dawn::AssetLibrary& library = document().assetLibrary();
                const std::optional<dawn::ImporterDescriptor> descriptor = library.importerDescriptor(uid);
                const std::filesystem::path package =
                    appController().mediaController().mediaFilePath(m_impl->pendingDrop->media);
                if (!descriptor || !samePath(descriptor->path, package)) {
                    return;
                }
                // Copied out and cleared before anything is placed, so the drop is used once even
                // if placing it leads to another import signal. It is also cleared when the import
                // brought no entities.
                const PendingMediaDrop pending = *m_impl->pendingDrop;
                m_impl->pendingDrop.reset();
                const std::vector<entt::entity> entities = library.importEntities(uid);
                if (!entities.empty()) {
                    instantiateAt(entities.front(), pending.pick, true);
                }
            });
}

RenderTargetWidget::~RenderTargetWidget() {
    m_impl.reset();
}

// One engine tick for this view. Input is stepped first, so that `update` and everything it calls
// see the same key states and deltas throughout the tick.
void RenderTargetWidget::tick(float delta) {
    if (!m_impl->renderTarget) {
        return;
    }
    InputState& input = m_impl->input;
    const bool active = input.advance();
    // The tick that sees a release still belongs to the drag: its motion is the drag's last step.
    m_impl->holdGesture(input.anyButton({KeyState::JustPressed, KeyState::Held, KeyState::JustReleased}));
    update(delta, active);
    // Closes the gesture after the edits of the release tick. Over a drag the button reads
    // JustPressed, Held, JustReleased: the first call holds the gesture open in all three ticks,
    // and this one ends it in the third, once `update` has made the last edit.
    m_impl->holdGesture(input.anyButton({KeyState::JustPressed, KeyState::Held}));
    // The document is being replaced, so the target is not resized and `tickedSinceResume` stays
    // false.
    if (m_impl->suspended) {
        return;
    }
    m_impl->tickedSinceResume = true;
    // The window's size is already in device pixels, as `updateSize` set it. The target is resized
    // only when the size differs, so a still window costs nothing here.
    const dawn::RenderWindow::Size size = m_impl->renderWindow.size();
    const dawn::RenderTarget::Size wanted(size.width, size.height);
    if (m_impl->renderTarget->size() != wanted) {
        m_impl->renderTarget->resize(wanted);
    }
}

// Shows the target's picture if it is due. Both the target and the presenter are needed; a view
// without them leaves its window as it is.
void RenderTargetWidget::present() {
    if (!m_impl->renderTarget || !m_impl->presenter) {
        return;
    }
    // While the engine draws a picture on the kit's thread its texture is neither read nor asked
    // for (asking would wait for the picture): the view shows its copy of the last one again.
    const bool underWay = m_impl->renderTarget->pictureUnderWay();
    // While a picture is being drawn, the texture last shown stands in for the current one, so the
    // comparison in `presentDue` sees no change of texture and rests on serial, size and time.
    const std::uint32_t texture =
        underWay ? (m_impl->shown ? m_impl->shown->texture : 0) : m_impl->renderTarget->textureHandle();
    const Impl::Shown now{texture, m_impl->renderTarget->pictureSerial(), m_impl->renderWindow.size(),
                          std::chrono::steady_clock::now()};
    if (!m_impl->presentDue(now)) {
        return;
    }
    if (underWay) {
        // When the copy could not be shown, `shown` stays as it was, so the next call finds the
        // present still due and tries again.
        if (!m_impl->presenter->presentAgain()) {
            return;
        }
    } else {
        m_impl->presenter->present(now.texture);
    }
    m_impl->shown = now;
    // Before the first tick after a replacement the target may still hold the old document's
    // picture, so listeners are not told of a frame yet.
    if (m_impl->tickedSinceResume) {
        emit framePresented();
    }
}

InputState& RenderTargetWidget::inputState() {
    return m_impl->input;
}

dawn::RenderWindow& RenderTargetWidget::renderWindow() const {
    return m_impl->renderWindow;
}

dawn::RenderTarget* RenderTargetWidget::renderTarget() const {
    return m_impl->renderTarget.get();
}

GlPresenter* RenderTargetWidget::presenter() const {
    return m_impl->presenter.get();
}

CursorShape RenderTargetWidget::cursorShape() const {
    return m_impl->cursorShape;
}

bool RenderTargetWidget::isSuspended() const {
    return m_impl->suspended;
}

bool RenderTargetWidget::hasPendingMediaDrop() const {
    return m_impl->pendingDrop.has_value();
}

AppServices& RenderTargetWidget::appController() const {
    return m_impl->appController;
}

dawn::Document& RenderTargetWidget::document() const {
    return m_impl->document;
}

Interaction& RenderTargetWidget::interaction() {
    return m_impl->interaction;
}

std::optional<KeyMove>& RenderTargetWidget::keyMove() {
    return m_impl->keyMove;
}

std::optional<WheelZoom>& RenderTargetWidget::wheelZoom() {
    return m_impl->wheelZoom;
}

// Turns a point of the widget, with y down from the top, into a pixel of the target, with y up
// from the bottom. At ratio 2 and a window height of 800, the point (100, 50) gives (200, 700).
// Points outside the widget can give negative values, which the callers raise to 0 before they
// convert to unsigned.
QPoint RenderTargetWidget::targetPixel(const QPoint& widgetPoint) const {
    const double ratio = m_impl->devicePixelRatio;
    const auto height = int(m_impl->renderWindow.size().height);
    return {int(std::trunc(widgetPoint.x() * ratio)), height - int(std::trunc(widgetPoint.y() * ratio))};
}

// Asks for a cursor; under a locked camera the four navigation shapes are replaced by Forbidden,
// while Arrow and Pipette pass unchanged.
void RenderTargetWidget::setCursorShape(CursorShape shape) {
    const bool navigates = shape == CursorShape::Move || shape == CursorShape::SpinAroundTarget ||
                           shape == CursorShape::SpinAroundCamera || shape == CursorShape::Zoom;
    if (navigates && navigationLocked()) {
        shape = CursorShape::Forbidden;
    }
    m_impl->cursorShape = shape;
    // Set on both layers: on the native window, and on the widget for the input handler above it,
    // which has no cursor of its own and so shows its parent's.
    m_impl->renderWindow.applyCursor(int(shape));
    setCursor(m_impl->cursors[std::size_t(shape)]);
}

// A document without a current camera counts as not locked.
bool RenderTargetWidget::navigationLocked() const {
    const std::optional<dawn::Camera> camera = document().currentCamera();
    return camera && camera->isLocked();
}

// --- Input recording ----------------------------------------------------------------------------

bool RenderTargetWidget::event(QEvent* event) {
    return QWidget::event(event);
}

void RenderTargetWidget::mousePressEvent(QMouseEvent* event) {
    InputState& input = m_impl->input;
    // The cursor is set as a place, not moved, so motion from before the press does not become
    // part of the drag. If the last tick saw x at 100 and the press comes at 130, the next tick
    // reads a delta of 0 and an origin of 130.
    input.buttonPressed(int(event->button()));
    input.setAxis(InputAxis::CursorX, float(event->localPos().x()));
    input.setAxis(InputAxis::CursorY, float(event->localPos().y()));
    QWidget::mousePressEvent(event);
}

void RenderTargetWidget::mouseMoveEvent(QMouseEvent* event) {
    m_impl->input.moveCursor(event->localPos());
    QWidget::mouseMoveEvent(event);
}

void RenderTargetWidget::mouseReleaseEvent(QMouseEvent* event) {
    InputState& input = m_impl->input;
    // The result says whether the release was kept back for a later tick. InputState delivers it
    // by itself, so nothing is left to do here.
    static_cast<void>(input.buttonReleased(int(event->button())));
    // The motion up to the release is the drag's last step, which the tick that sees the
    // release takes.
    input.moveCursor(event->localPos());
    QWidget::mouseReleaseEvent(event);
}

void RenderTargetWidget::wheelEvent(QWheelEvent* event) {
    // Qt gives wheel angles in eighths of a degree: a usual notch of 120 becomes 15 degrees. A
    // small step such as 3 rounds to 0 and turns nothing.
    const int degrees = qRound(event->angleDelta().y() * 0.125);
    m_impl->input.wheelTurned(event->phase(), float(degrees), event->position());
    QWidget::wheelEvent(event);
}

void RenderTargetWidget::keyPressEvent(QKeyEvent* event) {
    // Repeats are dropped because each would put a held key back to Pressed, and the next tick
    // would read it as just pressed again.
    if (!event->isAutoRepeat()) {
        m_impl->input.keyPressed(event->key());
    }
    QWidget::keyPressEvent(event);
}

void RenderTargetWidget::keyReleaseEvent(QKeyEvent* event) {
    // Some platforms send a release before each repeated press; taken as real, it would break a
    // long hold into many taps.
    if (!event->isAutoRepeat()) {
        m_impl->input.keyReleased(event->key());
    }
    QWidget::keyReleaseEvent(event);
}

void RenderTargetWidget::focusOutEvent(QFocusEvent* event) {
    // Releases that happen while another widget has the focus may not arrive here, and a key would
    // stay Held for good. With the buttons gone too, the next tick finds none down and closes an
    // open gesture.
    m_impl->input.clear();
    QWidget::focusOutEvent(event);
}

void RenderTargetWidget::moveEvent(QMoveEvent* event) {
    // A move can bring the widget to a screen with another pixel ratio, so the window's size is
    // worked out again even though the widget's own size is the same.
    updateSize();
    QWidget::moveEvent(event);
}

void RenderTargetWidget::resizeEvent(QResizeEvent* event) {
    updateSize();
    QWidget::resizeEvent(event);
}

// The render window takes the widget's size in device pixels; the engine target follows at the
// next tick.
void RenderTargetWidget::updateSize() {
    // Read anew each time and kept for `targetPixel`. A widget of 640 by 360 at ratio 1.5 gives a
    // window of 960 by 540; fractions are cut off.
    m_impl->devicePixelRatio = devicePixelRatio();
    const double ratio = m_impl->devicePixelRatio;
    m_impl->renderWindow.resize({std::uint32_t(width() * ratio), std::uint32_t(height() * ratio)});
}

// --- Navigation ---------------------------------------------------------------------------------

std::optional<dawn::PickResult> RenderTargetWidget::pickPivot(const QPoint& p, const dawn::TargetedTransform& cam) {
    dawn::RenderTarget& target = *m_impl->renderTarget;
    // A point left of or below the target is moved to its edge. Converted directly, -1 would
    // become the largest unsigned value.
    const auto x = std::uint32_t(std::max(p.x(), 0));
    const auto y = std::uint32_t(std::max(p.y(), 0));
    if (std::optional<dawn::PickResult> hit = target.pickAt(x, y, entt::null)) {
        // The pivot's distance from the camera is limited here, before any drag uses it; the rest
        // of the hit, such as its instance and material, is kept for `handleClick`.
        hit->position = view::cappedPivot(cam.position(), hit->position);
        return hit;
    }
    // Nothing was hit, so the pivot is a point at a fixed distance along the view ray. Only the
    // position is filled in: a click there has no instance to select.
    if (const std::optional<dawn::ViewRay> ray = target.rayAt(x, y)) {
        dawn::PickResult fallback;
        fallback.position = ray->origin + view::kPivotFallbackDistance * ray->direction;
        return fallback;
    }
    return std::nullopt;
}

std::optional<dawn::TargetedTransform> RenderTargetWidget::navigationDrag(double fieldOfView) {
    // Gives the camera for this tick of a navigation drag, or nothing when another interaction
    // runs, the cursor stood still or the mode moves no camera.
    auto* drag = std::get_if<NavigationDrag>(&m_impl->interaction);
    if (drag == nullptr) {
        return std::nullopt;
    }
    const InputState& input = m_impl->input;
    const glm::vec2 step(input.axisDelta(InputAxis::CursorX), input.axisDelta(InputAxis::CursorY));
    if (step.x == 0.0f && step.y == 0.0f) {
        return std::nullopt;
    }
    // The motion is summed since the press, and the camera is computed each time from the drag's
    // start rather than from the last tick's result, so rounding does not build up and moving the
    // mouse back brings the first view back.
    drag->motion += step;
    const dawn::RenderWindow::Size size = m_impl->renderWindow.size();
    const glm::uvec2 window(size.width, size.height);
    // The part of the motion up to `startMotion` does not move the camera: with a sum of 12 and a
    // start of 4 the view turns by 8.
    const glm::vec2 motion = drag->motion - drag->startMotion;
    switch (drag->mode) {
    case ActionMode::Rotate:
        // The sum equals the step at the first motion, when nothing was added before. The cursor
        // thus changes when the turning begins, and a plain click keeps the arrow.
        if (drag->motion == step) {
            setCursorShape(CursorShape::SpinAroundTarget);
        }
        return view::rotateAroundPointTransform(drag->start, drag->pivot.position, motion, window);
    case ActionMode::Pan:
        return view::panTransform(drag->start, drag->pivot.position, motion, window, fieldOfView);
    case ActionMode::Orbit:
        return view::orbitTransform(drag->start, motion, window);
    case ActionMode::Zoom:
        return view::dragZoomTransform(drag->start, drag->pivot.position, motion, window);
    // The pipette ends here: its motion has still been summed above, which `handleClick` needs to
    // tell a click from a drag.
    default:
        return std::nullopt;
    }
}

// Turns the navigation keys now down into one direction, kept in `keyMove` with the starting
// speed. True means that some key is down, even if the directions cancel.
bool RenderTargetWidget::keyboardNavigation(const dawn::TargetedTransform& cam) {
    const InputState& input = m_impl->input;
    // A key counts from the tick that first sees it; in its release tick it no longer does.
    const auto down = [&input](int key) {
        const KeyState state = input.keyState(key);
        return state == KeyState::Held || state == KeyState::JustPressed;
    };
    glm::vec3 direction(0.0f);
    // Kept apart from the direction because opposite keys add up to zero: Left with Right still
    // counts as keyboard navigation and replaces an earlier move by one that goes nowhere.
    bool any = false;
    const auto add = [&](int key, const glm::vec3& along) {
        if (down(key)) {
            direction += along;
            any = true;
        }
    };
    add(Qt::Key_Left, -cam.axisX());
    add(Qt::Key_Right, cam.axisX());
    add(Qt::Key_Up, -cam.axisZ());
    add(Qt::Key_Down, cam.axisZ());
    // The page keys follow the world's vertical, not the camera's, so they raise and lower a
    // tilted camera straight up and down.
    add(Qt::Key_PageUp, kUnitY);
    add(Qt::Key_PageDown, -kUnitY);
    if (!any) {
        return false;
    }
    m_impl->keyMove = KeyMove{view::kKeySpeed, direction};
    return true;
}

// Treats a navigation drag that hardly moved as a click. It acts in the tick that sees the left
// button released, while the interaction still holds the drag with what its press hit.
void RenderTargetWidget::handleClick() {
    const auto* drag = std::get_if<NavigationDrag>(&m_impl->interaction);
    if (drag == nullptr || m_impl->input.buttonState(Qt::LeftButton) != KeyState::JustReleased) {
        return;
    }
    // Each axis is tested by itself on the signed sum of the steps, so a drag that returns to
    // within the tolerance of its start counts as a click too.
    if (std::abs(drag->motion.x) >= view::kClickTolerance || std::abs(drag->motion.y) >= view::kClickTolerance) {
        return;
    }
    SelectionController& selection = appController().selectionController();
    switch (drag->mode) {
    case ActionMode::Rotate:
        if (drag->pivot.instance) {
            selection.select(SelectionController::SceneGraphContext, std::vector<dawn::Id>{*drag->pivot.instance});
            selection.setCurrentContext(SelectionController::SceneGraphContext);
        } else {
            // A click on the background, or on something that is no instance, empties the scene
            // selection.
            selection.clearSelection(SelectionController::SceneGraphContext);
        }
        break;
    case ActionMode::Pipette:
        // A click that met no material changes nothing. Otherwise the material is selected in both
        // contexts before the resource context is made current, so that context already has its
        // selection when it is shown.
        if (drag->pivot.material) {
            const std::vector<dawn::Id> material{*drag->pivot.material};
            selection.select(SelectionController::ProjectAssetsContext, material);
            selection.select(SelectionController::ResourceContext, material);
            selection.setCurrentContext(SelectionController::ResourceContext);
        }
        break;
    default:
        break;
    }
}

// --- Object drags -------------------------------------------------------------------------------

std::optional<ObjectDrag> RenderTargetWidget::beginObjectDrag(const QPoint& p) {
    dawn::RenderTarget& target = *m_impl->renderTarget;
    const auto x = std::uint32_t(std::max(p.x(), 0));
    const auto y = std::uint32_t(std::max(p.y(), 0));
    const std::optional<dawn::PickResult> pick = target.handleAt(x, y);
    // A missing handle and handle 0 both mean that the press met no handle, so no object drag
    // begins.
    if (!pick || pick->handle.value_or(0) == 0) {
        return std::nullopt;
    }
    const std::optional<dawn::ViewRay> ray = target.rayAt(x, y);
    if (!ray) {
        return std::nullopt;
    }
    std::vector<dawn::Id> selected;
    if (!appController().selectionController().selectedIds(SelectionController::SceneGraphContext, selected) ||
        selected.empty()) {
        return std::nullopt;
    }
    // The drag acts on one item, the first of the selection, and on scene graph items alone.
    const std::optional<dawn::SceneGraphItem> item = asHandle<dawn::SceneGraphItem>(document(), selected.front());
    if (!item) {
        return std::nullopt;
    }
    // The grab point is put exactly on the cursor's ray, as far away as the picked point.
    // `objectDrag` cuts the ray with planes through this point, so an unmoved cursor gives a
    // displacement of zero and the item does not jump at the start.
    const float distance = glm::length(ray->origin - pick->position);
    ObjectDrag drag;
    drag.grab = ray->origin + ray->direction * distance;
    // Shifted by the same small offset as the grab point, so the arm between them stays as picked:
    // a pick at (1, 0, 0) with its origin at 0 and the grab at (1.1, 0, 0) gives an origin of
    // (0.1, 0, 0).
    drag.origin = pick->origin.value_or(pick->position) + (drag.grab - pick->position);
    drag.handle = *pick->handle;
    // The transform at the press, from which the later steps of the drag are measured.
    drag.start = item->transform();
    drag.entity = selected.front();
    return drag;
}

// Applies this tick of an object drag. True means the drag has used the tick, even when no edit
// came of it; false means there is no such drag, its item is gone or its handle is unknown.
bool RenderTargetWidget::objectDrag(const QPoint& p, const dawn::TargetedTransform& cam) {
    auto* drag = std::get_if<ObjectDrag>(&m_impl->interaction);
    if (drag == nullptr) {
        return false;
    }
    const std::optional<dawn::SceneGraphItem> item = asHandle<dawn::SceneGraphItem>(document(), drag->entity);
    if (!item) {
        // The entity no longer names a scene graph item, for instance because it was deleted
        // during the drag, so the drag ends here.
        m_impl->interaction = std::monostate{};
        return false;
    }
    if (drag->handle < 1 || drag->handle > 9) {
        return false;
    }
    const dawn::Transform& current = item->transform();
    // Two rotations are needed: `q` turns the item's axes into world space, where the ray lies,
    // and `r` turns them into the parent's frame, in which the item's position is stored.
    const glm::quat q = current.worldRotation();
    const glm::quat r(glm::radians(current.rotation()));
    const glm::vec3 axisX = q * kUnitX;
    const glm::vec3 axisY = q * kUnitY;
    const glm::vec3 axisZ = q * kUnitZ;

    dawn::RenderTarget& target = *m_impl->renderTarget;
    const auto x = std::uint32_t(std::max(p.x(), 0));
    const auto y = std::uint32_t(std::max(p.y(), 0));
    const std::optional<dawn::ViewRay> ray = target.rayAt(x, y);
    if (!ray) {
        return true;
    }
    const dawn::Transform& start = drag->start;
    // Where the cursor's ray meets the plane through the grab point. It gives nothing when they do
    // not meet, and the cases then leave the item as it is for this tick.
    const auto onPlane = [&](const glm::vec3& normal) {
        return dawn::intersectRayPlane(ray->origin, ray->direction, normal, drag->grab);
    };
    const auto setPosition = [&](const glm::vec3& position) {
        // A ray nearly parallel to the plane can give huge or undefined coordinates; values that
        // are not finite never reach the document.
        if (view::finite(position)) {
            dawn::SceneGraphItem(*item).setPosition(position);
        }
    };
    switch (drag->handle) {
    case 1:
    case 2:
    case 3: {
        // Handles 1 and 3 slide in the plane normal to the item's Y axis. Handle 2 moves along
        // that very axis, which such a plane cannot measure, so it needs another normal.
        const glm::vec3 normal = drag->handle == 2 ? q * cam.axisZ() : axisY;
        const std::optional<glm::vec3> h = onPlane(normal);
        if (!h) {
            return true;
        }
        const glm::vec3 along = drag->handle == 1 ? axisX : (drag->handle == 2 ? axisY : axisZ);
        const glm::vec3 unit = drag->handle == 1 ? kUnitX : (drag->handle == 2 ? kUnitY : kUnitZ);
        // The displacement is projected on the axis, and the rest is dropped. For handle 1 without
        // rotation, a grab at (2, 0, 0) and a hit at (5, 0, 1) give t = 3, and an item that
        // started at (1, 0, 0) goes to (4, 0, 0).
        const float t = glm::dot(*h - drag->grab, along);
        setPosition(start.position() + r * (unit * t));
        return true;
    }
    case 4: {
        const std::optional<glm::vec3> h = onPlane(cam.axisZ());
        if (!h) {
            return true;
        }
        // One distance along the item's Y axis drives the three scale factors, each from its own
        // value at the start of the drag.
        const float t = glm::dot(*h - drag->grab, axisY);
        const glm::vec3 scale(view::dragScale(start.scale().x, t), view::dragScale(start.scale().y, t),
                              view::dragScale(start.scale().z, t));
        if (view::finite(scale)) {
            dawn::SceneGraphItem(*item).setScale(scale);
        }
        return true;
    }
    case 5:
    case 6:
    case 7: {
        const glm::vec3 normal = drag->handle == 5 ? axisX : (drag->handle == 6 ? axisY : axisZ);
        const std::optional<glm::vec3> h = onPlane(normal);
        if (!h) {
            return true;
        }
        // Moves in the plane normal to one item axis. The world displacement is turned into the
        // item's frame and from there into the parent's. With a parent turned 90 degrees about Y
        // and an unturned item, the world step (0, 0, -1) becomes (1, 0, 0) in the parent's frame.
        setPosition(start.position() + r * (glm::inverse(q) * (*h - drag->grab)));
        return true;
    }
    case 8: {
        // Sets the item on the surface under the cursor. The pick is given the dragged entity,
        // where the other picks pass null. Without a hit the item stays where it was.
        const std::optional<dawn::PickResult> hit = target.pickAt(x, y, drag->entity);
        if (!hit) {
            return true;
        }
        const entt::entity parent = item->parent();
        const std::optional<dawn::SceneGraphItem> parentItem =
            parent != entt::null ? asHandle<dawn::SceneGraphItem>(document(), parent) : std::nullopt;
        // The hit is a world position, so the parent's world position is taken off first; an item
        // without a parent keeps the world coordinates.
        const glm::vec3 world = parentItem ? hit->position - parentItem->transform().worldPosition() : hit->position;
        setPosition(r * (glm::inverse(q) * world));
        // Stands the item's Y axis on the surface: an upward normal gives no turn, and a normal
        // along X gives -90 degrees about Z. This replaces the item's rotation, unlike handle 9,
        // which adds to the one at the start.
        glm::quat turn = glm::rotation(kUnitY, glm::normalize(hit->normal));
        if (parentItem) {
            // Under a parent, the stored rotation is relative to it, so the parent's world
            // rotation is undone first.
            turn = glm::inverse(parentItem->transform().worldRotation()) * turn;
        }
        const glm::vec3 degrees = dawn::eulerDegrees(turn);
        // A normal of zero length becomes undefined when normalized. The rotation is then left
        // alone, while the position set above stays.
        if (view::finite(degrees)) {
            dawn::SceneGraphItem(*item).setRotation(degrees);
        }
        return true;
    }
    case 9: {
        const std::optional<glm::vec3> h = onPlane(kUnitY);
        if (!h) {
            return true;
        }
        // The angle is measured in the horizontal plane around the drag's origin, from the grab
        // point to the present hit, and added to the starting Y angle: 30 degrees at the start and
        // a turn of 45 give 75. Without an angle the item keeps its rotation.
        const std::optional<float> angle = view::dragTurnDegrees(drag->origin, drag->grab, *h);
        if (angle) {
            dawn::SceneGraphItem(*item).setRotation(start.rotation() + glm::vec3(0.0f, *angle, 0.0f));
        }
        return true;
    }
    default:
        return false;
    }
}

// --- Drops --------------------------------------------------------------------------------------

void RenderTargetWidget::dragEnterEvent(QDragEnterEvent* event) {
    // Refused unless a check below accepts it (Qt may hand the event over accepted).
    event->ignore();
    const QMimeData* data = event->mimeData();
    dawn::Document& doc = document();
    std::optional<entt::entity> entity = fromMimeData<entt::entity>(mime::kResourceManager, data);
    if (!entity) {
        entity = fromMimeData<entt::entity>(mime::kAssetManager, data);
    }
    // The checks run one after the other, and each that finds its own format sets the answer anew,
    // so data in several formats is judged by the last one that matched.
    if (entity && doc.isOfType(Type::Asset, *entity)) {
        const Type kind = dawn::Archetype(*entity, &doc).type();
        event->setAccepted(kind == Type::ObjectDefinition || kind == Type::Material);
    }
    if (const std::optional<dawn::MediaId> media = fromMimeData<dawn::MediaId>(mime::kMediaManager, data)) {
        const dawn::MediaType type = appController().mediaController().mediaStoreModel()->mediaInfo(*media).type;
        event->setAccepted(type == dawn::MediaType::Material || type == dawn::MediaType::Object);
    }
    if (const std::optional<dawn::Uri> uri = fromMimeData<dawn::Uri>(mime::kAssetLibrary, data)) {
        // An address the library does not know leaves the answer of the checks above.
        if (const std::optional<dawn::AssetDescriptor> descriptor = doc.assetLibrary().assetDescriptor(*uri)) {
            const dawn::AssetDescriptor::Type type = descriptor->type;
            event->setAccepted(type == dawn::AssetDescriptor::Type::ObjectDefinition ||
                               type == dawn::AssetDescriptor::Type::Material ||
                               type == dawn::AssetDescriptor::Type::SceneGraph);
        }
    }
}

void RenderTargetWidget::dropEvent(QDropEvent* event) {
    if (!m_impl->renderTarget) {
        return;
    }
    const QPoint p = targetPixel(event->pos());
    const std::optional<dawn::PickResult> pick =
        m_impl->renderTarget->pickAt(std::uint32_t(std::max(p.x(), 0)), std::uint32_t(std::max(p.y(), 0)), entt::null);
    // A drop needs something under the cursor, for objects as well as materials, since the hit
    // gives both the place and the target. Otherwise it has no effect.
    if (!pick) {
        return;
    }
    const QMimeData* data = event->mimeData();
    dawn::AssetLibrary& library = document().assetLibrary();
    if (const std::optional<dawn::MediaId> media = fromMimeData<dawn::MediaId>(mime::kMediaManager, data)) {
        MediaController& controller = appController().mediaController();
        const dawn::MediaType type = controller.mediaStoreModel()->mediaInfo(*media).type;
        if (type != dawn::MediaType::Material && type != dawn::MediaType::Object) {
            return;
        }
        // A store item can be in three states. If already imported, it is placed at once; if
        // downloaded, it is imported first; otherwise the download starts and the connected
        // signals carry it on.
        if (controller.isMediaDownloaded(*media)) {
            const foundation::Uid importer = library.importerOfFile(controller.mediaFilePath(*media));
            // A default Uid means that no importer of this library has read the file.
            if (importer != foundation::Uid()) {
                const std::vector<entt::entity> entities = library.importEntities(importer);
                if (!entities.empty()) {
                    instantiateAt(entities.front(), *pick, true);
                }
                return;
            }
            // Stored before the call, so an import that finished during it would already find the
            // place waiting.
            m_impl->pendingDrop = PendingMediaDrop{*pick, *media};
            controller.importMedia(*media);
            return;
        }
        // The download's end starts the import, and the import's end places the item; a failed
        // download clears this again.
        m_impl->pendingDrop = PendingMediaDrop{*pick, *media};
        controller.downloadMedia(media->uuid);
        return;
    }
    // An entity already in the document is used as it is, hence no clean-up.
    if (const std::optional<entt::entity> entity = fromMimeData<entt::entity>(mime::kAssetManager, data)) {
        instantiateAt(*entity, *pick, false);
        return;
    }
    const std::optional<dawn::Uri> uri = fromMimeData<dawn::Uri>(mime::kAssetLibrary, data);
    if (!uri) {
        return;
    }
    const std::optional<dawn::AssetDescriptor> descriptor = library.assetDescriptor(*uri);
    if (!descriptor) {
        return;
    }
    switch (descriptor->type) {
    case dawn::AssetDescriptor::Type::ObjectDefinition:
    case dawn::AssetDescriptor::Type::SceneGraph:
        // The new object goes under the instance that was hit; null stands for no parent when the
        // hit belongs to none.
        library.instantiate(*uri, pick->position, pick->instance.value_or(entt::null));
        break;
    case dawn::AssetDescriptor::Type::Material:
        // A material needs both a definition and a slot to go to; a hit that lacks either assigns
        // nothing.
        if (pick->definition && pick->materialSlot) {
            library.assignMaterial(*uri, *pick->definition, *pick->materialSlot);
        }
        break;
    default:
        break;
    }
}

// Places an entity of the document at a hit: an object becomes an instance there, and a material
// goes to the slot that was hit. Other kinds are ignored. `cleanUp` is handed on for materials
// alone; it is true for entities a store import brought and false for those dragged from the asset
// manager.
void RenderTargetWidget::instantiateAt(entt::entity entity, const dawn::PickResult& pick, bool cleanUp) {
    dawn::Document& doc = document();
    // Tested before the archetype's type is read, as the id comes from dropped data or an import
    // and may name something that is no asset.
    if (!doc.isOfType(Type::Asset, entity)) {
        return;
    }
    switch (dawn::Archetype(entity, &doc).type()) {
    case Type::ObjectDefinition:
        doc.instantiate(entity, pick.position, pick.instance.value_or(entt::null));
        break;
    case Type::Material:
        if (pick.definition && pick.materialSlot) {
            doc.assignMaterial(entity, *pick.definition, *pick.materialSlot, cleanUp);
        }
        break;
    default:
        break;
    }
}

} // namespace quorin::dusk
