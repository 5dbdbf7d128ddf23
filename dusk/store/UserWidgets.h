#pragma once

#include "online/QuorinIdManager.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <optional>

class QLabel;
class QPushButton;

namespace quorin::noon {
class Popover;
}

namespace quorin::dusk {

class MediaController;
class QuorinIdController;

// The user's picture, or the user's initials on a light disc of the user's colour.
class QuorinIdAvatarWidget : public QWidget {
    Q_OBJECT

public:
    explicit QuorinIdAvatarWidget(QWidget* parent = nullptr);
    ~QuorinIdAvatarWidget() override;

    void setInitials(const QString& text, const std::array<float, 3>& colour);
    void setPicture(const QPixmap& picture);
    // Back to the grey disc without initials of a signed-out user.
    void clearUser();

    [[nodiscard]] QLabel* initialsLabel() const { return m_label; }
    [[nodiscard]] const QColor& discColour() const { return m_disc; }
    [[nodiscard]] bool hasPicture() const { return m_picture.has_value(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_label;
    QColor m_disc{128, 128, 128, 255};
    std::optional<QPixmap> m_picture;
};

// The signed-in user's name, e-mail address and credits, with an optional Logout button.
class UserInfoWidget : public QWidget {
    Q_OBJECT

public:
    UserInfoWidget(bool withLogout, QuorinIdController* account, QWidget* parent = nullptr);
    ~UserInfoWidget() override;

    [[nodiscard]] QLabel* nameLabel() const { return m_name; }
    [[nodiscard]] QLabel* emailLabel() const { return m_email; }
    [[nodiscard]] QLabel* creditsLabel() const { return m_credits; }
    [[nodiscard]] QPushButton* logoutButton() const { return m_logout; }

private:
    QLabel* m_name;
    QLabel* m_email;
    QLabel* m_credits;
    QPushButton* m_logout = nullptr;
};

// A 28 x 28 avatar that opens a popover with the user's information while signed in, and the
// sign-in form while signed out.
class UserWidget : public QWidget {
    Q_OBJECT

public:
    UserWidget(bool withLogout, QuorinIdController* account, MediaController* media, QWidget* parent = nullptr);
    ~UserWidget() override;

    void setUserInfo(const dawn::UserInfo& info);
    // The look of a signed-out user: grey disc, no name, e-mail address or credits.
    void showSignedOut();

    [[nodiscard]] QuorinIdAvatarWidget* avatar() const { return m_avatar; }
    [[nodiscard]] UserInfoWidget* infoWidget() const { return m_info; }
    [[nodiscard]] noon::Popover* popover() const { return m_popover; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    noon::Popover* m_popover;
    QuorinIdController* m_account;
    QuorinIdAvatarWidget* m_avatar;
    UserInfoWidget* m_info;
};

// The colour of secondary text (dates, counts, prices) in the current theme.
[[nodiscard]] QColor alternativeTextColour();

} // namespace quorin::dusk
