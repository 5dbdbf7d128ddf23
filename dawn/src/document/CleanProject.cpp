/*
 * Destroys definitions and assets that nothing uses, then has the library drop the imports left
 * without a use. purge sweeps the whole document kind by kind, while purgeEntity follows the links
 * of one entity through a Purge, which collects the imports of what it destroyed. Both hold a
 * command batch open to their end, so the destruction and the import removal undo together. The
 * document's canDestroy decides what is in use and is asked anew before each destruction.
 */
#include "document/CleanProject.h"

#include "asset/AssetLibraryImpl.h"
#include "document/Archetypes.h"
#include "document/Document.h"
#include "document/Material.h"
#include "document/ObjectDefinition.h"
#include "document/Registry.h"
#include "document/components/Components.h"
#include "document/Uri.h"

#include "foundation/command/CommandBatch.h"
#include "foundation/command/CommandStack.h"
#include "foundation/id/Uid.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace quorin::dawn {
namespace {

using Type = Archetype::Type;

// The import that made the entity's asset, when the library still holds it.
std::optional<foundation::Uid> importOf(const Document& document, const AssetLibrary& library, entt::entity entity) {
    const Uri& uri = archetypeUri(document, entity);
    if (uri.scheme() != kImporterScheme) {
        return std::nullopt;
    }
    const std::optional<foundation::Uid> importer = foundation::Uid::fromString(uri.path());
    if (!importer.has_value() || !library.importerDescriptor(*importer).has_value()) {
        return std::nullopt;
    }
    return importer;
}

// The walk of purgeEntity: the identifiers of the imports of the removed entities, in order.
class Purge {
public:
    Purge(Document& document, const AssetLibrary& library) : m_document(document), m_library(library) {}

    void walk(entt::entity entity) {
        const std::optional<Type> type = m_document.typeOf(entity);
        if (!type.has_value()) {
            return;
        }
        switch (*type) {
        case Type::ObjectDefinition: {
            // Read before the definition goes: its links are what it used.
            const entt::entity mesh = objectDefinitionMesh(m_document, entity);
            const std::vector<entt::entity> materials = objectDefinitionMaterials(m_document, entity);
            // Only a definition that really went lets go of its links; when it stays, what it uses
            // is not walked.
            if (remove(*type, entity)) {
                walk(mesh);
                // A material listed twice is destroyed once: the second walk finds it soft-deleted
                // and records nothing more.
                for (const entt::entity material : materials) {
                    walk(material);
                }
            }
            break;
        }
        case Type::Material: {
            // Read first, since destroying a material clears its texture channels.
            const std::vector<entt::entity> textures = materialTextures(m_document, entity);
            if (remove(*type, entity)) {
                for (const entt::entity texture : textures) {
                    walk(texture);
                }
            }
            break;
        }
        case Type::LightDefinition:
        case Type::Mesh:
        case Type::Texture:
            static_cast<void>(remove(*type, entity));
            break;
        default:
            break;
        }
    }

    [[nodiscard]] std::vector<foundation::Uid> imports() const { return m_imports; }

private:
    bool remove(Type type, entt::entity entity) {
        const Registry& registry = registryOf(m_document);
        if (!registry.valid(entity) || registry.all_of<UndeadComponent>(entity) ||
            !m_document.canDestroy(type, entity)) {
            return false;
        }
        // Read while the entity still has its Uri, which destruction clears.
        const std::optional<foundation::Uid> importer = importOf(m_document, m_library, entity);
        if (!m_document.destroy(type, entity)) {
            return false;
        }
        if (importer.has_value()) {
            m_imports.push_back(*importer);
        }
        return true;
    }

    Document& m_document;
    const AssetLibrary& m_library;
    std::vector<foundation::Uid> m_imports;
};

} // namespace

void CleanProject::purge() {
    const foundation::CommandBatch batch(m_document->commandStack(), true);
    // Users come before what they use: a mesh whose one user is an unused definition is free once
    // the definitions are done, and goes in the next round.
    for (const Type type : {Type::LightDefinition, Type::ObjectDefinition, Type::Mesh, Type::Material, Type::Texture}) {
        for (const entt::entity entity : m_document->entitiesOfType(type)) {
            if (m_document->canDestroy(type, entity)) {
                static_cast<void>(m_document->destroy(type, entity));
            }
        }
    }
    m_library->removeUnusedImports({});
}

void CleanProject::purgeEntity(entt::entity entity, bool purgeAssets) {
    const foundation::CommandBatch batch(m_document->commandStack(), true);
    Purge purge(*m_document, *m_library);
    purge.walk(entity);
    std::vector<foundation::Uid> imports = purge.imports();
    // An empty list must not reach the library: purge passes one to mean every unused import, not
    // none.
    if (!purgeAssets || imports.empty()) {
        return;
    }
    imports.erase(std::unique(imports.begin(), imports.end()), imports.end());
    m_library->removeUnusedImports(imports);
}

} // namespace quorin::dawn
