/*
 * Shows the account's user as a small round avatar and, in a popover, as name, e-mail address and
 * credits. The outer widget connects the account and media controllers to both parts: user
 * details, picture and credits arrive as signals and are written into the labels and the avatar,
 * and the end of a sign-in clears them again. A click opens either the popover or the sign-in
 * form, depending on whether the account still holds a user name. The avatar paints a picture if
 * it has one and a coloured disc with initials otherwise.
 */
#include "dusk/store/UserWidgets.h"

#include "dusk/core/MediaController.h"
#include "dusk/core/QuorinIdController.h"
#include "dusk/core/Translate.h"
#include "dusk/store/SignInDialog.h"
#include "dusk/widgets/WidgetHelpers.h"

#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"
#include "noon/widgets/Popover.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorin::dusk {

// Reads the theme of the application's style at the time of the call; under a style of another
// kind, a default-constructed theme supplies the colour.
QColor alternativeTextColour() {
    if (const auto* style = qobject_cast<const noon::NoonStyle*>(QApplication::style())) {
        return style->theme().neutralAlternativeColor;
    }
    return noon::Theme().neutralAlternativeColor;
}

QuorinIdAvatarWidget::QuorinIdAvatarWidget(QWidget* parent) : QWidget(parent), m_label(new QLabel(this)) {
    setFontBold(m_label, true);
    m_label->setAlignment(Qt::AlignCenter);
    auto* layout = new QGridLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
}

QuorinIdAvatarWidget::~QuorinIdAvatarWidget() = default;

void QuorinIdAvatarWidget::setInitials(const QString& text, const std::array<float, 3>& colour) {
    // Painting prefers the picture to the disc, so it has to go for the initials to show.
    // Whichever of setInitials and setPicture is called last decides the look.
    m_picture.reset();
    m_label->setText(text);
    // Components are limited to the range 0 to 1: 1.2 counts as 1.0 and -0.1 as 0.0.
    m_disc = QColor::fromRgbF(std::clamp(colour[0], 0.0F, 1.0F), std::clamp(colour[1], 0.0F, 1.0F),
                              std::clamp(colour[2], 0.0F, 1.0F), 1.0);
    // The order matters: the initials get the opaque colour first, then the disc's alpha drops to
    // 51 of 255, or 20 percent. The other way round, the text would be as faint as its background.
    setTextColor(m_label, m_disc);
    m_disc.setAlpha(51);
    update();
}

void QuorinIdAvatarWidget::clearUser() {
    m_picture.reset();
    m_label->clear();
    // The same grey that m_disc starts with, so a signed-out avatar looks like one that never had
    // a user; change both together.
    m_disc = QColor(128, 128, 128, 255);
    update();
}

void QuorinIdAvatarWidget::setPicture(const QPixmap& picture) {
    m_picture = picture;
    // The label is a child widget and is drawn over whatever paintEvent paints, so old initials
    // would lie on top of the picture.
    m_label->clear();
    update();
}

void QuorinIdAvatarWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The disc fills the largest centred square: at 40 x 28 the side is 28 and the square starts
    // at x = 6, y = 0. The clip path rounds both the picture and the plain fill, and a picture
    // that is not square is stretched to fit.
    const int side = std::min(width(), height());
    const QRect square((width() - side) / 2, (height() - side) / 2, side, side);
    QPainterPath disc;
    disc.addEllipse(square);
    painter.setClipPath(disc);
    painter.setPen(Qt::NoPen);
    if (m_picture) {
        painter.drawPixmap(square, *m_picture);
    } else {
        painter.fillRect(square, m_disc);
    }
}

void QuorinIdAvatarWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    QFont font = m_label->font();
    // The point size follows the height, so 28 pixels give 7 points. The lower bound of 1 is
    // needed because Qt rejects a point size of zero, which a height below 4 would give. Starting
    // from the label's own font keeps it bold.
    font.setPointSize(std::max(1, height() / 4));
    m_label->setFont(font);
}

// The account is used just for the Logout button, whose handler keeps the plain pointer, so the
// account must outlive the button's use.
UserInfoWidget::UserInfoWidget(bool withLogout, QuorinIdController* account, QWidget* parent)
    : QWidget(parent), m_name(new QLabel(this)), m_email(new QLabel(this)), m_credits(new QLabel(this)) {
    setFontBold(m_name, true);
    setTextColor(m_email, alternativeTextColour());
    setTextColor(m_credits, alternativeTextColour());
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_name);
    layout->addWidget(m_email);
    layout->addWidget(m_credits);
    if (withLogout) {
        layout->addSpacing(8);
        m_logout = new QPushButton(translate("MediaStore", "TXT_Logout", "Logout"), this);
        m_logout->setFocusPolicy(Qt::NoFocus);
        m_logout->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_logout->setDefault(true);
        layout->addWidget(m_logout);
        connect(m_logout, &QPushButton::clicked, this, [account] { account->idManager()->logOut(); });
    }
}

UserInfoWidget::~UserInfoWidget() = default;

// The account must not be null, as it is dereferenced here and on a click. The media controller
// may be null; the credits label then stays empty.
UserWidget::UserWidget(bool withLogout, QuorinIdController* account, MediaController* media, QWidget* parent)
    : QWidget(parent), m_popover(new noon::Popover(this)), m_account(account),
      m_avatar(new QuorinIdAvatarWidget(this)), m_info(new UserInfoWidget(withLogout, account)) {
    m_popover->setContentWidget(m_info);
    m_popover->setAnchorWidget(this);
    m_popover->setPreferredPosition(noon::Popover::Position::Bottom);
    m_popover->setPreferredAlignment(noon::Popover::Alignment::Center);
    m_popover->setPadding(QMargins(16, 16, 16, 16));
    auto* layout = new QGridLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_avatar);
    setFixedSize(28, 28);
    setFocusPolicy(Qt::NoFocus);

    connect(account, qOverload<dawn::UserInfo>(&QuorinIdController::userInfoAvailable), this, &UserWidget::setUserInfo);
    connect(account, &QuorinIdController::avatarPictureLoaded, m_avatar, &QuorinIdAvatarWidget::setPicture);
    if (withLogout) {
        // Signing out from the popover closes it: it opens again only once signed in.
        connect(account, qOverload<>(&QuorinIdController::loggingOut), m_popover, &noon::Popover::closePopover);
    }
    // Once the sign-in ended, by a log-out or otherwise (a refresh the server refused), the
    // widget forgets the user at once.
    connect(account, qOverload<>(&QuorinIdController::logOutDone), this, &UserWidget::showSignedOut);
    if (media != nullptr) {
        // The info widget is the connection's context, so the connection ends when the label's
        // owner is destroyed. For 5 credits the English text reads "5 credit(s)".
        connect(media, &MediaController::creditsChanged, m_info, [this](int credits) {
            m_info->creditsLabel()->setText(
                translate("MediaStore", "TXT_Credits-%1", "%1 credit(s)").arg(QString::number(credits)));
        });
    }
    // The requests come after the connections above, so even an answer delivered at once would
    // reach the widget. Without a valid token nothing is requested here, and the avatar stays grey
    // until user details arrive.
    if (account->idManager()->isTokenValid()) {
        account->idManager()->requestUserInfo();
        if (media != nullptr) {
            media->requestCredits();
        }
    }
}

UserWidget::~UserWidget() = default;

void UserWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Accepting the event keeps the release from travelling on to the parent widget.
    event->accept();
    // The avatar shows the user as long as the sign-in is held, also while its token waits for a
    // refresh the server failed: a click then shows that user's account, Logout included, and
    // the form only once the sign-in has ended and the avatar shows it.
    if (m_account->idManager()->userName().has_value()) {
        m_popover->openPopover();
        return;
    }
    askToSignIn(this, m_account);
}

void UserWidget::showSignedOut() {
    // The popover showed the user whose sign-in ended.
    m_popover->closePopover();
    // Undoes what setUserInfo filled in, and also the credits, which come separately from the
    // media controller.
    m_avatar->clearUser();
    m_info->nameLabel()->clear();
    m_info->emailLabel()->clear();
    m_info->creditsLabel()->clear();
    setToolTip(QString());
}

// Setting the initials also drops a picture shown before, so an earlier user's picture does not
// stay beside the new name; a picture loaded afterwards replaces the initials. The credits are
// left as they are.
void UserWidget::setUserInfo(const dawn::UserInfo& info) {
    m_avatar->setInitials(QString::fromStdString(info.avatar.acronym), info.avatar.color);
    m_info->nameLabel()->setText(QString::fromStdString(info.firstName + " " + info.lastName));
    setToolTip(QString::fromStdString(info.email));
    m_info->emailLabel()->setText(QString::fromStdString(info.email));
}

} // namespace quorin::dusk
