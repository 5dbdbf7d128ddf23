/*
 * Lays out one captioned check box per axis and reports user toggles through a single callback,
 * which must read the new states itself.
 */
#include "dusk/inspectors/AxisCheckBoxGroup.h"

#include "dusk/inspectors/AxisCaption.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QStringList>

namespace quorin::dusk {

AxisCheckBoxGroup::AxisCheckBoxGroup(QWidget* owner, const QStringList& captions,
                                     std::function<void()> onToggled) {
    auto* layout = createAxisRow(owner);
    for (const QString& caption : captions) {
        auto* checkBox = new QCheckBox(owner);
        checkBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_checkBoxes.push_back(checkBox);
        addAxisField(layout, createAxisCaption(caption, owner), checkBox);
        // With the owner as context, the connection ends when the owner is destroyed.
        QObject::connect(checkBox, &QCheckBox::toggled, owner, onToggled);
    }
}

bool AxisCheckBoxGroup::isChecked(int axis) const {
    return m_checkBoxes.at(axis)->isChecked();
}

void AxisCheckBoxGroup::setChecked(std::span<const bool> flags) {
    // Stops at the shorter of the two: two flags for three boxes leave the third unchanged.
    for (std::size_t axis = 0; axis < m_checkBoxes.size() && axis < flags.size(); ++axis) {
        // Blocking the signals keeps an update from code from calling onToggled as if the user had
        // clicked.
        const QSignalBlocker blocker(m_checkBoxes[axis]);
        m_checkBoxes[axis]->setChecked(flags[axis]);
    }
}

} // namespace quorin::dusk
