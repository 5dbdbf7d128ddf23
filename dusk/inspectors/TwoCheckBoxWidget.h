#pragma once

#include "dusk/inspectors/AxisCheckBoxGroup.h"
#include "dusk/inspectors/ValueTypes.h"

#include <QWidget>

class QCheckBox;

namespace quorin::dusk {

// Captioned check boxes ("U", "V") for two flags such as the mirroring of a texture per axis. Toggling any of
// them emits every flag at once.
class TwoCheckBoxWidget : public QWidget {
    Q_OBJECT

public:
    explicit TwoCheckBoxWidget(QWidget* parent = nullptr);

    [[nodiscard]] glm::bvec2 value() const;
    void setValue(const glm::bvec2& value);

    [[nodiscard]] QCheckBox* checkBox(int axis) const { return m_checkBoxes.checkBox(axis); }

signals:
    void valueChanged(const glm::bvec2& value);

private:
    AxisCheckBoxGroup m_checkBoxes;
};

} // namespace quorin::dusk
