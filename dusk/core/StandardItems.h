#pragma once

#include <QIcon>
#include <QString>

class QStandardItem;

// The item functions that the browsers' QStandardItemModels share.
namespace quorin::dusk {

// A new item with the icon and the text: selectable and enabled, and user-checkable (in the
// given state) when `checkable`.
[[nodiscard]] QStandardItem* makeItem(const QString& text, const QIcon& icon, bool checkable = false,
                                      bool checked = false);
// The "New asset" row that lists pin after their entities.
[[nodiscard]] QStandardItem* makeNewAssetItem();
// Takes the item out of its parent (also a parent outside any model) without deleting it and
// appends it as the last row of `newParent`.
void moveItem(QStandardItem* item, QStandardItem* newParent);
// Removes every row below the item, deepest rows first.
void removeChildRows(QStandardItem* item);
// Removes the item, moving its children, in order, to the end of its parent (also a parent
// outside any model); an item without a parent is deleted.
void dissolveItem(QStandardItem* item);

} // namespace quorin::dusk
