#pragma once

#include <QWidget>

class QAbstractButton;

namespace quorin::dusk {

class MenuCommands;

// A centred row of small link buttons: the maker's video channel, social-network page and photo
// page, then, after a separator, the maker's mark for its website. Each button triggers the Help
// menu's link action of the menu commands, which holds the address; the banner opens nothing
// itself.
class SocialBannerWidget : public QWidget {
public:
    explicit SocialBannerWidget(const MenuCommands* menus, QWidget* parent = nullptr);

    // The four buttons, left to right.
    [[nodiscard]] QAbstractButton* button(int index) const;
};

} // namespace quorin::dusk
