#pragma once

#include "document/EntityEnums.h"
#include "foundation/command/Command.h"

#include "entt/entt.hpp"

#include <memory>

namespace quorin::dawn {

class Document;

// The undoable switch of a material to another model. Switching gives the material the new
// model's default channels, texture settings and script; undo switches back and gives the
// material exactly what it had before: its channels with their textures, their visibilities,
// its texture settings and its script. The switch releases the textures of the removed channels
// and undo counts the restored channels' textures again. Switches in quick succession merge into
// one step, except one that comes back to the model this step started from: that one stays a
// step of its own, so that undo brings back the channels the material had.
class MaterialModelEditCommand final : public foundation::Command {
public:
    MaterialModelEditCommand(Document& document, entt::entity entity, MaterialModel model);
    ~MaterialModelEditCommand() override;

    bool redo() override;
    void undo() override;
    bool merge(foundation::Command& newer) override;

private:
    struct Saved;

    entt::entity m_entity;
    Document* m_document;
    MaterialModel m_newModel;
    MaterialModel m_oldModel;
    std::unique_ptr<Saved> m_saved;
};

} // namespace quorin::dawn
