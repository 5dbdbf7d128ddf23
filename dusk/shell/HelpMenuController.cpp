/*
 * Builds the Help menu's commands and opens the windows and web pages behind them. The constructor
 * makes each command through one helper, which also registers it with the base class, and
 * triggering a command runs its lambda. The windows are created when first needed and tracked by
 * guarded pointers, so a deleted one reads as null and is built anew. The updater's state signal
 * leads to the same wizard as the manual check.
 */
#include "dusk/shell/HelpMenuController.h"

#include "dusk/core/MenuText.h"
#include "dusk/shell/AppController.h"
#include "dusk/shell/CommandPalette.h"
#include "dusk/windows/AboutDialogView.h"
#include "dusk/windows/UpdateDialog.h"

#include "updater/QtUpdateController.h"

#include "noon/widgets/Action.h"
#include "noon/widgets/Label.h"
#include "noon/widgets/LineEdit.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>

namespace quorin::dusk {

Q_LOGGING_CATEGORY(helpMenuCategory, "ui.helpMenuController")

struct HelpMenuController::Impl {
    Impl(HelpMenuController& owner, AppController& application) : controller(owner), app(application) {}
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    HelpMenuController& controller;
    AppController& app;
    noon::Action* help = nullptr;
    noon::Action* checkForUpdates = nullptr;
    noon::Action* about = nullptr;
    noon::Action* commandPalette = nullptr;
    noon::Action* instagram = nullptr;
    noon::Action* youtube = nullptr;
    noon::Action* facebook = nullptr;
    noon::Action* website = nullptr;
    QPointer<AboutDialogView> aboutDialog;
    QPointer<UpdateDialog> updateWizard;
    QPointer<CommandPalettePopup> palette;

    // Closes only windows without a parent, since Qt deletes a parented one along with its parent.
    ~Impl() {
        for (QWidget* widget : {static_cast<QWidget*>(aboutDialog.data()), static_cast<QWidget*>(updateWizard.data()),
                                static_cast<QWidget*>(palette.data())}) {
            if (widget != nullptr && widget->parentWidget() == nullptr) {
                widget->close();
            }
        }
    }

    // The action is a child of the controller, so Qt deletes it and the raw pointers above need no
    // delete. The order of calls is the order of registration.
    noon::Action* make(const QString& label, std::function<void()> run) {
        auto* action = new noon::Action(label, &controller);
        action->setOnTriggered(std::move(run));
        controller.addAction(action);
        return action;
    }

    void showAbout() {
        QWidget* host = QApplication::activeWindow();
        if (aboutDialog == nullptr) {
            aboutDialog = new AboutDialogView(app.menuCommands(), host);
            aboutDialog->setAttribute(Qt::WA_DeleteOnClose);
        }
        // Moves an already open dialog over to the window now active. The dialog may itself be
        // that window and must not become its own parent. The flags are passed on because
        // setParent without them would turn the dialog into an embedded widget; setParent also
        // hides it, which the show below undoes.
        if (host != aboutDialog && host != nullptr && aboutDialog->parentWidget() != host) {
            aboutDialog->setParent(host, aboutDialog->windowFlags());
        }
        aboutDialog->show();
        aboutDialog->raise();
    }

    // A forced check can arrive here twice, from the command and again when the state turns to
    // CheckingSuccess; if the wizard is still open, the second call only brings the same window
    // forward.
    void showUpdateWizard() {
        if (updateWizard == nullptr) {
            updateWizard = new UpdateDialog(&app.updateController(), QApplication::activeWindow());
            updateWizard->setAttribute(Qt::WA_DeleteOnClose);
        }
        updateWizard->show();
        updateWizard->raise();
        updateWizard->activateWindow();
    }

    void showCommandPalette() {
        // Read before the palette opens, because the palette may be the active window afterwards;
        // both centrings then use the same host.
        QWidget* host = QApplication::activeWindow();
        if (palette == nullptr) {
            palette = new CommandPalettePopup(&app, nullptr);
        }
        noon::centerWidget(palette, host);
        palette->openPopover();
        noon::centerWidget(palette, host);
        palette->activateWindow();
        palette->searchField()->setFocus();
    }

    static void open(const char* address) { QDesktopServices::openUrl(QUrl(QString::fromLatin1(address))); }
};

HelpMenuController::HelpMenuController(AppController* app, QObject* parent)
    : QObject(parent), IMenuController(&app->commandManager()), m_impl(std::make_unique<Impl>(*this, *app)) {
    vintra::QtUpdateController& updates = app->updateController();
    // Qt drops this connection together with the controller, its context object. States other than
    // CheckingSuccess open nothing.
    connect(&updates, &vintra::QtUpdateController::stateChanged, this, [this, &updates] {
        if (updates.state() == vintra::QtUpdateController::CheckingSuccess) {
            m_impl->showUpdateWizard();
        }
    });
    setName(menuText(45));
    Impl& d = *m_impl;
    // "Help" writes its debug line and opens the support page.
    d.help = d.make(menuText(46), [] {
        qCDebug(helpMenuCategory) << "help";
        Impl::open(supportPageUrl);
    });
    d.help->setShortcut(QKeySequence::HelpContents);
    // Holding the key down triggers the command once instead of opening the page repeatedly.
    d.help->setAutoRepeat(false);
    d.checkForUpdates = d.make(menuText(47), [this, &updates] {
        updates.forceCheckForUpdate();
        m_impl->showUpdateWizard();
    });
    d.about = d.make(menuText(48), [this] { m_impl->showAbout(); });
    d.about->setShortcut(QKeySequence(Qt::Key_F3));
    d.about->setShortcutContext(Qt::ApplicationShortcut);
    d.about->setMenuRole(QAction::AboutRole);
    d.about->setAutoRepeat(false);
    d.commandPalette = d.make(menuText(50), [this] { m_impl->showCommandPalette(); });
    d.commandPalette->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    d.commandPalette->setShortcutContext(Qt::ApplicationShortcut);
    d.commandPalette->setAutoRepeat(false);
    d.instagram = d.make(QStringLiteral("&Instagram"), [] { Impl::open(instagramUrl); });
    d.youtube = d.make(QStringLiteral("&Youtube"), [] { Impl::open(youtubeUrl); });
    d.facebook = d.make(QStringLiteral("&Facebook"), [] { Impl::open(facebookUrl); });
    d.website = d.make(menuText(52), [] { Impl::open(websiteUrl); });
}

HelpMenuController::~HelpMenuController() {
    // The palette was created without a parent, so it is deleted here. The guarded pointer then
    // turns null and the Impl destructor passes over it; if the palette was never opened, deleting
    // null does nothing.
    delete m_impl->palette.data();
}

noon::Action* HelpMenuController::helpAction() const {
    return m_impl->help;
}
noon::Action* HelpMenuController::checkForUpdatesAction() const {
    return m_impl->checkForUpdates;
}
noon::Action* HelpMenuController::aboutAction() const {
    return m_impl->about;
}
noon::Action* HelpMenuController::commandPaletteAction() const {
    return m_impl->commandPalette;
}
CommandPalettePopup* HelpMenuController::commandPalette() const {
    return m_impl->palette;
}
noon::Action* HelpMenuController::instagramAction() const {
    return m_impl->instagram;
}
noon::Action* HelpMenuController::youtubeAction() const {
    return m_impl->youtube;
}
noon::Action* HelpMenuController::facebookAction() const {
    return m_impl->facebook;
}
noon::Action* HelpMenuController::websiteAction() const {
    return m_impl->website;
}
AboutDialogView* HelpMenuController::aboutDialog() const {
    return m_impl->aboutDialog;
}
QWidget* HelpMenuController::updateWizard() const {
    return m_impl->updateWizard;
}

} // namespace quorin::dusk
