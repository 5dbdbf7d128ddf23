/*
 * Makes the interface's identifier and kind types known to Qt at run time, and reads a row's
 * entity back through the exact-type check of identifierOf.
 */
#include "dusk/core/ItemRoles.h"

#include <QModelIndex>

namespace quorin::dusk {

void registerItemMetaTypes() {
    // A function-local static runs the registrations once, whichever thread asks first.
    static const bool registered = [] {
        qRegisterMetaType<dawn::Id>("quorin::dawn::Id");
        qRegisterMetaType<foundation::Uid>("quorin::foundation::Uid");
        qRegisterMetaType<dawn::Uri>("quorin::dawn::Uri");
        qRegisterMetaType<dawn::MediaId>("quorin::dawn::MediaId");
        qRegisterMetaType<dawn::Archetype::Type>("quorin::dawn::Archetype::Type");
        qRegisterMetaType<dawn::ArchetypeLevel>("quorin::dawn::ArchetypeLevel");
        qRegisterMetaType<dawn::ImporterDescriptor::Type>("quorin::dawn::ImporterDescriptor::Type");
        qRegisterMetaType<dawn::AssetDescriptor::Type>("quorin::dawn::AssetDescriptor::Type");
        // The vectors need no Q_DECLARE_METATYPE of their own: Qt declares a std::vector by itself
        // once its element type is declared.
        qRegisterMetaType<std::vector<dawn::Id>>();
        qRegisterMetaType<std::vector<foundation::Uid>>();
        qRegisterMetaType<std::vector<dawn::Uri>>();
        qRegisterMetaType<std::vector<dawn::MediaId>>();
        return true;
    }();
    static_cast<void>(registered);
}

std::optional<dawn::Id> entityOf(const QModelIndex& index) {
    // An invalid index yields an invalid QVariant, and a row may hold a Uid under this same role;
    // both come back empty.
    return identifierOf<dawn::Id>(index.data(ArchetypeIdRole));
}

} // namespace quorin::dusk
