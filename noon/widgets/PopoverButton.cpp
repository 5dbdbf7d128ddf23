/*
 * Ties a button to a popover that is its child and anchored to it. A click only ever opens the
 * popover; a click while it is open is handled by the popover, which closes itself and keeps the
 * release from the button. Each change of the open state repaints the button, whose paintEvent
 * reads that state to look pressed.
 */
#include "noon/widgets/PopoverButton.h"

#include "noon/widgets/Popover.h"

#include <QPainter>
#include <QStyleOption>

namespace quorin::noon {

PopoverButton::PopoverButton(const QString& text, const QIcon& icon, QWidget* parent)
    : QPushButton(icon, text, parent), m_popover(new Popover(this)) {
    m_popover->setAnchorWidget(this);
    connect(this, &QAbstractButton::clicked, m_popover, &Popover::openPopover);
    connect(m_popover, &Popover::openedChanged, this, [this] {
        update();
        emit popoverOpenedChanged(m_popover->isOpened());
    });
    connect(m_popover, &Popover::contentWidgetChanged, this, &PopoverButton::popoverContentWidgetChanged);
}

PopoverButton::PopoverButton(QWidget* parent) : PopoverButton(QString(), QIcon(), parent) {}

PopoverButton::~PopoverButton() = default;

void PopoverButton::setPopoverOpened(bool opened) { m_popover->setOpened(opened); }

void PopoverButton::paintEvent(QPaintEvent* /*e*/) {
    QPainter painter(this);
    QFont font = this->font();
    font.setBold(false);
    painter.setFont(font);

    QStyleOptionButton button;
    initStyleOption(&button);
    button.features |= QStyleOptionButton::HasMenu;
    button.state.setFlag(QStyle::State_Sunken, isDown() || m_popover->isOpened());
    style()->drawControl(QStyle::CE_PushButtonBevel, &button, &painter, this);

    // The label as a combo box draws it: text, icon and the up-and-down arrows at the right.
    QStyleOptionComboBox combo;
    // Copies only the part both options share, such as the rectangle and state, so the label
    // follows the bevel.
    combo.QStyleOption::operator=(button);
    // Width kept free for the arrows, and the icon if there is one: a button 160 wide elides its
    // text to 124, or to 100 with an icon.
    const int reserved = icon().isNull() ? 36 : 60;
    combo.currentText = painter.fontMetrics().elidedText(text(), Qt::ElideRight, button.rect.width() - reserved);
    combo.currentIcon = icon();
    combo.iconSize = iconSize();
    combo.editable = false;
    combo.frame = false;
    combo.subControls = QStyle::SC_ComboBoxFrame | QStyle::SC_ComboBoxArrow;
    combo.activeSubControls = QStyle::SC_ComboBoxFrame;
    style()->drawControl(QStyle::CE_ComboBoxLabel, &combo, &painter, this);
}

} // namespace quorin::noon
