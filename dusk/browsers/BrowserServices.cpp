#include "dusk/browsers/BrowserServices.h"

#include "dusk/app/AppController.h"
#include "dusk/browsers/AssetManagerModel.h"

namespace quorin::dusk {

BrowserServices BrowserServices::of(AppController& application) {
    BrowserServices services;
    services.document = &application.document();
    services.selection = &application.selectionController();
    services.assets = &application.assetManagerModel();
    return services;
}

int BrowserServices::interfaceLevel() const {
    return assets != nullptr ? assets->interfaceLevel() : 0;
}

} // namespace quorin::dusk
