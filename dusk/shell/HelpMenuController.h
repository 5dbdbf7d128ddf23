#pragma once

#include "dusk/shell/IMenuController.h"

#include <QObject>

#include <memory>

namespace quorin::noon {
class Action;
}

namespace quorin::dusk {

class AboutDialogView;
class AppController;
class CommandPalettePopup;

// The Help menu: the help entry and the support page, the forced update check with the update
// wizard (also brought up by itself when a check finds a newer version), the About dialog, the
// command palette and
// four links to the maker's pages.
class HelpMenuController : public QObject, public IMenuController {
    Q_OBJECT

public:
    // The pages the help entries and the links open.
    static constexpr const char* supportPageUrl = "https://www.tessary.example/support";
    static constexpr const char* instagramUrl = "https://www.instagram.com/tessary.example";
    static constexpr const char* youtubeUrl = "https://www.youtube.com/@tessary.example";
    static constexpr const char* facebookUrl = "https://www.facebook.com/tessary.example";
    static constexpr const char* websiteUrl = "https://www.tessary.example/";

    explicit HelpMenuController(AppController* app, QObject* parent = nullptr);
    ~HelpMenuController() override;

    [[nodiscard]] noon::Action* helpAction() const;
    [[nodiscard]] noon::Action* checkForUpdatesAction() const;
    [[nodiscard]] noon::Action* aboutAction() const;
    [[nodiscard]] noon::Action* commandPaletteAction() const;
    [[nodiscard]] noon::Action* instagramAction() const;
    [[nodiscard]] noon::Action* youtubeAction() const;
    [[nodiscard]] noon::Action* facebookAction() const;
    [[nodiscard]] noon::Action* websiteAction() const;

    // The open About dialog; null when none is.
    [[nodiscard]] AboutDialogView* aboutDialog() const;
    // The command palette; null until first opened, then kept with its search text.
    [[nodiscard]] CommandPalettePopup* commandPalette() const;
    // The open update wizard; null when none is.
    [[nodiscard]] QWidget* updateWizard() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dusk
