#include "dusk/core/EntityNames.h"

#include <QStandardItem>
#include <QString>

namespace quorin::dusk {

bool isAcceptableName(const QString& text) {
    return !text.trimmed().isEmpty();
}

bool canRename(const dawn::Archetype& entity) {
    return entity.isAlive() && !entity.isLocked();
}

bool renameEntity(dawn::Archetype entity, const QString& text) {
    if (!isAcceptableName(text) || !canRename(entity)) {
        return false;
    }
    return entity.setName(text.toStdString());
}

void renameFromRow(QStandardItem& row, dawn::Archetype entity) {
    const QString name = QString::fromStdString(entity.name());
    if (row.text() == name || renameEntity(entity, row.text())) {
        return;
    }
    row.setText(name);
}

} // namespace quorin::dusk
