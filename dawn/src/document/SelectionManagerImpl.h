#pragma once

#include "document/SelectionManager.h"
#include "io/Versioning.h"

#include "entt/entt.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorin::dawn {

class StorageManager;
class System;

// The selection manager of a document. It accepts the six selection contexts only, keeps entity
// ids without checking that they still exist, and saves the selections with the project as the
// chunk "kSelectionManager": the class version, then a JSON text naming each context.
//
// It reaches its document through the System: for the ground, which the scene graph never
// selects, and to report the selection part of the document cleared. GUI thread only.
class SelectionManagerImpl final : public SelectionManager, public Versioning<SelectionManagerImpl> {
public:
    // The chunk of the table "_default" that holds the selections.
    static inline const std::string chunkName{"kSelectionManager"};
    // The manager's bit in the document's readiness table, and the states it reports there.
    static constexpr std::uint32_t selectionPart = 2;
    static constexpr std::uint32_t partCleared = 1;
    static constexpr std::uint32_t partLoaded = 2;

    explicit SelectionManagerImpl(System& system);
    // Releases the selections without telling the observers.
    ~SelectionManagerImpl() override;
    SelectionManagerImpl(const SelectionManagerImpl&) = delete;
    SelectionManagerImpl& operator=(const SelectionManagerImpl&) = delete;

    // Refuses a mask that is not one of the six contexts; the Environment, Camera, View and
    // VisibilityConfig contexts take exactly one id with Replace only; the SceneGraph refuses a
    // request that starts with the document's ground. A stored selection is sorted by id after
    // Replace, Toggle or Add. An unknown mode gives a present false.
    [[nodiscard]] std::optional<bool> select(const std::vector<entt::entity>& ids, std::uint64_t context,
                                             std::uint32_t mode) override;
    [[nodiscard]] std::vector<entt::entity> selection(std::uint64_t context) const override;
    // Empties the selection of every context, telling the observers of each of the six contexts
    // that it held (even one already empty), forgets every context, and reports the selection
    // part of the document cleared.
    void clear() override;

    // Replaces the stored selections by those of the chunk in the working copy (contexts the
    // chunk does not name keep theirs; a name that is no context reads as mask 0), then tells the
    // observers the selection of every stored context. Ids that are no live entity of the
    // document's registry (loaded before the selection) are dropped, with a journal entry. False,
    // changing nothing, when there is no chunk or it has another version. A truncated or
    // malformed chunk throws the archive library's exception (a std::runtime_error) and changes
    // nothing. The caller reports the part loaded.
    [[nodiscard]] bool load(StorageManager& storageManager);
    // Writes the chunk into the working copy, neither compressed nor enciphered.
    void save(StorageManager& storageManager) const;

private:
    [[nodiscard]] bool isRefused(const std::vector<entt::entity>& ids, std::uint64_t context,
                                 std::uint32_t mode) const;
    [[nodiscard]] bool startsWithGround(const std::vector<entt::entity>& ids) const;
    void tellObservers(const std::vector<entt::entity>& selection, std::uint64_t context) const;

    std::unordered_map<std::uint64_t, std::vector<entt::entity>> m_selections;
    System* m_system;
};

} // namespace quorin::dawn
