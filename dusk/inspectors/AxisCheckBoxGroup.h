#pragma once

#include <functional>
#include <span>
#include <vector>

class QCheckBox;
class QStringList;
class QWidget;

namespace quorin::dusk {

// The row of captioned check boxes behind the flag editors: it lays them out in its owner and
// reports every user toggle of any of them.
class AxisCheckBoxGroup {
public:
    AxisCheckBoxGroup(QWidget* owner, const QStringList& captions, std::function<void()> onToggled);

    [[nodiscard]] QCheckBox* checkBox(int axis) const { return m_checkBoxes.at(axis); }
    [[nodiscard]] bool isChecked(int axis) const;
    // Shows one flag per check box without reporting a toggle.
    void setChecked(std::span<const bool> flags);

private:
    std::vector<QCheckBox*> m_checkBoxes;
};

} // namespace quorin::dusk
