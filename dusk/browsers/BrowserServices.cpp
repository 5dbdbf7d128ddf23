/*
 * Collects pointers to the application's document, selection controller and asset model, with two
 * functions that look up menu actions. Nothing is owned, so the application must outlive every
 * copy.
 */
#include "dusk/browsers/BrowserServices.h"

#include "dusk/core/AppServices.h"
#include "dusk/core/AssetManagerModel.h"
#include "dusk/core/MenuCommands.h"

#include "noon/widgets/Action.h"

namespace quorin::dusk {

BrowserServices BrowserServices::of(AppServices& application) {
    BrowserServices services;
    services.document = &application.document();
    services.selection = &application.selectionController();
    services.assets = &application.assetManagerModel();
    // The menus are built after the controller's services; the actions are asked for when a
    // context menu is built.
    AppServices* app = &application;
    services.createAction = [app](dawn::Archetype::Type kind) -> QAction* {
        // Gives null while there are no menu commands, so a caller has to test the result.
        MenuCommands* menus = app->menuCommands();
        return menus != nullptr ? menus->createAction(kind) : nullptr;
    };
    services.importAction = [app]() -> QAction* {
        MenuCommands* menus = app->menuCommands();
        return menus != nullptr ? menus->action(MenuCommands::Command::Import) : nullptr;
    };
    return services;
}

// Without an asset model the level is 0, for which the asset page shows its standard kinds.
int BrowserServices::interfaceLevel() const {
    return assets != nullptr ? assets->interfaceLevel() : 0;
}

} // namespace quorin::dusk
