/*
 * Builds the application's about window: four pages stacked behind a segmented selector, shown one
 * at a time in a window of fixed size. The third-party page is a list whose model serves a static
 * table and whose delegate paints name, licence and link icon; a click or a key release on a row
 * opens its website. The constructor does most of the work and its order matters: the pages are
 * filled, then paired with selector buttons, and the window is measured once the central widget is
 * in place.
 */
#include "dusk/windows/AboutDialogView.h"

#include "dusk/core/AppInfo.h"
#include "dusk/core/MenuCommands.h"
#include "dusk/core/Translate.h"
#include "dusk/widgets/EventFilter.h"
#include "dusk/widgets/SegmentedControl.h"
#include "dusk/windows/SocialBannerWidget.h"

#include "noon/paint/PixmapHelpers.h"
#include "noon/style/NoonStyle.h"
#include "noon/style/StyleState.h"
#include "noon/theme/Theme.h"
#include "noon/widgets/Action.h"
#include "noon/widgets/Label.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QRegularExpression>
#include <QShortcut>
#include <QStackedLayout>
#include <QStyle>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace quorin::dusk {

namespace {

QString aboutText(const char* key, const char* english) {
    return translate("About", key, english);
}

// Shared by the mouse and the keyboard. The keyboard may call it while no row is current; the
// index is then invalid and nothing opens.
void openWebsite(const QModelIndex& index) {
    if (index.isValid()) {
        QDesktopServices::openUrl(
            QUrl(index.data(ThirdPartyLicensesModel::LibraryWebsite).toString(), QUrl::TolerantMode));
    }
}

} // namespace

// Built on the first call and kept until exit, so the returned reference stays valid and the
// numbers from rowOfLibrary match the model's rows. An entry with an empty library list, such as
// cereal, is displayed but cannot be found by file name.
const std::vector<ThirdPartyLicensesModel::Row>& ThirdPartyLicensesModel::rows() {
    static const std::vector<Row> table = {
        {"Qt5", "LGPL v3", "https://www.qt.io/", {"libQt5Core", "libQt5Gui", "libQt5Widgets", "libQt5Network", "libQt5Svg"}},
        {"OpenSSL", "Apache License 2.0", "https://www.openssl.org/", {"libssl", "libcrypto"}},
        {"cpp-httplib", "MIT License", "https://github.com/yhirose/cpp-httplib", {"libcpp-httplib"}},
        {"spdlog", "MIT License", "https://github.com/gabime/spdlog", {"libspdlog"}},
        {"{fmt}", "MIT License", "https://fmt.dev/", {"libfmt"}},
        {"SQLite", "Public Domain", "https://www.sqlite.org/", {"libsqlite3"}},
        {"SQLiteCpp", "MIT License", "https://github.com/SRombauts/SQLiteCpp", {}},
        {"cereal", "BSD 3-Clause", "https://uscilab.github.io/cereal/", {}},
        {"nlohmann/json", "MIT License", "https://github.com/nlohmann/json", {}},
        {"glm", "MIT License", "https://github.com/g-truc/glm", {}},
        {"Lua", "MIT License", "https://www.lua.org/", {"liblua5.4"}},
        {"sdl2", "Zlib License", "https://www.libsdl.org/", {"libSDL2-2.0"}},
        {"SDL2_image", "Zlib License", "https://github.com/libsdl-org/SDL_image", {"libSDL2_image-2.0"}},
        {"libepoxy", "MIT License", "https://github.com/anholt/libepoxy", {"libepoxy"}},
        {"Mesa GLU", "SGI Free Software License B", "https://gitlab.freedesktop.org/mesa/glu", {"libGLU"}},
        {"libX11", "MIT License", "https://gitlab.freedesktop.org/xorg/lib/libx11", {"libX11"}},
        {"libxcb", "MIT License", "https://gitlab.freedesktop.org/xorg/lib/libxcb", {"libxcb"}},
        {"freeimage", "FreeImage Public License", "https://freeimage.sourceforge.io/", {"libfreeimage"}},
        {"Embree", "Apache License 2.0", "https://www.embree.org/", {"libembree3"}},
        {"tinyobjloader", "MIT License", "https://github.com/tinyobjloader/tinyobjloader", {"libtinyobjloader"}},
        {"GCC runtime libraries", "GPL v3 with the GCC Runtime Library Exception", "https://gcc.gnu.org/",
         {"libstdc++", "libgcc_s", "libasan", "libubsan"}},
        {"GNU C Library", "LGPL v2.1", "https://www.gnu.org/software/libc/", {"libc", "libm"}},
    };
    return table;
}

// The stem must equal a listed name in full: "libX11-xcb.so.1" does not match "libX11" and gives
// -1. A version before the suffix belongs to the stem, as in the table's "libSDL2-2.0". A name
// without ".so" is looked up whole, because indexOf returns -1 and left() with a negative length
// returns the entire string.
int ThirdPartyLicensesModel::rowOfLibrary(const QString& fileName) {
    // "libssl.so.3" → "libssl"; "libtinyobjloader.so.2rc10" → "libtinyobjloader".
    const QString stem = fileName.left(fileName.indexOf(QStringLiteral(".so")));
    const std::vector<Row>& table = rows();
    for (std::size_t row = 0; row < table.size(); ++row) {
        if (table[row].libraries.contains(stem)) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

ThirdPartyLicensesModel::ThirdPartyLicensesModel(QObject* parent) : QAbstractListModel(parent) {}

int ThirdPartyLicensesModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is one of its rows, and those have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows().size());
}

QVariant ThirdPartyLicensesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Row& row = rows()[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    // The name also answers the display role, so generic features such as the view's keyboard
    // search work without knowing the model's own roles.
    case LibraryName:
        return row.name;
    case LibraryLicense:
        return row.license;
    case LibraryWebsite:
        return row.website;
    default:
        return {};
    }
}

Qt::ItemFlags ThirdPartyLicensesModel::flags(const QModelIndex& /*index*/) const {
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

ThirdPartyLicensesDelegate::ThirdPartyLicensesDelegate(QObject* parent)
    : QStyledItemDelegate(parent), m_linkIcon(QStringLiteral(":/dusk/resources/icons/16/Action/external-link.svg")) {}

// Draws one row from left to right: the name in a column of limited width, the licence after it,
// and the link icon against the right edge. Distances come from the style's spacing h and icon
// size i.
void ThirdPartyLicensesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    const QWidget* widget = option.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, widget);
    const int h = style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, widget);
    const int i = style->pixelMetric(QStyle::PM_ListViewIconSize, nullptr, widget);
    // A view lays every row out as wide as its widest one; the row ends at the visible edge so
    // that the link icon stays in sight and a long licence is elided instead.
    QRect row = option.rect;
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
        row.setRight(std::min(row.right(), view->viewport()->rect().right()));
    }
    // With h = 8, a row 400 wide and 32 high leaves a content of 360 by 24: 16 off the left, 24
    // off the right, 4 off both top and bottom.
    const QRect content = row.adjusted(2 * h, h / 2, -3 * h, -(h / 2));
    QColor colour;
    // The theme is read only when the list's style is a NoonStyle and also the application's own
    // style object. Otherwise, as for a list given a style of its own, the colour comes from that
    // style's standard palette and depends only on whether the row is enabled.
    if (const auto* noonStyle = qobject_cast<const noon::NoonStyle*>(style); noonStyle != nullptr && style == QApplication::style()) {
        colour = noonStyle->theme().itemViewItemForegroundColor(noon::getMouseState(option.state),
                                                                noon::isSelected(option.state),
                                                                noon::hasFocus(option.state), noon::isActive(option.state));
    } else {
        const bool enabled = (option.state & QStyle::State_Enabled) != 0;
        colour = style->standardPalette().color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    }
    // The view hands the same painter on to other rows, so the pen, brush and font set here are
    // undone at the end.
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(colour);
    painter->setFont(option.font);
    const QFontMetrics metrics(option.font);
    // With i = 16 and h = 8 the name gets 126 in a wide row. A content only 100 wide leaves it 76,
    // and one below 24 leaves it 0 rather than a negative width. The upper limit lets the licences
    // of wide rows start at the same x.
    const int nameWidth = std::max(std::min(150 - i - h, content.width() - i - h), 0);
    const QRect nameRect(content.left(), content.top(), nameWidth, content.height());
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      metrics.elidedText(index.data(ThirdPartyLicensesModel::LibraryName).toString(), Qt::ElideRight,
                                         nameRect.width()));
    const QRect licenseRect(content.left() + nameWidth + h, content.top(),
                            std::max(content.width() - 2 * h - nameWidth, 0), content.height());
    painter->drawText(licenseRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      metrics.elidedText(index.data(ThirdPartyLicensesModel::LibraryLicense).toString(),
                                         Qt::ElideRight, licenseRect.width()));
    // Recoloured to the text colour, so the icon follows the row's state together with the text.
    const QPixmap link = noon::getCachedColorizedPixmap(m_linkIcon.pixmap(QSize(i, i), QIcon::Normal, QIcon::Off), colour);
    // right() is the last pixel inside the rectangle, hence the + 1: a content starting at 16 and
    // 360 wide has right() = 375, and an icon of 16 covers 360 to 375.
    painter->drawPixmap(QRect(content.right() + 1 - i, content.top() + (content.height() - i) / 2, i, i), link);
    painter->restore();
}

// Measures the full texts, before any eliding. With h = 8, i = 16, a font 15 high and texts 60 and
// 80 wide, the row asks for 60 + 16 + 80 + 48 = 204 by 16 + 16 = 32. Without a widget there is no
// style to measure with, and the size returned is invalid.
QSize ThirdPartyLicensesDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QWidget* widget = option.widget;
    if (widget == nullptr || widget->style() == nullptr) {
        return {};
    }
    const QStyle* style = widget->style();
    const int h = style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, widget);
    const int i = style->pixelMetric(QStyle::PM_ListViewIconSize, nullptr, widget);
    const QFontMetrics metrics(widget->font());
    const int width = metrics.horizontalAdvance(index.data(ThirdPartyLicensesModel::LibraryName).toString()) + i +
                      metrics.horizontalAdvance(index.data(ThirdPartyLicensesModel::LibraryLicense).toString()) + 6 * h;
    return {width, std::max(metrics.height(), i) + 2 * h};
}

// Plain pointers that own nothing: the widgets and the page layout belong to the window's Qt
// object tree, which deletes them, and menus may be null.
struct AboutDialogView::Impl {
    MenuCommands* menus = nullptr;
    SegmentedControl* selector = nullptr;
    QStackedLayout* pages = nullptr;
    QListView* licenses = nullptr;
};

// Creates all four pages at once, so switching later only changes which one is visible. Without
// menus the General page simply has no banner.
AboutDialogView::AboutDialogView(MenuCommands* menus, QWidget* parent)
    : noon::FramelessWindow(parent), m_impl(std::make_unique<Impl>()) {
    m_impl->menus = menus;
    setWindowFlag(Qt::Dialog, true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    setWindowTitle(aboutText("TXT_WindowTitle-%1", "About %1").arg(QGuiApplication::applicationDisplayName()));
    setWindowModality(Qt::ApplicationModal);

    // The spacing unit of the whole window: with v = 8 the margins are 24 at the sides and bottom
    // and 4 at the top.
    const int v = style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setSpacing(2 * v);
    layout->setContentsMargins(3 * v, v / 2, 3 * v, 3 * v);
    // Created without a parent; the outer layout adopts it through addLayout below.
    m_impl->pages = new QStackedLayout;
    m_impl->pages->setContentsMargins(0, 0, 0, 0);
    m_impl->selector = new SegmentedControl(central);
    m_impl->selector->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // General.
    auto* general = new QWidget(central);
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->setContentsMargins(0, 0, 0, 0);
    generalLayout->setSpacing(0);
    generalLayout->addSpacing(3 * v);
    auto* icon = new QLabel(general);
    icon->setFixedSize(128, 128);
    icon->setPixmap(QIcon(QStringLiteral(":/dusk/resources/logos/square/SolvaneNox.svg")).pixmap(QSize(128, 128)));
    generalLayout->addWidget(icon, 0, Qt::AlignHCenter);
    generalLayout->addSpacing(3 * v);
    auto* name = new noon::Label(QGuiApplication::applicationDisplayName(), general);
    name->setRole(noon::Theme::H1);
    name->setAlignment(Qt::AlignCenter);
    generalLayout->addWidget(name);
    auto* version = new noon::Label(aboutText("TXT_Version-%1", "Version %1").arg(app::appVersion()), general);
    version->setRole(noon::Theme::S1);
    version->setAlignment(Qt::AlignCenter);
    generalLayout->addWidget(version);
    generalLayout->addSpacing(3 * v);
    auto* description = new noon::Label(
        aboutText("TXT_Description",
                  "Import your 3D models, place objects, lights and cameras, and render your projects."),
        general);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignCenter);
    generalLayout->addWidget(description);
    generalLayout->addStretch();
    if (menus != nullptr) {
        auto* banner = new SocialBannerWidget(menus, general);
        banner->setObjectName(QStringLiteral("socialBanner"));
        generalLayout->addWidget(banner);
    }
    // The year of the application information, not the current one.
    auto* copyright = new noon::Label(
        aboutText("TXT_Copyright-%1", "Copyright © %1 Tessary. All rights reserved.")
            .arg(app::appInfo(app::AppInfoYear).toString()),
        general);
    copyright->setRole(noon::Theme::S1);
    copyright->setAlignment(Qt::AlignCenter);
    generalLayout->addWidget(copyright);

    // Licence agreement.
    auto* eula = new QWidget(central);
    auto* eulaLayout = new QVBoxLayout(eula);
    eulaLayout->setContentsMargins(0, 0, 0, 0);
    auto* text = new QTextEdit(eula);
    text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    text->document()->setDocumentMargin(2 * v);
    text->setFocusPolicy(Qt::StrongFocus);
    text->setReadOnly(true);
    text->setAcceptRichText(true);
    QFile license(QStringLiteral(":/quorin/dusk/License.html"));
    // A resource that cannot be opened leaves the page blank and the rest of the window usable.
    text->setHtml(license.open(QIODevice::ReadOnly) ? QString::fromUtf8(license.readAll()) : QString());
    eulaLayout->addWidget(text);

    // Third-party licences.
    auto* thirdParty = new QWidget(central);
    auto* thirdLayout = new QVBoxLayout(thirdParty);
    thirdLayout->setContentsMargins(0, 0, 0, 0);
    m_impl->licenses = new QListView(thirdParty);
    // A view does not take ownership of its model or delegate, so both are made its children and
    // go when it goes.
    m_impl->licenses->setModel(new ThirdPartyLicensesModel(m_impl->licenses));
    m_impl->licenses->setItemDelegate(new ThirdPartyLicensesDelegate(m_impl->licenses));
    m_impl->licenses->setSpacing(0);
    m_impl->licenses->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_impl->licenses->setContentsMargins(0, 0, 0, 0);
    // With its size hint ignored in both directions, neither the longest licence nor the number of
    // rows can stretch the window; the list fills the space the page has.
    m_impl->licenses->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_impl->licenses->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_impl->licenses->setAlternatingRowColors(true);
    connect(m_impl->licenses, &QAbstractItemView::clicked, this, &openWebsite);
    QListView* view = m_impl->licenses;
    // The keyboard's counterpart of a click, acting on the current row. The view is captured by
    // value because the handler runs long after this constructor has returned.
    new vintra::EventFilter<QEvent::KeyRelease>(view, [view](QEvent* event) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            openWebsite(view->currentIndex());
        }
        return false;
    });
    thirdLayout->addWidget(m_impl->licenses);

    // Credits.
    auto* credits = new QWidget(central);
    auto* creditsLayout = new QVBoxLayout(credits);
    creditsLayout->setContentsMargins(0, 0, 0, 0);
    creditsLayout->addSpacing(2 * v);
    auto* logo = new QLabel(credits);
    logo->setPixmap(QIcon(QStringLiteral(":/dusk/resources/logos/full/SolvaneNox.svg")).pixmap(QSize(256, 64)));
    creditsLayout->addWidget(logo, 0, Qt::AlignHCenter);
    creditsLayout->addSpacing(2 * v);
    auto* tagline = new noon::Label(aboutText("TXT_Tagline", "Light for the places you design."), credits);
    tagline->setRole(noon::Theme::S1);
    tagline->setAlignment(Qt::AlignCenter);
    creditsLayout->addWidget(tagline);
    creditsLayout->addSpacing(4 * v);
    // The team's heading and its members read from the left, as the thanks below them.
    auto* team = new noon::Label(aboutText("TXT_DevelopmentTeam", "Development Team"), credits);
    team->setObjectName(QStringLiteral("team"));
    team->setRole(noon::Theme::H5);
    team->setWordWrap(true);
    team->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    team->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    creditsLayout->addWidget(team, 0, Qt::AlignLeft);
    creditsLayout->addSpacing(v);
    auto* members = new noon::Label(QStringLiteral("The Solvane Nox team at Tessary"), credits);
    members->setObjectName(QStringLiteral("members"));
    members->setWordWrap(true);
    members->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    members->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    creditsLayout->addWidget(members);
    creditsLayout->addSpacing(2 * v);
    auto* thanks = new noon::Label(
        aboutText("TXT_ThankYouForUsing-%1", "Thank you for using %1!").arg(QGuiApplication::applicationDisplayName()),
        credits);
    thanks->setObjectName(QStringLiteral("thanks"));
    thanks->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    creditsLayout->addWidget(thanks, 0, Qt::AlignLeft);
    creditsLayout->addStretch();

    const std::pair<QString, QWidget*> pages[] = {
        {aboutText("TXT_GeneralTitle", "General"), general},
        {aboutText("TXT_EULATitle", "EULA"), eula},
        {aboutText("TXT_ThirdPartyLicensesTitle", "Third-Party Licenses"), thirdParty},
        {aboutText("TXT_CreditsTitle", "Credits"), credits},
    };
    // A button and its page are added in the same turn and so share an index; the connection below
    // passes the selector's index straight to the page stack and relies on that.
    for (const auto& [title, page] : pages) {
        m_impl->selector->addButton(title);
        m_impl->pages->addWidget(page);
    }
    connect(m_impl->selector, &SegmentedControl::currentIndexChanged, this,
            [this](int index) { m_impl->pages->setCurrentIndex(index); });
    // Stops at both ends instead of wrapping: from page 3 a step of 1 gives min(4, 3) = 3, and
    // from page 0 a step of -1 gives 0. It clicks the button rather than switching the page
    // itself, so the selector and the page change together, as with the mouse.
    const auto step = [this](int delta) {
        const int next = std::clamp(m_impl->selector->currentIndex() + delta, 0, m_impl->selector->count() - 1);
        m_impl->selector->button(next)->click();
    };
    auto* previous = new QShortcut(QKeySequence::PreviousChild, this, nullptr, nullptr, Qt::WindowShortcut);
    // The handlers copy step, a local; a reference to it would dangle once the constructor
    // returns.
    connect(previous, &QShortcut::activated, this, [step] { step(-1); });
    auto* next = new QShortcut(QKeySequence::NextChild, this, nullptr, nullptr, Qt::WindowShortcut);
    connect(next, &QShortcut::activated, this, [step] { step(1); });
    // The window is not shown yet, so the style may not have reached the selector; polishing it
    // first makes the size hint below reliable.
    m_impl->selector->ensurePolished();
    // 6 * v covers the margin of 3 * v on each side. With v = 8 a selector 380 wide gives 428,
    // while one 300 wide gives 348, raised to 400.
    central->setFixedWidth(std::max(m_impl->selector->sizeHint().width() + 6 * v, 400));
    layout->addWidget(m_impl->selector);
    layout->addLayout(m_impl->pages);
    setCentralWidget(central);

    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Measured only now, with the central widget in place. The width is fixed before the height is
    // asked for, since wrapped text needs more lines in a narrower window. A height of 430 is
    // raised to 500; one of 560 stays.
    setFixedWidth(sizeHint().width());
    setFixedHeight(std::max(sizeHint().height(), 500));
    auto* escape = new noon::Action(QKeySequence(Qt::Key_Escape), Qt::WindowShortcut, this);
    escape->setOnTriggered([this] { close(); });
    // An action's shortcut works only once the action is added to a widget; being its child is not
    // enough.
    addAction(escape);
}

// Defined here because Impl must be a complete type where its owning pointer is destroyed.
AboutDialogView::~AboutDialogView() = default;

SegmentedControl* AboutDialogView::pageSelector() const {
    return m_impl->selector;
}

// Counts in the order of the pages table: 0 General, 1 EULA, 2 Third-Party Licenses, 3 Credits.
int AboutDialogView::currentPage() const {
    return m_impl->pages->currentIndex();
}

QListView* AboutDialogView::licensesView() const {
    return m_impl->licenses;
}

void AboutDialogView::showEvent(QShowEvent* event) {
    noon::FramelessWindow::showEvent(event);
    // Done on each show rather than once in the constructor, so the window follows a parent that
    // has moved in between.
    noon::centerWidget(this, parentWidget());
}

} // namespace quorin::dusk
