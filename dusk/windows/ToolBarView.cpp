/*
 * Builds the bar from three groups, each a plain widget with a horizontal layout, and sets them
 * side by side in a grid above a separator line. The constructor makes each group and hands it to
 * the matching build method of Impl, which creates the widgets, adds them to the group's layout
 * and keeps pointers to them for the accessors. After that the bar changes through signals:
 * buttons follow their actions, while the baking button's visibility and the badge follow the
 * interface level in the settings.
 */
#include "dusk/windows/ToolBarView.h"

#include "dusk/core/AppServices.h"
#include "dusk/core/AssetManagerModel.h"
#include "dusk/core/MenuCommands.h"
#include "dusk/core/Settings.h"
#include "dusk/store/UserWidgets.h"
#include "dusk/widgets/ArchetypeSelectorWidget.h"

#include "noon/style/NoonStyle.h"
#include "noon/widgets/Action.h"
#include "noon/widgets/ActionButton.h"
#include "noon/widgets/Label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorin::dusk {

namespace {

constexpr int groupSpacing = 8;
constexpr int sideMargin = 16;

// The group's layout is installed here, and the build methods rely on that: they add their widgets
// through group->layout() without testing it for null. Its margins are zero because the grid
// supplies those of the bar.
QWidget* makeGroup(QWidget* parent) {
    auto* group = new QWidget(parent);
    auto* layout = new QHBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(groupSpacing);
    return group;
}

// The level's name on the badge; the names are not translated.
QString badgeText(InterfaceLevel level) {
    // Standard, like a value outside the enumeration, falls through to the empty text at the end.
    switch (level) {
    case InterfaceLevel::Administrator:
        return QStringLiteral("Administrator");
    case InterfaceLevel::Debug:
        return QStringLiteral("Debug");
    case InterfaceLevel::Standard:
        break;
    }
    return {};
}

} // namespace

// Holds what the bar needs after construction. The widget pointers do not own: each widget is a
// child of its group, which Qt deletes with the bar. They are null until the build methods have
// run, and the application services must outlive the bar.
struct ToolBarView::Impl {
    Impl(ToolBarView& owner, AppServices& application) : view(owner), app(application) {}

    void buildLeft(QWidget* group);
    void buildCentre(QWidget* group);
    void buildRight(QWidget* group);
    void showBadge(InterfaceLevel level) {
        badge->setText(badgeText(level));
        badge->setVisible(level != InterfaceLevel::Standard);
    }

    ToolBarView& view;
    AppServices& app;
    QLabel* badge = nullptr;
    QList<QToolButton*> navigation;
    VisibilityConfigSelectorWidget* visibilityConfigs = nullptr;
    CameraSelectorWidget* cameras = nullptr;
    EnvironmentSelectorWidget* environments = nullptr;
    noon::ActionButton* baking = nullptr;
    noon::ActionButton* renderWindow = nullptr;
    UserWidget* user = nullptr;
};

void ToolBarView::Impl::buildLeft(QWidget* group) {
    for (noon::Action* action : app.menuCommands()->actionModeActions()) {
        auto* button = new QToolButton(group);
        button->setCheckable(true);
        // The default action supplies the button's text, icon, tool tip and state, and a click
        // triggers that action, so no click handler is connected here.
        button->setDefaultAction(action);
        button->setFocusPolicy(Qt::NoFocus);
        group->layout()->addWidget(button);
        navigation.append(button);
    }
}

void ToolBarView::Impl::buildCentre(QWidget* group) {
    SelectionController* selection = &app.selectionController();
    AssetManagerModel* assets = &app.assetManagerModel();
    visibilityConfigs = new VisibilityConfigSelectorWidget(selection, assets, group);
    cameras = new CameraSelectorWidget(selection, assets, group);
    environments = new EnvironmentSelectorWidget(selection, assets, group);
    // The cameras' icons keep their own colours.
    noon::setAutoIconColorEnabled(cameras, false);
    // The casts give the braced list one element type, without which the loop could not deduce it.
    // The list's order is the order from left to right.
    for (QWidget* selector : {static_cast<QWidget*>(visibilityConfigs), static_cast<QWidget*>(cameras),
                              static_cast<QWidget*>(environments)}) {
        group->layout()->addWidget(selector);
    }
}

void ToolBarView::Impl::buildRight(QWidget* group) {
    MenuCommands& menus = *app.menuCommands();
    InterfaceSettings& interface = app.settings().interfaceSettings();

    // The baking action's enabled state belongs to the Render menu, which re-evaluates it on
    // every level change; the bar only shows the button above the Standard level.
    baking = new noon::ActionButton(group);
    baking->setObjectName(QStringLiteral("bakingButton"));
    baking->setAction(menus.action(MenuCommands::Command::Baking));
    // The level is read afresh at each call instead of taken from the signal, so the same lambda
    // serves the first call below and the later changes. Capturing the reference binds to the
    // settings object itself, which outlives this method.
    const auto showBaking = [this, &interface] {
        baking->setVisible(interface.level() != InterfaceLevel::Standard);
    };
    showBaking();
    // Impl is no QObject: connect is the static function found through the enclosing class, and
    // the view stands as the context object that ends the connection.
    connect(&interface, &InterfaceSettings::levelChanged, &view, showBaking);
    group->layout()->addWidget(baking);

    renderWindow = new noon::ActionButton(group);
    renderWindow->setObjectName(QStringLiteral("renderWindowButton"));
    renderWindow->setAction(menus.action(MenuCommands::Command::RenderWindow));
    group->layout()->addWidget(renderWindow);

    badge = new QLabel(group);
    badge->setObjectName(QStringLiteral("levelBadge"));
    // Sets the first text and visibility directly; the connection covers later changes alone.
    showBadge(interface.level());
    connect(&interface, &InterfaceSettings::levelChanged, &view,
            [this](InterfaceLevel level) { showBadge(level); });
    group->layout()->addWidget(badge);

    user = new UserWidget(false, &app.accountController(), &app.mediaController(), group);
    group->layout()->addWidget(user);
}

ToolBarView::ToolBarView(AppServices* app, QWidget* parent)
    : QWidget(parent), m_impl(std::make_unique<Impl>(*this, *app)) {
    // The groups must exist and be filled before the grid below places them; their parent is
    // already the bar, so the layouts only arrange them.
    QWidget* left = makeGroup(this);
    m_impl->buildLeft(left);
    QWidget* centre = makeGroup(this);
    m_impl->buildCentre(centre);
    QWidget* right = makeGroup(this);
    m_impl->buildRight(right);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    // The side margins belong to the grid and not to the outer layout, so the separator under it
    // runs the full width while the groups stay 16 pixels from either edge.
    grid->setContentsMargins(sideMargin, 0, sideMargin, 0);
    grid->addWidget(left, 0, 0, Qt::AlignLeft);
    grid->addWidget(centre, 0, 1, Qt::AlignHCenter);
    grid->addWidget(right, 0, 2, Qt::AlignRight);
    layout->addLayout(grid);
    layout->addWidget(noon::createHorizontalSeparator(this));

    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
    setFocusPolicy(Qt::NoFocus);
}

// Defined here, where Impl is complete, because the unique_ptr has to be able to delete it.
ToolBarView::~ToolBarView() = default;

const QList<QToolButton*>& ToolBarView::navigationButtons() const {
    return m_impl->navigation;
}

VisibilityConfigSelectorWidget* ToolBarView::visibilityConfigSelector() const {
    return m_impl->visibilityConfigs;
}

CameraSelectorWidget* ToolBarView::cameraSelector() const {
    return m_impl->cameras;
}

EnvironmentSelectorWidget* ToolBarView::environmentSelector() const {
    return m_impl->environments;
}

noon::ActionButton* ToolBarView::bakingButton() const {
    return m_impl->baking;
}

noon::ActionButton* ToolBarView::renderWindowButton() const {
    return m_impl->renderWindow;
}

QLabel* ToolBarView::levelBadge() const {
    return m_impl->badge;
}

UserWidget* ToolBarView::userWidget() const {
    return m_impl->user;
}

// Fills the whole bar with the palette's window colour, whatever part the event names; the child
// widgets paint over it.
void ToolBarView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
}

} // namespace quorin::dusk
