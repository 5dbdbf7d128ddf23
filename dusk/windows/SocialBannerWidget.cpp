/*
 * Builds a centred row of flat icon buttons that lead to the project's social pages and website.
 * The buttons hold no link of their own: each click triggers the matching action of the menu
 * commands, so the row and the menus share one behaviour. The constructor fixes the order of the
 * layout items, and the lookup by index relies on that order.
 */
#include "dusk/windows/SocialBannerWidget.h"

#include "dusk/core/MenuCommands.h"
#include "dusk/core/Translate.h"

#include "noon/paint/PixmapHelpers.h"
#include "noon/widgets/Action.h"
#include "noon/widgets/Label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QStyle>

#include <cmath>

namespace quorin::dusk {

namespace {

constexpr const char* kWebsiteLogo = ":/dusk/resources/logos/full/tessary.svg";

QPushButton* linkButton(const QString& icon, const QString& toolTip, noon::Action* action, QWidget* parent) {
    auto* button = new QPushButton(QIcon(icon), QString(), parent);
    button->setFlat(true);
    button->setToolTip(toolTip);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFocusPolicy(Qt::NoFocus);
    // Triggering a disabled action does nothing, so the button follows the action's enabled state
    // without looking disabled itself.
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    return button;
}

} // namespace

SocialBannerWidget::SocialBannerWidget(const MenuCommands* menus, QWidget* parent) : QWidget(parent) {
    using Command = MenuCommands::Command;
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 20, 0, 20);
    layout->addStretch();
    // The services' names are not translated.
    layout->addWidget(linkButton(QStringLiteral(":/dusk/resources/logos/square/youtube.svg"), QStringLiteral("YouTube"),
                                 menus->action(Command::YouTube), this));
    layout->addWidget(linkButton(QStringLiteral(":/dusk/resources/logos/square/facebook.svg"),
                                 QStringLiteral("Facebook"), menus->action(Command::Facebook), this));
    layout->addWidget(linkButton(QStringLiteral(":/dusk/resources/logos/square/instagram.svg"),
                                 QStringLiteral("Instagram"), menus->action(Command::Instagram), this));
    const int small = style()->pixelMetric(QStyle::PM_SmallIconSize);
    QFrame* separator = noon::createVerticalSeparator(this);
    separator->setFixedHeight(small);
    layout->addWidget(separator);
    QPushButton* website = linkButton(QString::fromLatin1(kWebsiteLogo),
                                      translate("About", "TXT_TessaryWebsite", "Tessary Website"),
                                      menus->action(Command::Website), this);
    const double aspect = noon::getImageAspectRatio(QString::fromLatin1(kWebsiteLogo));
    // The logo is wider than a square icon, so its width follows from the height: with a height of
    // 16 and an aspect of 4.3, 68.8 rounds up to 69.
    website->setIconSize(QSize(static_cast<int>(std::ceil(small * aspect)), small));
    layout->addWidget(website);
    // Shares the spare width with the leading stretch, which keeps the buttons in the middle.
    layout->addStretch();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Indices 0 to 2 map to positions 1 to 3, and 3 or more to the website button at 5, skipping the
// separator at 4. Index -1 lands on the leading stretch, which has no widget, and gives null.
// Adding or moving a layout item means changing these positions too.
QAbstractButton* SocialBannerWidget::button(int index) const {
    // Stretch, three buttons, separator, website button, stretch.
    const int position = index < 3 ? index + 1 : 5;
    auto* item = static_cast<QHBoxLayout*>(layout())->itemAt(position);
    return item != nullptr ? qobject_cast<QAbstractButton*>(item->widget()) : nullptr;
}

} // namespace quorin::dusk
