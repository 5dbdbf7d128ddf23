#pragma once

#include <QRect>

class QStyleOptionViewItem;
class QWidget;

namespace quorin::noon {

class Theme;

// Where the style draws an item-view item's text within the option's rectangle: after the side
// margin, the check column and the icon, to the margin on the right. An editor of the item's text
// goes there, over the text it replaces.
[[nodiscard]] QRect itemViewItemTextRect(const Theme& theme, const QStyleOptionViewItem& option,
                                         const QWidget* widget);

} // namespace quorin::noon
