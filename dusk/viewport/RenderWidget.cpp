#include "dusk/viewport/RenderWidget.h"

#include "dusk/core/AppServices.h"
#include "dusk/core/AssetManagerModel.h"
#include "dusk/core/FilePaths.h"
#include "dusk/core/Translate.h"
#include "dusk/viewport/RenderSelectorWidgets.h"

#include "document/Document.h"
#include "document/Render.h"
#include "io/Thumbnail.h"
#include "render/RenderEngine.h"

#include "noon/style/NoonStyle.h"
#include "noon/widgets/IconWidget.h"
#include "noon/widgets/Label.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace quorin::dusk {

namespace {

using Type = dawn::Archetype::Type;

// The projection choice's values: (type, Qivon flag) of each.
constexpr int kImagePerspective = 0;
constexpr int kImagePanorama = 1;
constexpr int kQivonPerspective = 2;
constexpr int kQivonPanorama = 3;

QString translated(const char* context, const char* key, const char* english) {
    return translate(context, key, english);
}

QPushButton* iconButton(const char* icon, const QString& toolTip, QWidget* parent) {
    auto* button = new QPushButton(QIcon(QString::fromLatin1(icon)), QString(), parent);
    button->setToolTip(toolTip);
    return button;
}

void addSpacer(QVBoxLayout* layout) {
    layout->addSpacerItem(new QSpacerItem(0, 40, QSizePolicy::Expanding, QSizePolicy::Fixed));
}

// The render of `id`; empty when the entity is not a render of the document.
std::optional<dawn::Render> renderOf(dawn::Document& document, dawn::Id id) {
    if (!document.isOfType(Type::Render, id)) {
        return std::nullopt;
    }
    return dawn::Render(id, &document);
}

} // namespace

QString overwriteRenderQuestion(const QString& path) {
    return translated("MenuBar", "TXT_MessageFileExistsText",
                      "Render file already exists, do you want to overwrite ?") +
           QStringLiteral(" \"") + path + QStringLiteral("\".");
}

SpinBoxIcon::SpinBoxIcon(const QIcon& icon, QWidget* parent) : noon::LineEdit(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setIcon(icon);
    // Escape gives back the size shown before the typing.
    setCancellable(true);
    connect(this, &QLineEdit::editingFinished, this, &SpinBoxIcon::commit);
}

SpinBoxIcon::~SpinBoxIcon() = default;

void SpinBoxIcon::commit() {
    const QString typed = text();
    // The focus passing through the field finishes an edit too: the value shown is no new value,
    // even a width derived beyond the range.
    if (typed == QString::number(m_value)) {
        return;
    }
    if (const std::optional<QString> why =
            noon::NumericBoxBehaviour::refusalOfNumber(typed, locale(), true)) {
        setValue(m_value);
        showRefusal(*why);
        return;
    }
    const double number = noon::NumericBoxBehaviour::readNumber(typed, locale()).value_or(double(m_value));
    const int value = int(std::clamp(number, double(kMinimum), double(kMaximum)));
    if (value != m_value) {
        emit valueChanged(value);
    } else {
        setValue(m_value);
    }
    // The owner has stored the size and shown it, or refused it: a size kept other than typed is
    // said, as every number box says it.
    if (!refusal().isEmpty() || double(m_value) == number) {
        return;
    }
    const QString typedNumber = noon::NumericBoxBehaviour::readableNumber(number, locale());
    const char* const context = "quorin::noon::NumericBox";
    const QString shown = QString::number(m_value);
    showNotice(number > kMaximum && m_value == kMaximum
                   ? QCoreApplication::translate(context, "%1 is kept at %2, the largest this box takes.")
                         .arg(typedNumber, shown)
               : number < kMinimum && m_value == kMinimum
                   ? QCoreApplication::translate(context, "%1 is kept at %2, the smallest this box takes.")
                         .arg(typedNumber, shown)
                   : translated("Render", "TXT_SizeKept-%1-%2",
                                "%1 is kept at %2: the locked ratio and the range of 64 to 64000 give no size nearer to it.")
                         .arg(typedNumber, shown));
}

void SpinBoxIcon::refuse(const QString& why) {
    setValue(m_value);
    showRefusal(why);
}

void SpinBoxIcon::setValue(int value) {
    m_value = value;
    // Not silent: the line edit notes the text shown, which Escape gives back.
    setText(QString::number(value));
    showRefusal(QString());
}

int derivedWidth(std::uint32_t height, double ratio) {
    return static_cast<int>(std::min<std::uint32_t>(dawn::widthAtRatio(height, ratio),
                                                    std::uint32_t(std::numeric_limits<int>::max())));
}

std::uint32_t derivedHeight(int width, double ratio) {
    const double height = dawn::heightAtRatio(static_cast<std::uint32_t>(width), ratio);
    // Both sides keep the fields' range: a width whose height would fall outside it is kept at the
    // nearest width the range allows, and the width field says so.
    const double kept = std::clamp(std::isfinite(height) ? height : double(SpinBoxIcon::kMaximum),
                                   double(SpinBoxIcon::kMinimum), double(SpinBoxIcon::kMaximum));
    return static_cast<std::uint32_t>(kept);
}

RenderWidget::RenderWidget(AppServices* controller, dawn::Id render, QWidget* parent, Preview preview)
    : QFrame(parent), RenderEngineObserver(controller->renderEngine()), m_controller(controller),
      m_render(renderOf(controller->document(), render).value()), m_renderEngine(controller->renderEngine()),
      m_renderId(render) {
    dawn::Document& document = controller->document();
    QAbstractItemModel* assets = &controller->assetManagerModel();

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setContentsMargins(0, 0, 0, 0);
    setFixedSize(288, 530);
    setLineWidth(1);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignTop);

    m_thumbnail = new RenderThumbnailWidget(this);
    layout->addWidget(m_thumbnail);

    m_visibility = new RenderArchetypeSelectorWidget(&document, assets, Type::VisibilityConfig, this);
    noon::setAutoIconColorEnabled(m_visibility, false);
    m_visibility->setCurrentId(m_render.visibilityConfig());
    m_render.setVisibilityConfig(m_visibility->currentId());
    layout->addWidget(m_visibility);

    m_camera = new RenderArchetypeSelectorWidget(
        &document, assets, static_cast<Type>(std::uint64_t(Type::Camera) | std::uint64_t(Type::FreeCamera)),
        this);
    noon::setAutoIconColorEnabled(m_camera, false);
    if (document.isOfType(Type::Camera, m_render.camera())) {
        m_camera->setCurrentId(m_render.camera());
    }
    layout->addWidget(m_camera);

    m_environment = new RenderArchetypeSelectorWidget(&document, assets, Type::Environment, this);
    m_environment->setCurrentId(m_render.environment());
    m_render.setEnvironment(m_environment->currentId());
    layout->addWidget(m_environment);

    addSpacer(layout);

    m_outputKind = new QComboBox(this);
    m_outputKind->addItem(translated("Render", "TXT_GPUImage", "GPU image"), false);
    m_outputKind->addItem(translated("Render", "TXT_RaytracedImage", "Raytraced image"), true);
    m_outputKind->setCurrentIndex(m_outputKind->findData(m_render.isRaytraced()));
    layout->addWidget(m_outputKind);

    m_projection = new QComboBox(this);
    m_projection->addItem(translated("Render", "TXT_ImagePerspective", "Image perspective"),
                          kImagePerspective);
    m_projection->addItem(translated("Render", "TXT_ImagePanorama", "Image panorama"), kImagePanorama);
    if (m_render.type() == dawn::RenderType::Panorama) {
        m_projection->setCurrentIndex(1);
    }
    layout->addWidget(m_projection);

    auto* sizeRow = new QHBoxLayout();
    sizeRow->setSpacing(8);
    sizeRow->setContentsMargins(0, 0, 0, 0);
    m_width = new SpinBoxIcon(QIcon(QStringLiteral(":/dusk/resources/icons/16/Type/width.svg")), this);
    // The lock between the sizes takes the theme's text colour, as every icon does.
    auto* lock = new noon::IconWidget(this);
    lock->setIconSize(QSize(16, 16));
    lock->setFixedSize(16, 16);
    lock->setIcon(QIcon(QStringLiteral(":/dusk/resources/icons/16/Status/locked-aspect-ratio.svg")));
    m_height = new SpinBoxIcon(QIcon(QStringLiteral(":/dusk/resources/icons/16/Type/height.svg")), this);
    sizeRow->addWidget(m_width);
    sizeRow->addWidget(lock);
    sizeRow->addWidget(m_height);
    layout->addLayout(sizeRow);
    m_panoramaSize = new QLabel(this);
    m_panoramaSize->setWordWrap(true);
    layout->addWidget(m_panoramaSize);
    showStoredSize();

    m_outputRow = new QWidget(this);
    QSizePolicy rowPolicy = m_outputRow->sizePolicy();
    rowPolicy.setRetainSizeWhenHidden(true);
    m_outputRow->setSizePolicy(rowPolicy);
    auto* outputLayout = new QHBoxLayout(m_outputRow);
    outputLayout->setSpacing(8);
    outputLayout->setContentsMargins(0, 0, 0, 0);
    m_output = new noon::LineEdit(m_outputRow);
    showOutputPath(QFileInfo(fromFilePath(m_render.outputPath())).absoluteFilePath());
    m_output->setCancellable(true);
    m_folderButton = iconButton(":/dusk/resources/icons/16/Type/Folder.svg", QString(), m_outputRow);
    m_folderButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    outputLayout->addWidget(m_output);
    outputLayout->addWidget(m_folderButton);
    layout->addWidget(m_outputRow);
    updateOutputRow();

    addSpacer(layout);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_duplicateButton =
        iconButton(":/dusk/resources/icons/16/Action/Copy.svg",
                   translated("MenuBar", "TXT_RenderDuplicateToolTip", "Duplicate render"), this);
    m_deleteButton = iconButton(":/dusk/resources/icons/16/Action/Delete.svg",
                                translated("MenuBar", "TXT_RenderRemoveToolTip", "Remove render"), this);
    buttons->addWidget(m_duplicateButton);
    buttons->addWidget(m_deleteButton);
    layout->addLayout(buttons);

    m_renderButton = new QPushButton(QIcon(QStringLiteral(":/dusk/resources/icons/16/Nav/chevron-right.svg")),
                                     translated("MenuBar", "TXT_&Render", "&Render"), this);
    m_renderButton->setToolTip(translated("MenuBar", "TXT_RenderToolTip", "Launch a quality render process"));
    m_renderButton->setDefault(true);
    m_renderButton->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_renderButton);

    // Shown when the engine refuses to start this render.
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->hide();
    layout->addWidget(m_message);

    if (preview == Preview::Now) {
        refreshThumbnail();
    }
    // A task already under way keeps the button off.
    m_renderButton->setEnabled(m_renderEngine.state() == dawn::RenderEngine::Idle);

    connect(m_visibility, &RenderArchetypeSelectorWidget::selectionChanged, this, [this](dawn::Id id) {
        if (m_render.document()->isOfType(Type::VisibilityConfig, id)) {
            m_render.setVisibilityConfig(id);
            refreshThumbnail();
        }
    });
    connect(m_camera, &RenderArchetypeSelectorWidget::selectionChanged, this, [this](dawn::Id id) {
        if (m_render.document()->isOfType(Type::Camera, id)) {
            m_render.setCamera(id);
            showWidth();
            refreshThumbnail();
        }
    });
    connect(m_environment, &RenderArchetypeSelectorWidget::selectionChanged, this, [this](dawn::Id id) {
        if (m_render.document()->isOfType(Type::Environment, id)) {
            m_render.setEnvironment(id);
            refreshThumbnail();
        }
    });
    connect(m_outputKind, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { m_render.setRaytraced(m_outputKind->itemData(index).toBool()); });
    connect(m_projection, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        const int value = m_projection->itemData(index).toInt();
        m_render.setQivon(value == kQivonPerspective || value == kQivonPanorama);
        m_render.setType(value == kImagePanorama || value == kQivonPanorama ? dawn::RenderType::Panorama
                                                                            : dawn::RenderType::Perspective);
        showWidth();
        showPanoramaSize();
        m_thumbnail->setRatio(m_render.ratio());
        showOutputPath(fromFilePath(m_render.outputPath()));
        updateOutputRow();
    });
    // After every edit both fields show the size stored: a width typed is stored with its height,
    // one whose height falls outside the range shows as the width that will be written.
    connect(m_width, &SpinBoxIcon::valueChanged, this, [this](int width) {
        const std::uint32_t height = derivedHeight(width, m_render.ratio());
        m_render.setSize(static_cast<std::uint32_t>(width), height);
        showStoredSize();
    });
    connect(m_height, &SpinBoxIcon::valueChanged, this, [this](int height) {
        const double ratio = m_render.ratio();
        const int width = derivedWidth(static_cast<std::uint32_t>(height), ratio);
        if (width > SpinBoxIcon::kMaximum) {
            m_height->refuse(translated("Render", "TXT_HeightTooTall-%1-%2",
                                        "A height of %1 makes the image %2 pixels wide, past the widest, 64000.")
                                 .arg(height)
                                 .arg(width));
            return;
        }
        if (static_cast<std::uint32_t>(height) != m_render.height()) {
            m_render.setHeight(static_cast<std::uint32_t>(height));
        }
        showStoredSize();
    });
    // The output file is a value typed as a number is: stored once the edit ends (Return, Tab, the
    // focus leaving), not at every key, and Escape gives back the file shown before the typing.
    connect(m_output, &QLineEdit::editingFinished, this, [this] {
        // The focus passing through, or Escape before it, leaves the file shown: no edit, even where
        // the field shows a stored relative path as an absolute one.
        if (m_output->text() == m_outputShown) {
            return;
        }
        // A render writes a file: a blank entry names none, and the file shown stays.
        if (m_output->text().trimmed().isEmpty()) {
            showOutputPath(m_outputShown);
            m_output->showRefusal(
                translated("Render", "TXT_BlankOutputFile", "The output file cannot be blank."));
            return;
        }
        showOutputPath(m_output->text());
        m_render.setOutputPath(toFilePath(m_outputShown));
    });
    connect(m_folderButton, &QPushButton::clicked, this, &RenderWidget::chooseFolder);
    connect(m_duplicateButton, &QPushButton::clicked, this, [this] {
        const entt::entity copy = m_render.document()->duplicate(Type::Render, m_renderId);
        // A refused copy has nothing for the render window to show.
        if (copy != entt::null) {
            emit askDuplicate(copy);
        }
    });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { emit askDelete(m_renderId, this); });
    connect(m_renderButton, &QPushButton::clicked, this, &RenderWidget::render);
}

RenderWidget::~RenderWidget() {
    // The base's destructor hides a focused size field, which finishes its edit: that must not
    // reach this half-destroyed panel.
    m_width->disconnect(this);
    m_height->disconnect(this);
    m_output->disconnect(this);
}

void RenderWidget::showStoredSize() {
    m_height->setValue(static_cast<int>(m_render.height()));
    showWidth();
    showPanoramaSize();
}

void RenderWidget::showPanoramaSize() {
    const bool panorama = m_render.type() == dawn::RenderType::Panorama;
    m_panoramaSize->setVisible(panorama);
    if (!panorama) {
        return;
    }
    const std::uint32_t face = m_render.height();
    const dawn::Render::PixelSize written = dawn::Render::panoramaFileSize(face);
    m_panoramaSize->setText(translated("Render", "TXT_PanoramaFileSize-%1-%2-%3",
                                       "The file is %1 × %2 pixels: six faces of %3 × %3.")
                                .arg(written.width)
                                .arg(written.height)
                                .arg(face));
}

void RenderWidget::showWidth() {
    m_width->setValue(static_cast<int>(
        std::min<std::uint32_t>(m_render.width(), std::uint32_t(std::numeric_limits<int>::max()))));
}

void RenderWidget::updateOutputRow() {
    m_outputRow->setVisible(!m_render.isQivon());
}

void RenderWidget::progress(std::uint32_t /*state*/, const std::vector<double>& fractions) {
    const bool running = !fractions.empty() && fractions.front() < 1.0;
    m_renderButton->setEnabled(!running);
    if (running) {
        m_message->hide();
    }
}

void RenderWidget::chooseFolder() {
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, translated("Common", "TXT_ChooseDialogButton", "Choose"));
    dialog.setWindowTitle(translated("Common", "TXT_ChooseDialogTitle", "Choose a file"));
    const QString current = QFileInfo(m_output->text()).absoluteFilePath();
    if (!current.isEmpty()) {
        dialog.setDirectory(current);
    }
    connect(&dialog, &QFileDialog::fileSelected, this, &RenderWidget::onFolderSelected);
    dialog.exec();
}

void RenderWidget::onFolderSelected(const QString& folder) {
    const QFileInfo info(folder);
    // The owner's bit as well as this user's access: a super-user may write where the owner may not.
    const QFileDevice::Permissions permissions = info.permissions();
    if (!permissions.testFlag(QFileDevice::WriteUser) || !permissions.testFlag(QFileDevice::WriteOwner)) {
        m_output->setStatus(noon::LineEdit::Warning);
        m_output->setToolTip(
            translated("Common", "TXT_WritePermissionDenied-%1", "Permission denied: no write access to %1.")
                .arg(folder));
    }
    const QString name = fromFilePath(m_render.outputPath().filename());
    showOutputPath(info.absoluteFilePath() + QLatin1Char('/') + name);
    m_render.setOutputPath(toFilePath(m_outputShown));
}

void RenderWidget::showOutputPath(const QString& path) {
    m_outputShown = path;
    m_output->setText(path);
}

void RenderWidget::render() {
    std::error_code error;
    if (std::filesystem::exists(m_render.outputPath(), error)) {
        QMessageBox box(QMessageBox::Question,
                        translated("MenuBar", "TXT_MessageFileExistsTitle", "File already exists"),
                        overwriteRenderQuestion(fromFilePath(m_render.outputPath())),
                        QMessageBox::Yes | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Cancel);
        if (box.exec() != QMessageBox::Yes) {
            return;
        }
    }
    m_renderButton->setEnabled(false);
    m_message->hide();
    if (!m_renderEngine.startTask(1, {static_cast<std::uint32_t>(m_renderId)})) {
        // A busy engine queues nothing and sends no notification that would turn the button on.
        m_renderButton->setEnabled(true);
        m_message->setText(
            translated("Render", "TXT_RenderAlreadyRunning", "A render or bake is already running."));
        m_message->show();
    }
}

void RenderWidget::refreshThumbnail() {
    m_previewPending = false;
    m_thumbnail->setRatio(m_render.ratio());
    // The preview is a whole picture: the engine draws it on the kit's thread and hands it over
    // from a later tick. A new order lets the one before go, and so does the panel's end.
    m_previewTicket = m_renderEngine.orderThumbnail(
        m_render.visibilityConfig(), m_render.camera(), m_render.environment(),
        [this](const dawn::ThumbnailImpl& image) { m_thumbnail->setImage(image); });
}

} // namespace quorin::dusk
