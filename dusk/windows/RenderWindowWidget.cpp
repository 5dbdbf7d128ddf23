#include "dusk/windows/RenderWindowWidget.h"

#include "dusk/core/AppServices.h"
#include "dusk/core/FilePaths.h"
#include "dusk/core/MenuText.h"
#include "dusk/core/SelectionController.h"
#include "dusk/core/Translate.h"
#include "dusk/viewport/RenderWidget.h"
#include "dusk/windows/ProgressMessageWindow.h"

#include "api/Camera.h"
#include "document/Document.h"
#include "document/Render.h"
#include "foundation/system/FileNames.h"
#include "render/RenderEngine.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

namespace quorin::dusk {

namespace {

using Type = dawn::Archetype::Type;

constexpr int kPanelWidth = 288;

// The document's renders, the oldest first, as their identifiers order them: a new entity takes
// a higher index, or a freed index under a higher version. The document's own list changes its
// order with every save and open, while the identifiers are kept in the project, so the panels
// stand in the same order when the window opens again and when the project is opened again.
std::vector<dawn::Id> renderIds(const dawn::Document& document) {
    std::vector<dawn::Id> ids;
    for (const entt::entity entity : document.entitiesOfType(Type::Render)) {
        if (document.isOfType(Type::Render, entity)) {
            ids.push_back(entity);
        }
    }
    std::sort(ids.begin(), ids.end(), [](dawn::Id a, dawn::Id b) { return entt::to_integral(a) < entt::to_integral(b); });
    return ids;
}

// The first output file that two renders of the document write to; none when each writes its own.
std::optional<QString> sharedOutputFile(const dawn::Document& document) {
    std::set<std::filesystem::path> outputs;
    for (const dawn::Id id : renderIds(document)) {
        const std::filesystem::path& output = dawn::renderOutputPath(document, id);
        const std::filesystem::path key = dawn::comparableOutputPath(output);
        if (!key.empty() && !outputs.insert(key).second) {
            return QString::fromStdString(output.string());
        }
    }
    return std::nullopt;
}

bool isRunningRender(std::uint32_t state) {
    return state == dawn::RenderEngine::Rendering || state == dawn::RenderEngine::RenderingSecondKind;
}

QPushButton* bottomButton(const QString& text, const QString& toolTip, QWidget* parent) {
    auto* button = new QPushButton(QIcon(QStringLiteral(":/dusk/resources/icons/16/Nav/chevron-right.svg")),
                                   text, parent);
    button->setToolTip(toolTip);
    button->setDefault(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

OverwriteChoice overwriteChoice(QMessageBox::StandardButton answer) {
    switch (answer) {
    case QMessageBox::Yes:
        return OverwriteChoice::Keep;
    case QMessageBox::No:
        return OverwriteChoice::Skip;
    default:
        return OverwriteChoice::Stop;
    }
}

RenderWindowWidget::RenderWindowWidget(AppServices* controller, QWidget* parent)
    : noon::FramelessWindow(parent), RenderEngineObserver(controller->renderEngine()),
      m_controller(controller), m_replacement(controller->document(), [this] { showDocumentRenders(); }) {
    setWindowFlag(Qt::Dialog, true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(translate("MenuBar", "TXT_RenderWindowTitle", "Renders"));

    auto* central = new QWidget(this);
    const int spacing = style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing);
    auto* layout = new QVBoxLayout(central);
    layout->setSpacing(static_cast<int>(static_cast<float>(spacing) * 0.5F));

    m_scroll = new QScrollArea(central);
    m_scroll->setWidgetResizable(true);
    m_scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_scroll->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    m_scroll->setContentsMargins(0, 0, 0, 0);
    auto* rowWidget = new QWidget(m_scroll);
    m_row = new QHBoxLayout(rowWidget);
    m_row->setAlignment(Qt::AlignLeft);
    m_row->setSpacing(spacing);
    m_scroll->setWidget(rowWidget);

    m_addTile = new QPushButton(QIcon(QStringLiteral(":/dusk/resources/icons/24/Action/Plus.svg")), QString(),
                                rowWidget);
    m_addTile->setIconSize(QSize(50, 50));
    m_addTile->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_addTile->setFixedWidth(kPanelWidth);
    m_addTile->setToolTip(menuText(59));
    m_addTile->setFocusPolicy(Qt::NoFocus);
    connect(m_addTile, &QPushButton::pressed, this, &RenderWindowWidget::addRender);
    m_row->addWidget(m_addTile);

    auto* bottom = new QWidget(central);
    bottom->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    bottom->setMaximumHeight(30);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setSpacing(10);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    m_progress = new QProgressBar(bottom);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // Why a batch did not start; hidden until then.
    m_message = new QLabel(bottom);
    m_message->hide();
    m_buttons = new QStackedWidget(bottom);
    m_buttons->setFixedWidth(150);
    m_renderButton = bottomButton(menuText(62), menuText(64), m_buttons);
    m_cancelButton = bottomButton(menuText(65), menuText(66), m_buttons);
    m_buttons->addWidget(m_renderButton);
    m_buttons->addWidget(m_cancelButton);
    connect(m_renderButton, &QPushButton::clicked, this, &RenderWindowWidget::renderAll);
    connect(m_cancelButton, &QPushButton::clicked, this, &RenderWindowWidget::cancelRender);
    bottomLayout->addWidget(m_progress);
    bottomLayout->addWidget(m_message);
    bottomLayout->addWidget(m_buttons);

    layout->addWidget(m_scroll);
    layout->addWidget(bottom);

    showDocumentRenders();

    central->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const QSize hint = central->sizeHint();
    central->setFixedSize(std::max(hint.width(), 1000), std::max(hint.height(), 650));
    move(100, 100);
    setCentralWidget(central);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedWidth(sizeHint().width());
}

RenderWindowWidget::~RenderWindowWidget() = default;

void RenderWindowWidget::showDocumentRenders() {
    for (int index = m_row->count() - 1; index >= 0; --index) {
        if (auto* panel = qobject_cast<RenderWidget*>(m_row->itemAt(index)->widget())) {
            m_row->removeWidget(panel);
            panel->hide();
            panel->deleteLater();
        }
    }
    // Each preview is a render of its own (a fraction of a second in software): the window's
    // panels draw theirs one per turn of the event loop once the window is up.
    for (const dawn::Id render : renderIds(m_controller->document())) {
        addPanel(render, RenderWidget::Preview::Later);
    }
    QTimer::singleShot(0, this, &RenderWindowWidget::drawNextPreview);
    m_renderButton->setEnabled(panelCount() > 0);
}

int RenderWindowWidget::panelCount() const {
    return m_row->count() - 1;
}

void RenderWindowWidget::addRenderWidget(dawn::Id render) {
    // The panel answers the click that asked for it; its preview, a render of its own, is drawn
    // on the next turn of the event loop, once the panel shows.
    addPanel(render, RenderWidget::Preview::Later);
    QTimer::singleShot(0, this, &RenderWindowWidget::drawNextPreview);
}

void RenderWindowWidget::drawNextPreview() {
    std::vector<RenderWidget*> pending;
    for (int index = 0; index < m_row->count(); ++index) {
        auto* panel = qobject_cast<RenderWidget*>(m_row->itemAt(index)->widget());
        if (panel != nullptr && panel->previewPending()) {
            pending.push_back(panel);
        }
    }
    if (pending.empty()) {
        return;
    }
    pending.front()->refreshThumbnail();
    if (pending.size() > 1) {
        QTimer::singleShot(0, this, &RenderWindowWidget::drawNextPreview);
    }
}

void RenderWindowWidget::addPanel(dawn::Id render, RenderWidget::Preview preview) {
    auto* panel = new RenderWidget(m_controller, render, m_scroll, preview);
    m_row->insertWidget(m_row->count() - 1, panel);
    connect(panel, &RenderWidget::askDuplicate, this, &RenderWindowWidget::addRenderWidget);
    connect(panel, &RenderWidget::askDelete, this, &RenderWindowWidget::removeRender);
    m_renderButton->setEnabled(true);
}

void RenderWindowWidget::removeRender(dawn::Id render, QWidget* panel) {
    dawn::Document& document = m_controller->document();
    const std::optional<Type> type = document.typeOf(render);
    if (type && document.canDestroy(*type, render) && document.isOfType(Type::Render, render)) {
        document.destroy(Type::Render, render);
    }
    m_row->removeWidget(panel);
    panel->deleteLater();
    m_renderButton->setEnabled(panelCount() > 0);
}

void RenderWindowWidget::addRender() {
    dawn::Document& document = m_controller->document();
    const std::vector<dawn::Id> existing = renderIds(document);
    const entt::entity entity = document.createArchetype(Type::Render);
    if (!document.isOfType(Type::Render, entity)) {
        return;
    }
    dawn::Render render(entity, &document);
    if (std::optional<dawn::Camera> camera = document.currentCamera()) {
        namespace fs = std::filesystem;
        fs::path directory = render.outputPath().parent_path();
        const std::string extension = render.outputPath().extension().string();
        if (!existing.empty()) {
            directory = dawn::Render(existing.back(), &document).outputPath().parent_path();
        }
        // The camera's name may hold characters no file name can; two renders of one camera get
        // numbered names, as one batch would otherwise write both into one file.
        const std::string stem = foundation::safeFileName(camera->name(), "Render");
        render.setOutputPath(dawn::freeRenderOutputPath(document, directory / (stem + extension), entity));
        render.setCamera(camera->entity());
    }
    std::vector<dawn::Id> environments;
    if (m_controller->selectionController().selectedIds(SelectionController::EnvironmentContext,
                                                        environments) &&
        !environments.empty()) {
        render.setEnvironment(environments.front());
    }
    addRenderWidget(entity);
}

void RenderWindowWidget::renderAll() {
    if (panelCount() < 1) {
        return;
    }
    dawn::Document& document = m_controller->document();
    m_message->hide();
    // Two renders of one batch that write to one file would leave only the later image there.
    // The bar is narrow: the message names the file, its tool tip the whole path.
    m_message->setToolTip(QString());
    if (const std::optional<QString> shared = sharedOutputFile(document)) {
        m_message->setText(translate("Render", "TXT_RenderSharedOutput-%1",
                                     "Two renders write to %1: give each a file of its own.")
                               .arg(QFileInfo(*shared).fileName()));
        m_message->setToolTip(*shared);
        m_message->show();
        return;
    }
    std::vector<std::uint32_t> batch;
    for (const dawn::Id id : renderIds(document)) {
        const QString path = fromFilePath(dawn::Render(id, &document).outputPath());
        if (!path.isEmpty() && QFile::exists(path)) {
            QMessageBox box(QMessageBox::Question,
                            translate("MenuBar", "TXT_MessageFileExistsTitle", "File already exists"),
                            overwriteRenderQuestion(path),
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Cancel);
            box.setEscapeButton(QMessageBox::Cancel);
            const OverwriteChoice choice =
                overwriteChoice(static_cast<QMessageBox::StandardButton>(box.exec()));
            if (choice == OverwriteChoice::Stop) {
                return;
            }
            if (choice == OverwriteChoice::Skip) {
                continue;
            }
        }
        batch.push_back(static_cast<std::uint32_t>(id));
    }
    m_message->hide();
    if (batch.empty()) {
        return; // every file declined: nothing to render
    }
    // A busy engine queues nothing and sends no final notification, so the window keeps its idle
    // look and says why.
    if (!m_controller->renderEngine().startTask(1, batch)) {
        m_message->setText(
            translate("Render", "TXT_RenderAlreadyRunning", "A render or bake is already running."));
        m_message->show();
        return;
    }
    showRunning();
    // A child of this window: it follows the batch, and a window closed mid-render takes it along.
    // It blocks nothing: this window's own Cancel and its close cancel the batch as well (this
    // window is modal already, so the rest of the program waits either way).
    auto* progressWindow = new ProgressMessageWindow(m_controller, this);
    progressWindow->setWindowModality(Qt::NonModal);
    connect(progressWindow, &ProgressMessageWindow::cancelClicked, this, &RenderWindowWidget::cancelRender);
    progressWindow->show();
    progressWindow->raise();
    m_progressWindow = progressWindow;
}

void RenderWindowWidget::cancelRender() {
    m_cancelButton->setEnabled(false);
    m_controller->renderEngine().startTask(0, {});
}

void RenderWindowWidget::closeEvent(QCloseEvent* event) {
    if (isRunningRender(m_controller->renderEngine().state())) {
        cancelRender();
    }
    noon::FramelessWindow::closeEvent(event);
}

void RenderWindowWidget::progress(std::uint32_t /*state*/, const std::vector<double>& fractions) {
    if (fractions.empty() || fractions.front() >= 1.0) {
        showIdle();
        return;
    }
    if (m_buttons->currentIndex() == 0 && isRunningRender(m_controller->renderEngine().state())) {
        showRunning();
    }
    m_progress->setValue(static_cast<int>(fractions.front() * 100.0));
}

void RenderWindowWidget::showIdle() {
    m_progress->setValue(0);
    m_buttons->setCurrentIndex(0);
    m_scroll->setEnabled(true);
    m_cancelButton->setEnabled(true);
}

void RenderWindowWidget::showRunning() {
    m_message->hide();
    m_cancelButton->setEnabled(true);
    m_buttons->setCurrentIndex(1);
    m_scroll->setEnabled(false);
}

} // namespace quorin::dusk
