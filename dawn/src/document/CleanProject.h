#pragma once

#include "entt/entt.hpp"

namespace quorin::dawn {

class AssetLibraryImpl;
class Document;

// Removes what a project no longer uses: definitions, meshes, materials and textures that
// nothing links to, and the imports none of whose assets an entity uses any more. Each
// operation is one undo step. A member of the document.
class CleanProject {
public:
    CleanProject(Document& document, AssetLibraryImpl& library) : m_document(&document), m_library(&library) {}

    // Destroys every unused light definition, object definition, mesh, material and texture, in
    // that order (so that what only a removed definition used goes too), then the imports whose
    // assets no entity uses.
    void purge();

    // Destroys `entity` when nothing uses it and then, recursively, what only it used: a
    // definition's mesh and materials, a material's textures. With `purgeAssets` the imports of
    // the removed entities go too when none of their assets is still used.
    void purgeEntity(entt::entity entity, bool purgeAssets);

private:
    Document* m_document;
    AssetLibraryImpl* m_library;
};

} // namespace quorin::dawn
