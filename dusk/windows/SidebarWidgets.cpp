/*
 * Builds the two side columns: a strip of section buttons with a stack of browser pages on the
 * left, and the inspectors on the right. A press travels by signals from button to strip to
 * sidebar, where LeftSidebarWidget turns it into the current selection context; a context made
 * current elsewhere travels back and checks its button, with m_choosing breaking the loop. A
 * section's index is its order of creation and ties together the buttons, the pages and the
 * context map, so every section must enter all of them in step. The inspectors are registered by
 * the kind of entity selected, under a back bar that shows while selection state is pushed.
 */
#include "dusk/windows/SidebarWidgets.h"

#include "dusk/browsers/AssetLibraryTreeWidget.h"
#include "dusk/browsers/AssetManagerListWidget.h"
#include "dusk/browsers/BrowserServices.h"
#include "dusk/browsers/EntityListWidgets.h"
#include "dusk/browsers/ResourceManagerTreeWidget.h"
#include "dusk/browsers/SceneGraphTreeWidget.h"
#include "dusk/core/AppServices.h"
#include "dusk/core/AssetManagerModel.h"
#include "dusk/core/MediaController.h"
#include "dusk/core/MediaStoreModel.h"
#include "dusk/core/MenuCommands.h"
#include "dusk/core/SceneGraphModel.h"
#include "dusk/core/SelectionController.h"
#include "dusk/core/Settings.h"
#include "dusk/core/SystemController.h"
#include "dusk/core/Translate.h"
#include "dusk/inspectors/AssetInspectorWidget.h"
#include "dusk/inspectors/BakingInspectorWidget.h"
#include "dusk/inspectors/CameraInspectorWidget.h"
#include "dusk/inspectors/EnvironmentInspectorWidget.h"
#include "dusk/inspectors/GroupInspectorWidget.h"
#include "dusk/inspectors/InspectorSidebarWidget.h"
#include "dusk/inspectors/LightDefinitionInspectorWidget.h"
#include "dusk/inspectors/LightInstanceInspectorWidget.h"
#include "dusk/inspectors/MaterialInspectorWidget.h"
#include "dusk/inspectors/ObjectDefinitionInspectorWidget.h"
#include "dusk/inspectors/ObjectInstanceInspectorWidget.h"
#include "dusk/inspectors/ProjectSettingsInspectorWidget.h"
#include "dusk/inspectors/TextureInspectorWidget.h"
#include "dusk/store/MediaInspectorWidget.h"
#include "dusk/store/MediaStoreWidget.h"
#include "dusk/widgets/BrowserPainting.h"
#include "dusk/windows/AuxiliaryWindowView.h"
#include "dusk/windows/ListItemWidget.h"
#include "dusk/windows/ListWidget.h"
#include "dusk/windows/TaskManagerWidget.h"

#include "api/ProjectSettings.h"
#include "document/Document.h"

#include "noon/theme/Theme.h"
#include "noon/widgets/Action.h"
#include "noon/widgets/Label.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace quorin::dusk {

namespace {

// The width of a left page and of the whole right sidebar. The left sidebar takes the button strip
// and a separator on top of this when a page is open.
constexpr int sidebarWidth = 338;
// Also the side of the square buttons and the height of the gap between button groups.
constexpr int selectorWidth = 40;
// The selection context of the project settings' entity.
constexpr SelectionController::Context projectSettingsContext = 0x8000000;

QString sidebarText(const char* key, const char* english) {
    return translate("Sidebar", key, english);
}

// The pixmap recoloured with `colour`, its alpha kept.
QPixmap recoloured(const QPixmap& source, const QColor& colour) {
    QPixmap result(source.size());
    // Without the same ratio a 32-pixel source of ratio 2 would be drawn 16 units wide into a
    // 32-unit canvas and fill just a quarter of it.
    result.setDevicePixelRatio(source.devicePixelRatio());
    // A new pixmap's contents are undefined, and the alpha left here decides what the colour
    // reaches.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.drawPixmap(0, 0, source);
    // SourceIn takes the colour from the fill and scales it by the alpha already drawn, so
    // transparent pixels stay transparent. The rectangle is in device pixels and may overshoot at
    // higher ratios; the painter clips it.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), colour);
    return result;
}

int smallIconSize() {
    return QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
}

} // namespace

// A standalone button toggles by itself; the others exclude one another, which the strip that
// holds them enforces. The button has no size of its own, so its creator must fix one.
SelectorButtonWidget::SelectorButtonWidget(const QPixmap& icon, bool standalone, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_standalone(standalone) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Maps a badge kind to its colour: 3 gives the red #e13541, used here for downloads and running
// tasks. A kind outside 0 to 7 gives an invalid colour.
QColor SelectorButtonWidget::badgeColour(int kind) {
    static const std::array<const char*, 8> colours = {"#117ffc", "#934195", "#f352a0", "#e13541",
                                                       "#f5812c", "#fbb836", "#6ab74f", "#989898"};
    if (kind < 0 || kind >= static_cast<int>(colours.size())) {
        return {};
    }
    return QColor(QString::fromLatin1(colours[static_cast<std::size_t>(kind)]));
}

// Changes the look without emitting checked, so the strip can uncheck the other buttons without
// starting their handlers. Code that wants the effect of a press has to emit the signal as well.
void SelectorButtonWidget::setCheckedState(bool checked) {
    m_checked = checked;
    update();
}

// The status is kept apart from the count: an error covers the count in paintEvent, and a later
// status without an error uncovers it again.
void SelectorButtonWidget::setStatus(int status) {
    m_status = status;
    m_statusShown = true;
    update();
}

// Zero removes the number and its colour but leaves the status, so an error mark outlives a count
// that drops to nothing.
void SelectorButtonWidget::setCount(int count, int colourKind) {
    if (count == 0) {
        m_countShown = false;
        m_colourShown = false;
    } else {
        m_count = count;
        m_countShown = true;
        m_colourKind = colourKind;
        m_colourShown = true;
    }
    update();
}

void SelectorButtonWidget::clearBadges() {
    m_statusShown = false;
    m_countShown = false;
    m_colourShown = false;
    update();
}

// Two digits are the limit of the badge: 99 reads "99" and 100 reads "+99".
QString SelectorButtonWidget::countText() const {
    if (!m_countShown) {
        return {};
    }
    return m_count > 99 ? QStringLiteral("+99") : QString::number(m_count);
}

void SelectorButtonWidget::enterEvent(QEvent* /*event*/) {
    m_hovered = true;
    update();
}

void SelectorButtonWidget::leaveEvent(QEvent* /*event*/) {
    m_hovered = false;
    update();
}

// Acts on the press, not the release. A second press on a checked section unchecks it, and the
// sidebar then closes its page.
void SelectorButtonWidget::mousePressEvent(QMouseEvent* event) {
    if (!rect().contains(event->pos())) {
        return;
    }
    m_checked = !m_checked;
    emit checked(m_checked);
    update();
}

// Paints background, check mark, icon and then at most one badge, of which the error comes first.
// The theme is read on every paint, so a new theme shows with the next repaint.
void SelectorButtonWidget::paintEvent(QPaintEvent* /*event*/) {
    const noon::Theme& theme = currentTheme();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QColor background = m_hovered ? theme.adaptativeColor1 : theme.backgroundColorMain1;
    painter.fillRect(rect(), theme.backgroundColorMain1);
    // A hover colour with some transparency blends with the base colour laid just before it.
    painter.fillRect(rect(), background);
    // A bar three pixels wide on the left edge marks the checked section; unchecked, it takes the
    // background colour and disappears.
    painter.fillRect(QRect(0, 0, 3, height()), m_checked ? theme.primaryColor : background);
    const int size = smallIconSize();
    // Centres the icon: a 16-pixel icon in a 40-pixel button starts at 12.
    const QRect iconRect((width() - size) / 2, (height() - size) / 2, size, size);
    painter.drawPixmap(iconRect, recoloured(m_icon, theme.neutralColor));

    painter.setPen(Qt::NoPen);
    // The badge's place, four pixels from the top and right edges: in a 40-pixel button it covers
    // x from 20 to 36 and y from 4 to 20.
    const QRectF disc(width() - 20, 4, 16, 16);
    if (errorShown()) {
        painter.setBrush(theme.statusColorError);
        painter.drawEllipse(disc);
        const QPixmap mark =
            QIcon(QStringLiteral(":/dusk/resources/icons/8/Status/Error.svg")).pixmap(QSize(8, 8));
        // The 8-pixel mark sits in the middle of the 16-pixel disc, four pixels in from its left
        // and top edges.
        painter.drawPixmap(QRect(width() - 16, 8, 8, 8), recoloured(mark, theme.statusColorForeground));
    } else if (!m_countShown && m_colourShown) {
        painter.setBrush(badgeColour(m_colourKind));
        painter.drawEllipse(disc);
    } else if (m_countShown && m_colourShown) {
        QFont font = this->font();
        font.setBold(true);
        // Without a primary screen the usual 96 dots per inch stand in, which also keeps the
        // division below valid.
        const qreal dpi = QGuiApplication::primaryScreen() != nullptr
                              ? QGuiApplication::primaryScreen()->logicalDotsPerInch()
                              : 96.0;
        // A point is 1/72 inch, so this asks for text 10 pixels high at any resolution: 7.5 points
        // at 96 dots per inch, 10 points at 72.
        font.setPointSizeF(10.0 * 72.0 / dpi);
        const QString text = countText();
        // Three pixels of room on each side, and never narrower than high: text 7 pixels wide
        // gives a round badge of 16, text 20 wide gives a pill of 26. The right edge stays put and
        // the pill grows to the left.
        const int pill = std::max(QFontMetrics(font).horizontalAdvance(text) + 6, 16);
        painter.setBrush(badgeColour(m_colourKind));
        QPainterPath path;
        path.addRoundedRect(QRectF(width() - 4 - pill, 4, pill, 16), 8, 8);
        painter.drawPath(path);
        painter.setPen(Qt::white);
        painter.setFont(font);
        painter.drawText(QRectF(width() - 4 - pill, 4, pill, 16), Qt::AlignCenter, text);
    }
}

// Two columns with a stretch between them: group 0 gathers at the top and the other group is
// pushed to the bottom, whatever the height.
SidebarSelectorWidget::SidebarSelectorWidget(InterfaceSettings* settings, QWidget* parent)
    : QWidget(parent), m_settings(settings) {
    auto* top = new QWidget(this);
    m_top = new QVBoxLayout(top);
    m_top->setSpacing(0);
    m_top->setContentsMargins(0, 0, 0, 0);
    auto* bottom = new QWidget(this);
    m_bottom = new QVBoxLayout(bottom);
    m_bottom->setSpacing(0);
    m_bottom->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(top);
    layout->addStretch();
    layout->addWidget(bottom);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setFixedWidth(selectorWidth);
}

// Returns the button's position in the order of creation, counted across both groups, which names
// the section in every later call. Group 0 goes to the top column, any other value to the bottom
// one.
std::size_t SidebarSelectorWidget::addButton(int group, const QString& icon, const QString& toolTip, bool standalone,
                                             bool debugOnly) {
    const std::size_t index = m_buttons.size();
    const int size = smallIconSize();
    auto* button = new SelectorButtonWidget(QIcon(icon).pixmap(QSize(size, size), QIcon::Normal, QIcon::Off),
                                            standalone, this);
    button->setFixedSize(selectorWidth, selectorWidth);
    button->setToolTip(toolTip);
    (group == 0 ? m_top : m_bottom)->addWidget(button);
    m_buttons.push_back(button);
    if (debugOnly) {
        // A debug button is disabled as well as hidden, because setSectionChecked tests the
        // enabled state and so refuses to open it from code.
        const auto follow = [button](InterfaceLevel level) {
            const bool debug = level == InterfaceLevel::Debug;
            button->setVisible(debug);
            button->setEnabled(debug);
        };
        // levelChanged reports later changes; the level in force now has to be applied by hand.
        follow(m_settings->level());
        connect(m_settings, &InterfaceSettings::levelChanged, button, follow);
    }
    // Checking an exclusive button unchecks the other exclusive ones, while standalone buttons
    // neither cause this nor take part. Unchecking touches no other button, so it is possible to
    // have no section open.
    connect(button, &SelectorButtonWidget::checked, this, [this, button, index](bool checked) {
        if (checked && !button->isStandalone()) {
            for (SelectorButtonWidget* other : m_buttons) {
                if (!other->isStandalone()) {
                    const QSignalBlocker blocker(other);
                    other->setCheckedState(other == button);
                }
            }
        }
        // Sent after the other buttons are updated, so a listener finds the strip in its final
        // state.
        emit sectionSelected(index, checked, button->isStandalone());
    });
    return index;
}

void SidebarSelectorWidget::addSpacing(int group) {
    (group == 0 ? m_top : m_bottom)->addSpacing(selectorWidth);
}

// Fills the background itself from the current theme, as the button and stack classes here do.
void SidebarSelectorWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), currentTheme().backgroundColorMain1);
}

void SidebarStackedWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), currentTheme().backgroundColorMain2);
}

// The stack stays hidden until a section with a page is checked, leaving just the strip. Moving
// from one section to another sends a single signal, for the newly checked button, so the stack
// changes its page without closing in between.
SelectionSidebarWidget::SelectionSidebarWidget(InterfaceSettings* settings, QWidget* parent)
    : QWidget(parent), m_selector(new SidebarSelectorWidget(settings, this)), m_stack(new SidebarStackedWidget(this)) {
    m_stack->hide();
    m_stack->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_stack->setFixedWidth(sidebarWidth);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_selector, 0, Qt::AlignLeft);
    layout->addWidget(noon::createVerticalSeparator(this));
    layout->addWidget(m_stack);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    connect(m_selector, &SidebarSelectorWidget::sectionSelected, this,
            [this](std::size_t index, bool checked, bool standalone) {
                // A standalone toggle leaves the open page as it is; its effect is up to whoever
                // receives sectionSelected.
                if (!standalone) {
                    QWidget* page = m_pages.at(index);
                    if (page != nullptr) {
                        m_stack->setCurrentWidget(page);
                    }
                    // Checking a section without a page closes the stack too, since the button of
                    // the page shown before is no longer checked.
                    m_stack->setVisible(checked && page != nullptr);
                }
                emit sectionSelected(index, checked);
            });
}

// The page may be null: the section then has a button but nothing to show in the stack. Otherwise
// the stack takes the page and gives it the sidebar's full width.
std::size_t SelectionSidebarWidget::addSection(int group, const QString& icon, const QString& text, QWidget* page,
                                               bool debugOnly) {
    if (page != nullptr) {
        page->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        page->setFocusPolicy(Qt::ClickFocus);
        page->setFixedWidth(sidebarWidth);
        m_stack->addWidget(page);
    }
    // The page goes in before anything can check the button, because the sectionSelected handler
    // looks it up by index.
    m_pages.push_back(page);
    const std::size_t index = m_selector->addButton(group, icon, text, false, debugOnly);
    // The first section opens at once, unless it is a debug section disabled at the current level.
    if (index == 0 && m_selector->button(0)->isEnabled()) {
        setSectionChecked(0, true);
    }
    return index;
}

std::size_t SelectionSidebarWidget::addToggleSection(int group, const QString& icon, const QString& text) {
    // The null entry keeps the page list as long as the button list; without it each later section
    // would show its neighbour's page.
    m_pages.push_back(nullptr);
    return m_selector->addButton(group, icon, text, true, false);
}

void SelectionSidebarWidget::addSpacing(int group) {
    m_selector->addSpacing(group);
}

// Does from code what a press does: sets the state, then emits the button's signal so that the
// strip and the sidebar react. The signal goes out even when the state was already the same.
// Disabled sections are ignored.
void SelectionSidebarWidget::setSectionChecked(std::size_t index, bool checked) {
    SelectorButtonWidget* button = m_selector->button(index);
    if (!button->isEnabled()) {
        return;
    }
    button->setCheckedState(checked);
    emit button->checked(checked);
}

void SelectionSidebarWidget::setSectionStatus(std::size_t index, int status) {
    m_selector->button(index)->setStatus(status);
}

void SelectionSidebarWidget::setSectionCount(std::size_t index, int count, int colourKind) {
    m_selector->button(index)->setCount(count, colourKind);
}

void SelectionSidebarWidget::clearSectionBadges(std::size_t index) {
    m_selector->button(index)->clearBadges();
}

// Creates the browser pages, registers each with the selection context it stands for, and only
// then connects the sidebar to the selection, the media and the tasks. The order of the add calls
// is the order on screen and the order of the indices.
LeftSidebarWidget::LeftSidebarWidget(AppServices* controller, QWidget* parent)
    : SelectionSidebarWidget(&controller->settings().interfaceSettings(), parent), m_app(controller),
      m_sceneGraphModel(new SceneGraphModel(&controller->document(), this)) {
    const BrowserServices services = BrowserServices::of(*controller);
    AssetManagerModel* assets = &controller->assetManagerModel();
    MediaController* media = &controller->mediaController();
    // The pages are created without parents; addSection passes them to the stack, which adopts
    // them.
    auto* visibility = new VisibilityConfigListWidget(services, assets);
    auto* sceneGraph = new SceneGraphTreeWidget(services, m_sceneGraphModel);
    auto* cameras = new CameraListWidget(services, assets);
    auto* environments = new EnvironmentListWidget(services, assets);
    auto* store = new MediaStoreWidget(media, &controller->selectionController());
    auto* projectAssets = new AssetManagerListWidget(services, media);
    auto* resources = new ResourceManagerTreeWidget(services);
    auto* library = new AssetLibraryTreeWidget(services);
    auto* tasks = new TaskManagerWidget(&controller->systemController());

    using C = SelectionController;
    // Records which section stands for a context. The section is created while the argument is
    // evaluated, so its index is ready here: the scene graph gets 0, the camera 1 and the activity
    // section, created last, 10.
    const auto add = [this](C::Context context, std::size_t index) {
        m_sectionByContext[context] = index;
    };
    add(C::SceneGraphContext, addSection(0, QStringLiteral(":/dusk/resources/icons/16/Type/Layers.svg"),
                                         sidebarText("TXT_SceneGraph", "Scene graph"), sceneGraph));
    add(C::CameraContext, addSection(0, QStringLiteral(":/dusk/resources/icons/16/Type/video-camera.svg"),
                                     sidebarText("TXT_Camera", "Camera"), cameras));
    add(C::EnvironmentContext, addSection(0, QStringLiteral(":/dusk/resources/icons/16/Type/environment.svg"),
                                          sidebarText("TXT_Environment", "Environment"), environments));
    add(C::MediaStoreContext, addSection(0, QStringLiteral(":/dusk/resources/icons/16/Store/Buy.svg"),
                                         sidebarText("TXT_MediaStore", "Media store"), store));
    add(C::ResourceContext, addSection(0, QStringLiteral(":/dusk/resources/icons/16/Type/resources.svg"),
                                       sidebarText("TXT_Resource", "Resource"), resources));
    addSpacing(0);
    add(C::VisibilityConfigContext, addSection(0, QStringLiteral(":/dusk/resources/icons/16/Type/Layers.svg"),
                                               sidebarText("TXT_VisibilityConfig", "Visibility config"), visibility,
                                               true));
    add(C::ProjectAssetsContext, addSection(0, QStringLiteral(":/dusk/resources/icons/16/Status/missing.svg"),
                                            sidebarText("TXT_InThisProject", "In this project"), projectAssets, true));
    // A toggle, as it controls a separate window and not a page of the stack.
    add(C::AuxiliaryContext, addToggleSection(1, QStringLiteral(":/dusk/resources/icons/16/Type/2d-view.svg"),
                                              sidebarText("TXT_Auxiliary", "2D view")));
    add(C::LibraryContext, addSection(1, QStringLiteral(":/dusk/resources/icons/16/Type/file-imported.svg"),
                                      sidebarText("TXT_Library", "Library"), library));
    // No page here: chooseSection selects the settings' entity instead, and the right sidebar has
    // an inspector registered for its kind.
    add(projectSettingsContext, addSection(1, QStringLiteral(":/dusk/resources/icons/16/Type/Cloud.svg"),
                                              sidebarText("TXT_ProjectSettings", "Project settings"), nullptr));
    add(C::ActivityContext, addSection(1, QStringLiteral(":/dusk/resources/icons/16/Type/activity.svg"),
                                       sidebarText("TXT_Activity", "Task manager"), tasks));

    // Connected after the sections exist, so the automatic opening of the first one above shows
    // its page without changing the selection context.
    connect(this, &SelectionSidebarWidget::sectionSelected, this, &LeftSidebarWidget::chooseSection);
    const auto follow = [this](C::Context context, C::Change change) {
        // A context the sidebar made current itself needs no following: an unchecked section's
        // context becoming current must not check it again.
        if (m_choosing || change != C::CurrentContext || context == C::AuxiliaryContext) {
            return;
        }
        const std::size_t index = sectionOf(context);
        // An index equal to the count means that no section stands for the context; the open page
        // then stays.
        if (index < selector()->count()) {
            // This comes back through chooseSection, which sets the same context again with
            // m_choosing raised, so a signal from that call is dropped above.
            setSectionChecked(index, true);
        }
    };
    // The selection signal has one overload for entity ids and one for media ids. Both lead to the
    // same lambda, as the context alone matters here.
    connect(&controller->selectionController(),
            qOverload<C::Context, C::Change, std::vector<dawn::Id>>(&C::selected), this,
            [follow](C::Context context, C::Change change, const std::vector<dawn::Id>&) { follow(context, change); });
    connect(&controller->selectionController(),
            qOverload<C::Context, C::Change, std::vector<dawn::MediaId>>(&C::selected), this,
            [follow](C::Context context, C::Change change, const std::vector<dawn::MediaId>&) {
                follow(context, change);
            });
    // Badges describe the document that is gone, so every section loses its own, standalone ones
    // included.
    connect(&controller->systemController(), &SystemController::documentCleared, this, [this] {
        for (std::size_t index = 0; index < selector()->count(); ++index) {
            clearSectionBadges(index);
        }
    });
    connect(tasks, &ActivityMonitorWidget::itemAdded, this, &LeftSidebarWidget::updateTaskBadge);
    connect(tasks, &ActivityMonitorWidget::itemDeleted, this, &LeftSidebarWidget::updateTaskBadge);
    connectMediaBadges(media);
    // The auxiliary window exists once the main window does; a sidebar built without it (before
    // the main window) has no window to follow.
    if (auto* auxiliary = qobject_cast<AuxiliaryWindowView*>(controller->menuCommands()->auxiliaryWindow())) {
        // Keeps the button in step when the window is hidden by other means than the button.
        // Unchecking runs through chooseSection, which triggers the hide command as a press would.
        connect(auxiliary, &AuxiliaryWindowView::onHideEvent, this,
                [this] { setSectionChecked(sectionOf(SelectionController::AuxiliaryContext), false); });
    }
}

LeftSidebarWidget::~LeftSidebarWidget() = default;

// Returns the number of sections for an unknown context, one past the last valid index. Compare
// before using the result, unless the constructor is known to register the context.
std::size_t LeftSidebarWidget::sectionOf(std::int64_t context) const {
    const auto found = m_sectionByContext.find(context);
    return found == m_sectionByContext.end() ? selector()->count() : found->second;
}

// Makes the chosen section's context current. This also happens when the section is unchecked:
// closing a page does not take the selection elsewhere.
void LeftSidebarWidget::chooseSection(std::size_t index, bool checked) {
    using C = SelectionController;
    // The map leads from context to index, so the way back is a search; each index was registered
    // under one context.
    const auto found = std::find_if(m_sectionByContext.begin(), m_sectionByContext.end(),
                                    [index](const auto& entry) { return entry.second == index; });
    if (found == m_sectionByContext.end()) {
        return;
    }
    C& selection = m_app->selectionController();
    const C::Context context = found->first;
    // While this is set the constructor's follow lambda ignores the selection's signals. The
    // rollback puts the former value back on every way out, so a nested call leaves the flag
    // raised for the outer one.
    const QScopedValueRollback<bool> choosing(m_choosing, true);
    if (context == projectSettingsContext) {
        // The entity is selected before the context becomes current, so listeners to the context
        // change already find it there.
        selection.select(context, std::vector<dawn::Id>{dawn::Id{m_app->document().projectSettings().entity()}});
        selection.setCurrentContext(context);
    } else if (context == C::AuxiliaryContext) {
        using Command = MenuCommands::Command;
        const Command command = checked ? Command::ShowAuxiliaryWindow : Command::HideAuxiliaryWindow;
        // Goes through the menu's own action, so the button and the menu entry share one way of
        // showing and hiding the window.
        m_app->menuCommands()->action(command)->trigger();
    } else {
        selection.setCurrentContext(context);
    }
}

// Has to run after the sections are registered: the index is looked up once and captured by the
// connections.
void LeftSidebarWidget::connectMediaBadges(MediaController* media) {
    const std::size_t index = sectionOf(SelectionController::MediaStoreContext);
    // A count of zero removes the badge, so the end of the last download needs no handling of its
    // own.
    connect(media, &MediaController::downloadingMedias, this,
            [this, index](uint count) { setSectionCount(index, static_cast<int>(count), 3); });
    // The error mark follows the items of the store that are in the failed state now: it goes
    // with them when they succeed, when the list is searched again or when the user signs out.
    MediaStoreModel* model = media->mediaStoreModel();
    const auto follow = [this, index, model] {
        // Sets the status alone and leaves the download count untouched, so the count shows again
        // once no item is failed.
        setSectionStatus(index, model->failedCount() > 0 ? 4 : 0);
    };
    connect(model, &QAbstractItemModel::dataChanged, this,
            [follow](const QModelIndex&, const QModelIndex&, const QVector<int>& roles) {
                // By Qt's convention an empty role list means that anything may have changed, so
                // it counts as a status change.
                if (roles.isEmpty() || roles.contains(MediaStoreModel::MessageStatusRole)) {
                    follow();
                }
            });
    // rowsRemoved comes after the rows are gone, so the recount no longer includes them.
    connect(model, &QAbstractItemModel::rowsRemoved, this, follow);
    connect(model, &QAbstractItemModel::modelReset, this, follow);
}

// Counts the whole list again on each added or deleted item instead of keeping a running total. A
// failure outranks the count: statuses 5, 5 and 4 give the error mark, 5 and 5 give a badge
// reading "2", and a list with neither status clears the badge.
void LeftSidebarWidget::updateTaskBadge() {
    const std::size_t index = sectionOf(SelectionController::ActivityContext);
    // The cast relies on the constructor having registered a TaskManagerWidget as this section's
    // page; another page there would need this function changed too.
    auto* tasks = static_cast<TaskManagerWidget*>(page(index));
    int running = 0;
    bool failed = false;
    for (int row = 0; row < tasks->list()->count(); ++row) {
        if (const ListItemWidget* item = tasks->list()->itemAt(row)) {
            failed = failed || item->status() == 4;
            running += item->status() == 5 ? 1 : 0;
        }
    }
    if (failed) {
        setSectionStatus(index, 4);
    } else if (running >= 1) {
        // An error mark left from before would be painted instead of the count, so the status is
        // reset first.
        setSectionStatus(index, 0);
        setSectionCount(index, running, 3);
    } else {
        clearSectionBadges(index);
    }
}

// Takes one step back in the selection's pushed states. It keeps no record of them: the right
// sidebar shows or hides the bar around it from the selection's signals.
InspectorBackButtonWidget::InspectorBackButtonWidget(SelectionController* selection, QWidget* parent)
    : QWidget(parent), m_icon(QIcon(QStringLiteral(":/dusk/resources/icons/16/Nav/arrow-left.svg")).pixmap(16, 16)),
      m_selection(selection) {}

void InspectorBackButtonWidget::enterEvent(QEvent* /*event*/) {
    m_hovered = true;
    update();
}

void InspectorBackButtonWidget::leaveEvent(QEvent* /*event*/) {
    m_hovered = false;
    update();
}

void InspectorBackButtonWidget::mousePressEvent(QMouseEvent* event) {
    if (rect().contains(event->pos())) {
        // The bar is not hidden here; that follows from statePopped, so a pop started elsewhere
        // has the same effect.
        m_selection->popState();
    }
}

void InspectorBackButtonWidget::paintEvent(QPaintEvent* /*event*/) {
    const noon::Theme& theme = currentTheme();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), m_hovered ? theme.adaptativeColor2 : theme.backgroundColorMain2);
    painter.drawPixmap(QRect((width() - 16) / 2, (height() - 16) / 2, 16, 16), recoloured(m_icon, theme.neutralColor));
}

// Stacks the back bar over the inspectors and registers a page for each kind of selection. m_back
// is created with m_header as its parent, so m_header has to stay declared ahead of it in the
// class.
RightSidebarWidget::RightSidebarWidget(AppServices* controller, QWidget* parent)
    : QWidget(parent), m_inspectors(new InspectorSidebarWidget(&controller->selectionController(), this)),
      m_header(new QWidget(this)), m_back(new InspectorBackButtonWidget(&controller->selectionController(), m_header)) {
    m_inspectors->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QWidget* header = m_header;
    auto* grid = new QGridLayout(header);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    m_back->setFixedSize(40, 40);
    m_back->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    grid->addWidget(m_back, 0, 0);
    auto* back = new QLabel(sidebarText("TXT_Back", "Back"), header);
    QFont bold = back->font();
    bold.setBold(true);
    back->setFont(bold);
    back->setContentsMargins(8, 0, 0, 0);
    grid->addWidget(back, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
    // The separator takes the second row and spans both columns, closing the bar off from the
    // inspector below.
    grid->addWidget(noon::createHorizontalSeparator(header), 1, 0, 1, 2);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Hidden until the selection first reports a pushed state.
    header->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header);
    layout->addWidget(m_inspectors);
    setFixedWidth(sidebarWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    dawn::Document* document = &controller->document();
    AssetManagerModel* assets = &controller->assetManagerModel();
    SelectionController* selection = &controller->selectionController();
    // Each page is shown for the kinds it is registered with; a selection of several kinds, or of
    // a kind without a page, shows "Unknown selection".
    using Type = dawn::Archetype::Type;
    InspectorSidebarWidget* sidebar = m_inspectors;
    // Adds the page and registers the wrapper that addInspector returns under one kind. Pages
    // needing another registration, or more than one kind, are written out below.
    const auto standard = [sidebar](Type kind, InspectorSidebarWidget::Inspector<dawn::Id>* inspector) {
        sidebar->registerStandardInspector(kind, sidebar->addInspector(inspector));
    };
    standard(Type::Baking, new BakingInspectorWidget(document, this));
    sidebar->registerAssetInspector(sidebar->addInspector(new AssetInspectorWidget(document, this)));
    standard(Type::Material, new MaterialStandardInspectorWidget(document, assets, this));
    // Material has two pages, a standard one and an admin one, registered separately under the
    // same kind.
    sidebar->registerAdminInspector(Type::Material,
                                    sidebar->addInspector(new MaterialAdminInspectorWidget(document, assets, this)));
    sidebar->registerMediaInspector(sidebar->addInspector(new MediaInspectorWidget(&controller->mediaController(), this)));
    standard(Type::Texture, new TextureInspectorWidget(document, this));
    standard(Type::LightInstance, new LightInstanceInspectorWidget(document, this));
    standard(Type::LightDefinition, new LightDefinitionInspectorWidget(document, this));
    standard(Type::ObjectInstance, new ObjectInstanceInspectorWidget(selection, assets, this));
    standard(Type::ObjectDefinition, new ObjectDefinitionInspectorWidget(selection, assets, this));
    standard(Type::GroupInstance, new GroupInspectorWidget(document, this));
    // The ground picked in the view shows the project settings, whose page edits its height.
    InspectorWrapper<dawn::Id>* projectSettings =
        sidebar->addInspector(new ProjectSettingsInspectorWidget(document, this));
    // One wrapper serves both kinds, so the settings page exists once and not as two copies.
    sidebar->registerStandardInspector(Type::ProjectSettings, projectSettings);
    sidebar->registerStandardInspector(Type::Ground, projectSettings);
    standard(Type::Environment, new EnvironmentInspectorWidget(document, this));
    InterfaceSettings* interface = &controller->settings().interfaceSettings();
    standard(Type::Camera, new CameraInspectorWidget(document, interface, this));
    // The free camera gets a page of its own, separate from the instance that serves ordinary
    // cameras.
    standard(Type::FreeCamera, new CameraInspectorWidget(document, interface, this));
    connect(selection, &SelectionController::statePushed, header, &QWidget::show);
    // Pushed states can nest: after two pushes and one pop a state remains, and the bar stays
    // until the second pop.
    connect(selection, &SelectionController::statePopped, header,
            [header, selection] { header->setVisible(selection->hasPushedState()); });
}

void RightSidebarWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), currentTheme().backgroundColorMain2);
}

} // namespace quorin::dusk
