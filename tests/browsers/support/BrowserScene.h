#pragma once

// The document the browser tests work on, made by the test over the real headless System:
// nested groups, object instances of a definition whose slots hold materials A, B, A, a point
// and a spot light, cameras beside the free camera, two environments, two visibility
// configurations, materials with thumbnails and a private texture. The OBJ import with a missing
// texture is made on request (it runs the import relay and answers its folder question).

#include "dawn/support/History.h"
#include "dusk/browsers/BrowserServices.h"
#include "dusk/core/AssetManagerModel.h"
#include "dusk/core/ItemRoles.h"
#include "dusk/core/SelectionController.h"
#include "storage/support/DocumentSystem.h"

#include "document/DocumentImpl.h"

#include <QAbstractItemModel>
#include <QModelIndex>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorin::test {

class BrowserScene {
public:
    BrowserScene();
    ~BrowserScene();

    [[nodiscard]] dawn::DocumentImpl& document() { return m_system.document(); }
    [[nodiscard]] DocumentSystem& system() { return m_system; }
    [[nodiscard]] History& history() { return *m_history; }
    [[nodiscard]] dusk::SelectionController& selection() { return *m_selection; }
    [[nodiscard]] dusk::AssetManagerModel& assets() { return *m_assets; }
    [[nodiscard]] dusk::BrowserServices services();

    // Imports an OBJ with its MTL and two textures, one of them missing, and skips the missing
    // one when the importer asks; false when the import did not end.
    [[nodiscard]] bool importObjWithMissingTexture();

    // Ticks the System and runs the event loop until `done` holds; false after the deadline.
    bool runUntil(const std::function<bool()>& done);

    // The entities of the scene.
    dawn::Id outer{}, inner{};          // groups, inner inside outer
    dawn::Id definition{};              // slots A, B, A
    dawn::Id materialA{}, materialB{};  // A has a thumbnail
    dawn::Id chair{}, table{};          // instances: chair inside inner, table at the root
    dawn::Id pointLight{}, spotLight{}; // light instances at the root
    dawn::Id pointDefinition{}, spotDefinition{};
    dawn::Id camera{}, freeCamera{};
    dawn::Id environment{}, secondEnvironment{};
    dawn::Id visibility{}, secondVisibility{};
    dawn::Id privateTexture{};

private:
    DocumentSystem m_system;
    std::unique_ptr<History> m_history;
    std::unique_ptr<dusk::SelectionController> m_selection;
    std::unique_ptr<dusk::AssetManagerModel> m_assets;
};

// The first index below `parent`, depth first, whose ArchetypeIdRole holds the entity.
[[nodiscard]] QModelIndex findRow(const QAbstractItemModel& model, dawn::Id id,
                                  const QModelIndex& parent = {});
// Every index whose ArchetypeIdRole holds the entity.
[[nodiscard]] std::vector<QModelIndex> findRows(const QAbstractItemModel& model, dawn::Id id,
                                                const QModelIndex& parent = {});
// The display texts of the children of `parent`, in row order.
[[nodiscard]] std::vector<std::string> childTexts(const QAbstractItemModel& model,
                                                  const QModelIndex& parent = {});
// A picture `width` x `height` whose bottom-left pixel is red, bottom-right green, top-left blue,
// and every other pixel white, stored bottom row first.
[[nodiscard]] std::vector<dawn::Rgba> cornerPixels(std::uint32_t width, std::uint32_t height);

} // namespace quorin::test
