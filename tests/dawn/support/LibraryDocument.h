#pragma once

#include "support/TempDir.h"

#include "document/Document.h"
#include "document/Registry.h"
#include "document/SelectionManagerImpl.h"
#include "foundation/command/CommandStack.h"
#include "system/System.h"

#include <cstdint>

namespace quorin::test {

// A bare document (a registry and its System, no observer routing) over an asset library of the
// test's own kind; the tests' documents add only what they answer differently.
template <class Library> class LibraryDocument : public dawn::Document {
public:
    LibraryDocument() : m_system(testRoot()), m_registry(m_system) { m_system.attachDocument(*this); }
    ~LibraryDocument() override { m_system.detachDocument(); }
    LibraryDocument(const LibraryDocument&) = delete;
    LibraryDocument& operator=(const LibraryDocument&) = delete;

    dawn::AssetLibrary& assetLibrary() override { return m_library; }
    void setPartState(std::uint32_t /*partMask*/, std::uint32_t /*state*/) override {}
    dawn::Registry& registry() override { return m_registry; }
    const dawn::Registry& registry() const override { return m_registry; }
    foundation::CommandStack& commandStack() override { return m_commands; }
    dawn::SelectionManager& selectionManager() override { return m_selection; }

    [[nodiscard]] Library& library() { return m_library; }

private:
    dawn::System m_system;
    dawn::Registry m_registry;
    Library m_library;
    foundation::CommandStack m_commands{20};
    dawn::SelectionManagerImpl m_selection{m_system};
};

} // namespace quorin::test
