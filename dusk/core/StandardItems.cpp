/*
 * Builds items for QStandardItem trees and rearranges such trees. Moving and dissolving both find
 * the owner of a row through one helper, so an item at the top of a model is handled like one
 * deeper down. A new item belongs to the caller until a parent takes it.
 */
#include "dusk/core/StandardItems.h"

#include "dusk/core/IconResources.h"
#include "dusk/core/ItemRoles.h"

#include <QStandardItem>
#include <QStandardItemModel>

namespace quorin::dusk {

namespace {

// The item's parent as rows are taken from it: the model's invisible root for a top-level item;
// none for an item under no item and in no model.
QStandardItem* parentOf(QStandardItem* item) {
    // Qt returns null here for a top-level item, hence the second look through the model.
    if (QStandardItem* parent = item->parent()) {
        return parent;
    }
    return item->model() != nullptr ? item->model()->invisibleRootItem() : nullptr;
}

} // namespace

QStandardItem* makeItem(const QString& text, const QIcon& icon, bool checkable, bool checked) {
    auto* item = new QStandardItem(icon, text);
    if (checkable) {
        item->setCheckable(true);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        // setFlags replaces the whole set, so the checkable flag has to be named again; items are
        // neither editable nor draggable.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    } else {
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    return item;
}

QStandardItem* makeNewAssetItem() {
    registerItemMetaTypes();
    initIconResources();
    QStandardItem* item = makeItem(QStringLiteral("New asset"), QIcon(QStringLiteral(":/dusk/resources/icons/16/Action/Plus.svg")));
    item->setData(QVariant::fromValue(NewAssetType), TypeRole);
    return item;
}

void moveItem(QStandardItem* item, QStandardItem* newParent) {
    if (QStandardItem* parent = parentOf(item)) {
        const QList<QStandardItem*> taken = parent->takeRow(item->row());
        static_cast<void>(taken);
    }
    newParent->appendRow(item);
}

void removeChildRows(QStandardItem* item) {
    for (int row = 0; row < item->rowCount(); ++row) {
        if (QStandardItem* child = item->child(row, 0)) {
            removeChildRows(child);
        }
    }
    item->removeRows(0, item->rowCount());
}

void dissolveItem(QStandardItem* item) {
    QStandardItem* parent = parentOf(item);
    if (parent == nullptr) {
        delete item;
        return;
    }
    // Taking row 0 each time keeps the children's order.
    while (item->rowCount() > 0) {
        parent->appendRow(item->takeRow(0));
    }
    // The children went behind the item, so its row number still holds; removeRow deletes it.
    parent->removeRow(item->row());
}

} // namespace quorin::dusk
