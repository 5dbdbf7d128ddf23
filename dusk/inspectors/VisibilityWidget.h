#pragma once

#include "document/EntityEnums.h"

#include <QWidget>

class QCheckBox;

namespace quorin::noon {
class Switch;
}

namespace quorin::dusk {

// Edits one public-visibility value of a material part: the public switch and, when offered, the
// "Only presets" and "Hide texture" boxes. Only a user's change emits valueChanged.
class VisibilityWidget : public QWidget {
    Q_OBJECT

public:
    // `offered` tells which boxes exist (OnlyPresets, HideTexture); the switch always does.
    VisibilityWidget(QWidget* parent, dawn::MaterialVisibility offered, bool separator);

    [[nodiscard]] dawn::MaterialVisibility value() const;
    void setValue(dawn::MaterialVisibility value);

    [[nodiscard]] noon::Switch* publicSwitch() const { return m_switch; }
    [[nodiscard]] QCheckBox* onlyPresetsBox() const { return m_onlyPresets; }
    [[nodiscard]] QCheckBox* hideTextureBox() const { return m_hideTexture; }

signals:
    void valueChanged(quorin::dawn::MaterialVisibility value);

private:
    void onSwitchToggled(bool checked);

    noon::Switch* m_switch;
    QCheckBox* m_onlyPresets = nullptr;
    QCheckBox* m_hideTexture = nullptr;
};

// Whether `flags` holds `flag`.
[[nodiscard]] constexpr bool hasVisibility(dawn::MaterialVisibility flags, dawn::MaterialVisibility flag) {
    return (flags & flag) == flag && flag != dawn::MaterialVisibility::Public;
}

} // namespace quorin::dusk
