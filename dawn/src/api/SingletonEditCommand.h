#pragma once

#include "foundation/command/Command.h"

#include <utility>

namespace quorin::dawn {

class Document;

// One undoable change of a document-wide value, one the document keeps on its single
// project-settings entity: the command names no entity, its setter finds the entity through the
// document. Redo writes the new value, undo the value read before the edit. Two edits through
// the same setter pushed within the stack's merge window become one, which keeps the older
// command's old value.
template <typename T, typename Setter> class SingletonEditCommand final : public foundation::Command {
public:
    SingletonEditCommand(Document& document, T newValue, T oldValue, Setter setter)
        : m_document(&document), m_newValue(std::move(newValue)), m_oldValue(std::move(oldValue)),
          m_setter(setter) {}

    bool redo() override { return m_setter(*m_document, m_newValue); }
    void undo() override { static_cast<void>(m_setter(*m_document, m_oldValue)); }

    bool merge(foundation::Command& newer) override {
        auto& other = static_cast<SingletonEditCommand&>(newer);
        if (other.m_document != m_document || other.m_setter != m_setter) {
            return false;
        }
        m_newValue = std::move(other.m_newValue);
        return true;
    }

    [[nodiscard]] const T& newValue() const { return m_newValue; }
    [[nodiscard]] const T& oldValue() const { return m_oldValue; }

private:
    Document* m_document;
    T m_newValue;
    T m_oldValue;
    Setter m_setter;
};

} // namespace quorin::dawn
