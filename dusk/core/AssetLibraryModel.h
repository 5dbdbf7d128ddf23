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
//
// The rows of the assets an import brings are made and join the tree `kRowBlock` at a time, one
// block per pass of the event loop: an import of thousands of materials would otherwise hold the
// window while every row is made and every view and proxy over the model takes them in. Rows
// already shown keep their expansion and selection as the blocks come.
class AssetLibraryModel : public QStandardItemModel {
public:
    // The rows of assets made and inserted in one pass of the event loop.
    static constexpr int kRowBlock = 64;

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

    // Whether rows of assets the library announced still wait for their block.
    [[nodiscard]] bool isFilling() const;

private:
    friend class AssetLibraryModelPrivate;

    AssetLibraryModelPrivate* d;
};

} // namespace quorin::dusk

Q_DECLARE_METATYPE(quorin::dusk::AssetLibraryModel::State)
