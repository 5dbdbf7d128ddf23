#pragma once

#include <QMetaType>
#include <QStandardItemModel>

#include <cstdint>

namespace quorin::dawn {
class Document;
}

namespace quorin::dusk {

class AssetLibraryModelPrivate;

// The item model behind the asset library tree: one row per import of the document's asset
// library, under it one row per asset the import made, and under each asset the rows of the
// assets it depends on. It follows the library through its importer observer and empties itself
// when the document is cleared.
class AssetLibraryModel : public QStandardItemModel {
public:
    enum Role : int {
        // The import's kind, on import rows.
        ImporterTypeRole = Qt::UserRole + 6,
        // The asset's State on asset rows; 2 on an import row whose import ended incomplete.
        StateRole = Qt::UserRole + 7,
    };

    // The state of an asset with respect to its source.
    enum class State : std::uint32_t {
        None = 0,
        Dirty = 1,
        Unfound = 2,
    };

    AssetLibraryModel(dawn::Document* document, QObject* parent = nullptr);
    ~AssetLibraryModel() override;

private:
    friend class AssetLibraryModelPrivate;

    AssetLibraryModelPrivate* d;
};

} // namespace quorin::dusk

Q_DECLARE_METATYPE(quorin::dusk::AssetLibraryModel::State)
