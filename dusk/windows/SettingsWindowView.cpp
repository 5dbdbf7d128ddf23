/*
 * Builds the preferences window: a form of three combo boxes bound to the interface settings,
 * inside a tabbed, scrollable frame. Each box is filled, moved to the stored value and only then
 * connected, so opening the window writes nothing back. From there a choice goes straight into the
 * settings, while the theme and language boxes also listen to the settings' change signals. The
 * constructor builds the form first, because that step fills the box pointers the accessors
 * return.
 */
#include "dusk/windows/SettingsWindowView.h"

#include "dusk/core/AppServices.h"
#include "dusk/core/Settings.h"
#include "dusk/core/Translate.h"
#include "dusk/core/TranslationManager.h"

#include "noon/theme/ThemeManager.h"
#include "noon/widgets/AbstractItemListWidget.h"
#include "noon/widgets/Action.h"
#include "noon/widgets/Label.h"

#include <QComboBox>
#include <QFormLayout>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace quorin::dusk {

namespace {

QString settingsText(const char* key, const char* english) {
    return translate("Settings", key, english);
}

// Makes the item whose user data is `value` current; no current item when none matches.
void selectData(QComboBox* box, const QVariant& value) {
    // findData gives -1 for a missing value, which clears the box. Setting the index that is
    // already current emits nothing, and this is what ends the exchange between a box and the
    // settings.
    box->setCurrentIndex(box->findData(value, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// The box starts without a parent; adding it to the form's row hands it to the page.
QComboBox* makeBox() {
    auto* box = new QComboBox;
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return box;
}

} // namespace

// Keeps the widgets the accessors return. These pointers own nothing: the widgets belong to Qt's
// parent tree and go with the window.
struct SettingsWindowView::Impl {
    Impl(SettingsWindowView* owner, AppServices* app) : window(owner), controller(app) {}

    SettingsWindowView* window;
    AppServices* controller;
    noon::SegmentedControl* sections = nullptr;
    QComboBox* theme = nullptr;
    QComboBox* language = nullptr;
    QComboBox* focalUnit = nullptr;

    QWidget* buildInterfacePage();
    void addTitle(QFormLayout* form, const char* key, const char* english) const;
    void addSpacer(QFormLayout* form) const;
};

// A row made of one widget spans both columns, so a title is not squeezed into the label or field
// column.
void SettingsWindowView::Impl::addTitle(QFormLayout* form, const char* key, const char* english) const {
    auto* title = new noon::Label(settingsText(key, english));
    title->setRole(noon::Theme::H5);
    form->addRow(title);
}

// Adds a gap of the style's vertical layout spacing; the form takes ownership of the item.
void SettingsWindowView::Impl::addSpacer(QFormLayout* form) const {
    const int spacing = window->style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing);
    form->addItem(new QSpacerItem(0, spacing, QSizePolicy::Ignored, QSizePolicy::Fixed));
}

// Returns the page without a parent, for the caller to put into the stack. The lambdas hold the
// settings by reference; each connection has the box at one end and the settings at the other, so
// it ends when either is destroyed.
QWidget* SettingsWindowView::Impl::buildInterfacePage() {
    auto* page = new QWidget;
    page->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    auto* form = new QFormLayout(page);
    InterfaceSettings& settings = controller->settings().interfaceSettings();

    addTitle(form, "TXT_ThemeTitle", "Theme");
    theme = makeBox();
    const noon::ThemeManager& themes = controller->themeManager();
    for (const QString& name : themes.themeNames()) {
        // The user reads the display name, while the raw name travels as item data and is what the
        // settings store.
        theme->addItem(noon::ThemeManager::themeDisplayName(name), name);
    }
    // This must come before the connections below: the first addItem already makes item 0 current,
    // and a connected box would write that theme over the stored one.
    selectData(theme, settings.theme());
    // A change made elsewhere moves the box, whose own signal then sets the same theme once more;
    // the box is at that index by then, so it goes no further.
    QObject::connect(&settings, &InterfaceSettings::themeChanged, theme,
                     [box = theme, &settings] { selectData(box, settings.theme()); });
    QObject::connect(theme, qOverload<int>(&QComboBox::currentIndexChanged), &settings,
                     [box = theme, &settings] { settings.setTheme(box->currentData().toString()); });
    form->addRow(settingsText("TXT_Theme", "Theme:"), theme);
    addSpacer(form);

    addTitle(form, "TXT_LocalizationTitle", "Localization");
    language = makeBox();
    for (const QString& code : controller->translationManager().availableTranslations()) {
        // The language's own name is shown and its code is stored.
        language->addItem(TranslationManager::nativeLanguageName(code), code);
    }
    selectData(language, settings.language());
    QObject::connect(&settings, &InterfaceSettings::languageChanged, language,
                     [box = language, &settings] { selectData(box, settings.language()); });
    QObject::connect(language, qOverload<int>(&QComboBox::currentIndexChanged), &settings,
                     [box = language, &settings] { settings.setLanguage(box->currentData().toString()); });
    form->addRow(settingsText("TXT_Language", "Language:"), language);
    addSpacer(form);

    addTitle(form, "TXT_Units", "Units:");
    // Unlike the two boxes above, this one reads the settings once, here; no signal of the
    // settings moves it later.
    focalUnit = makeBox();
    focalUnit->addItem(settingsText("TXT_Degrees", "Degrees"), QVariant::fromValue(FocalUnit::Degrees));
    focalUnit->addItem(settingsText("TXT_Millimeters", "Millimeters"),
                       QVariant::fromValue(FocalUnit::Millimeters));
    selectData(focalUnit, QVariant::fromValue(settings.focalUnit()));
    QObject::connect(focalUnit, qOverload<int>(&QComboBox::currentIndexChanged), &settings,
                     [box = focalUnit, &settings] {
                         // With no current item the data is an invalid variant, which cannot
                         // convert, so the unit falls back to degrees.
                         const QVariant data = box->currentData();
                         settings.setFocalUnit(data.canConvert<FocalUnit>() ? data.value<FocalUnit>()
                                                                            : FocalUnit::Degrees);
                     });
    form->addRow(settingsText("TXT_FocalUnit", "Focal units:"), focalUnit);
    return page;
}

SettingsWindowView::SettingsWindowView(AppServices* controller, QWidget* parent)
    : QMainWindow(parent), m_impl(std::make_unique<Impl>(this, controller)) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Qt::WindowFlags flags = windowFlags() | Qt::Dialog;
    flags &= ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint |
               Qt::MSWindowsFixedSizeDialogHint);
    setWindowFlags(flags);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(settingsText("TXT_PreferencesWindowTitle", "Preferences"));

    const int spacing = style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing);
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setSpacing(0);
    layout->setContentsMargins(0, spacing / 2, 0, 0);

    QWidget* interfacePage = m_impl->buildInterfacePage();
    auto* sections = new noon::SegmentedControl;
    m_impl->sections = sections;
    sections->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    sections->setItemsShouldExpand(false);
    sections->addItem(settingsText("TXT_InterfaceTitle", "Interface"));

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    scroll->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* stack = new QStackedWidget;
    // The fixed horizontal policy keeps the stack at its hinted width although the scroll area
    // resizes its widget, so the alignment can centre it.
    stack->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    scroll->setWidget(stack);
    stack->addWidget(interfacePage);
    // The section's index is used as the page's index, so a new section needs its addItem and its
    // addWidget in the same order.
    connect(sections, &noon::AbstractItemListWidget::currentIndexChanged, stack,
            [stack, sections] { stack->setCurrentIndex(sections->currentIndex()); });
    // The shortcuts move the section control alone; the page follows through the connection above.
    auto* previous = new QShortcut(QKeySequence::PreviousChild, this, nullptr, nullptr, Qt::WindowShortcut);
    connect(previous, &QShortcut::activated, sections, &noon::AbstractItemListWidget::moveToPreviousItem);
    auto* next = new QShortcut(QKeySequence::NextChild, this, nullptr, nullptr, Qt::WindowShortcut);
    connect(next, &QShortcut::activated, sections, &noon::AbstractItemListWidget::moveToNextItem);
    stack->setCurrentIndex(0);

    layout->addWidget(sections);
    layout->addSpacerItem(new QSpacerItem(0, spacing / 2, QSizePolicy::Minimum, QSizePolicy::Fixed));
    layout->addWidget(noon::createHorizontalSeparator(central));
    layout->addWidget(scroll, 1);
    setCentralWidget(central);

    // A QMainWindow, unlike a QDialog, does not close on Escape by itself. The shortcut takes
    // effect through the widget the action is added to.
    auto* close = new noon::Action(QKeySequence(Qt::Key_Escape), Qt::WindowShortcut, this);
    close->setOnTriggered([this] { this->close(); });
    addAction(close);

    // Polishing applies the style and font first, so the hint below is the final one. A hint of
    // 420 gives a width of 500, one of 640 gives 640.
    sections->ensurePolished();
    setFixedSize(std::max(sections->sizeHint().width(), 500), 500);
}

SettingsWindowView::~SettingsWindowView() = default;

QComboBox* SettingsWindowView::themeBox() const {
    return m_impl->theme;
}

QComboBox* SettingsWindowView::languageBox() const {
    return m_impl->language;
}

QComboBox* SettingsWindowView::focalUnitBox() const {
    return m_impl->focalUnit;
}

noon::SegmentedControl* SettingsWindowView::sections() const {
    return m_impl->sections;
}

} // namespace quorin::dusk
