#pragma once

#include "dusk/core/ItemRoles.h"

#include "api/Archetype.h"

#include <functional>

class QAction;

namespace quorin::dawn {
class Document;
}

namespace quorin::dusk {

class AppServices;
class AssetManagerModel;
class SelectionController;

// What a browser page uses of the application: the document, the one selection controller, the
// one asset manager model (which also relays the interface level and theme), and the menu
// actions that pages offer in their context menus. The application hands it out from its
// services; tests build one over a headless document.
struct BrowserServices {
    dawn::Document* document = nullptr;
    SelectionController* selection = nullptr;
    AssetManagerModel* assets = nullptr;
    // The Tools menu's action creating an entity of the kind; null when the menus offer none.
    std::function<QAction*(dawn::Archetype::Type)> createAction;
    // The File menu's import action; null when the menus offer none.
    std::function<QAction*()> importAction;

    // The application's services, with the Tools and File menus' actions.
    [[nodiscard]] static BrowserServices of(AppServices& application);
    // The interface level the pages follow (0 standard, 1 administrator, 3 debug).
    [[nodiscard]] int interfaceLevel() const;
    // "admin": the level is administrator or debug.
    [[nodiscard]] bool isAdministrator() const { return interfaceLevel() != 0; }
};

} // namespace quorin::dusk
