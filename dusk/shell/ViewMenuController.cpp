/*
 * Builds the theme commands: one action that steps through the themes and an exclusive group with
 * one checkable action per theme. Choosing a theme writes its name to the interface settings,
 * while the stepping action calls the theme manager directly. When the settings report a changed
 * theme, the check mark is set again from the theme manager's current theme.
 */
#include "dusk/shell/ViewMenuController.h"

#include "dusk/core/MenuText.h"
#include "dusk/core/Settings.h"
#include "dusk/shell/AppController.h"

#include "document/Document.h"
#include "document/observers/DocumentObserver.h"

#include "noon/theme/ThemeManager.h"
#include "noon/widgets/Action.h"

#include <QActionGroup>

namespace quorin::dusk {

struct ViewMenuController::Impl final : public dawn::DocumentObserver {
    Impl(ViewMenuController& owner, AppController& application)
        : DocumentObserver(application.document()), controller(owner), app(application) {}

    void clearing() override { controller.updateActions(); }
    void defaultsCreated() override { controller.updateActions(); }

    // Only sets a mark and never clears one: the exclusive group unchecks the previous action. If
    // no action carries the current name, the marks stay as they were.
    void markCurrentTheme() {
        const QString current = app.themeManager().currentTheme();
        for (noon::Action* action : themeActions) {
            if (action->data().toString() == current) {
                action->setChecked(true);
            }
        }
    }

    ViewMenuController& controller;
    AppController& app;
    noon::Action* toggleTheme = nullptr;
    QList<noon::Action*> themeActions;
    QActionGroup* group = nullptr;
};

ViewMenuController::ViewMenuController(AppController* app, WindowMenuController* /*windowMenu*/, QObject* parent)
    : QObject(parent), IMenuController(&app->commandManager()), m_impl(std::make_unique<Impl>(*this, *app)) {
    setName(menuText(32));
    noon::ThemeManager& themes = app->themeManager();
    m_impl->toggleTheme = new noon::Action(QKeySequence(QStringLiteral("Ctrl+Alt+T")), Qt::ApplicationShortcut, this);
    m_impl->toggleTheme->setText(menuText(34));
    m_impl->toggleTheme->setAutoRepeat(false);
    // The capture refers to the application's theme manager itself, so it stays valid after the
    // constructor returns, for as long as the manager lives.
    m_impl->toggleTheme->setOnTriggered([&themes] { themes.setNextTheme(); });
    addAction(m_impl->toggleTheme);

    m_impl->group = new QActionGroup(this);
    m_impl->group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    InterfaceSettings& interface = app->settings().interfaceSettings();
    for (const QString& name : themes.themeNames()) {
        auto* action = new noon::Action(noon::ThemeManager::themeDisplayName(name), this);
        // The action's text is the display name, so the theme's own name is kept as data for
        // markCurrentTheme to compare.
        action->setData(name);
        action->setCheckable(true);
        action->setChecked(false);
        action->setActionGroup(m_impl->group);
        // The name is copied into the callback because the loop's reference ends with the loop.
        action->setOnTriggered([&interface, name] { interface.setTheme(name); });
        action->setCheckedCondition([&themes, name] { return themes.currentTheme() == name; });
        m_impl->themeActions.append(action);
    }
    // Every action starts unchecked and the signal below reports only later changes, so the first
    // mark is set here.
    m_impl->markCurrentTheme();
    connect(&interface, &InterfaceSettings::themeChanged, this, [this] { m_impl->markCurrentTheme(); });
    for (noon::Action* action : m_impl->themeActions) {
        addAction(action);
    }
}

ViewMenuController::~ViewMenuController() = default;

noon::Action* ViewMenuController::toggleThemeAction() const {
    return m_impl->toggleTheme;
}

const QList<noon::Action*>& ViewMenuController::themeActions() const {
    return m_impl->themeActions;
}

} // namespace quorin::dusk
