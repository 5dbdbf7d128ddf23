#include "dusk/browsers/BrowserServices.h"

#include "dusk/shell/AppController.h"
#include "dusk/shell/FileMenuController.h"
#include "dusk/shell/MenuBarManager.h"
#include "dusk/shell/ToolsMenuController.h"
#include "dusk/core/AssetManagerModel.h"

#include "noon/widgets/Action.h"

namespace quorin::dusk {

BrowserServices BrowserServices::of(AppController& application) {
    BrowserServices services;
    services.document = &application.document();
    services.selection = &application.selectionController();
    services.assets = &application.assetManagerModel();
    // The menus are built after the controller's services; the actions are asked for when a
    // context menu is built.
    AppController* app = &application;
    services.createAction = [app](dawn::Archetype::Type kind) -> QAction* {
        MenuBarManager* menus = app->menuBarManager();
        return menus != nullptr && menus->toolsMenuController() != nullptr
                   ? menus->toolsMenuController()->createAction(static_cast<std::uint64_t>(kind))
                   : nullptr;
    };
    services.importAction = [app]() -> QAction* {
        MenuBarManager* menus = app->menuBarManager();
        return menus != nullptr && menus->fileMenuController() != nullptr
                   ? menus->fileMenuController()->importAction()
                   : nullptr;
    };
    return services;
}

int BrowserServices::interfaceLevel() const {
    return assets != nullptr ? assets->interfaceLevel() : 0;
}

} // namespace quorin::dusk
