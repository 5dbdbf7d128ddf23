#pragma once

// What the style's drawing files share: the text flags, the chevron pen, icon pixmaps in the
// text colour, and the painters of the control elements that live in their own files.
#include "noon/style/NoonStyle.h"
#include "noon/theme/ThemeTypes.h"

#include <QPen>
#include <QPixmap>
#include <QStyle>

class QIcon;
class QStyleOptionToolButton;

namespace quorin::noon {

// Left-aligned, vertically centred, single-line text without mnemonics: labels of buttons, tabs
// and boxes, where "&&" stands for "&" and a lone "&" marks the shortcut letter.
inline constexpr int kLabelFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextHideMnemonic;
// Left-aligned, vertically centred, single-line text drawn as it is: the texts of items and of a
// combo box's current item come from data (file names, entity names, media titles), where "&" is
// a character like any other ("R&D t.slnx").
inline constexpr int kItemTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
// Centred single-line text without mnemonics.
inline constexpr int kCentredFlags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextHideMnemonic;

// The thin pen of chevrons: width 1.01, round caps and joins.
[[nodiscard]] QPen chevronPen(const QColor& color);
// The icon's pixmap for the state, recoloured in the text colour when the widget lets the style
// recolour its icons.
[[nodiscard]] QPixmap styleIconPixmap(const QIcon& icon, const QSize& size, const QWidget* widget, MouseState state,
                                      bool checked, const QColor& textColor);
// A pixmap's size in logical pixels (0 x 0 for a null pixmap or a zero ratio).
[[nodiscard]] QSize logicalSize(const QPixmap& pixmap);

// The colour a tool button's panel is painted in at this moment: the state's colour, or a step
// of the fade towards it.
[[nodiscard]] QColor toolButtonPanelColor(const NoonStyle& style, const QStyleOptionToolButton* option,
                                          const QWidget* widget);

// Menus, menu bars, tool-button labels and headers; false when the element is not theirs.
bool drawMenuOrHeaderControl(const NoonStyle& style, QStyle::ControlElement element, const QStyleOption* option,
                             QPainter* painter, const QWidget* widget);
// Item-view items, the combo-box label, the focus frame, tool bars and shaped frames; false when
// the element is not theirs.
bool drawItemOrFrameControl(const NoonStyle& style, QStyle::ControlElement element, const QStyleOption* option,
                            QPainter* painter, const QWidget* widget);

} // namespace quorin::noon
