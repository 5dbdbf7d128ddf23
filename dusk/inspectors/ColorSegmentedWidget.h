#pragma once

#include "dusk/core/ItemRoles.h"
#include "dusk/inspectors/ValueTypes.h"
#include "dusk/widgets/SegmentedWidget.h"

#include "document/EntityEnums.h"

namespace quorin::dawn {
class Document;
}

namespace quorin::dusk {

class BaseColorEditWidget;
class HsvEditWidget;
class RgbEditWidget;

// A colour of a material channel or a light, edited on an "RGB" and an "HSV" page that always
// show the same colour.
class ColorSegmentedWidget : public SegmentedWidget {
    Q_OBJECT

public:
    // The document is for the subclasses that offer a texture page; this editor does not use it.
    ColorSegmentedWidget(QWidget* parent, dawn::Document* document);

    // Red, green and blue in 0..1; (2, 2, 2) until the first setValue or edit.
    [[nodiscard]] glm::vec3 value() const { return m_color; }
    // Shows the colour on both pages; emits nothing.
    void setValue(const glm::vec3& color);
    // The flags that restrict a material's editors; a plain colour has nothing to restrict.
    virtual void setVisibility(dawn::MaterialVisibility visibility);

    [[nodiscard]] RgbEditWidget* rgbEditor() const { return m_rgbEditor; }
    [[nodiscard]] HsvEditWidget* hsvEditor() const { return m_hsvEditor; }

signals:
    void valueChanged(const glm::vec3& color);
    void textureChanged(quorin::dawn::Id texture);

private:
    void onEdited(const QColor& color, BaseColorEditWidget* other);

    glm::vec3 m_color{2.0f, 2.0f, 2.0f};
    RgbEditWidget* m_rgbEditor;
    HsvEditWidget* m_hsvEditor;
};

} // namespace quorin::dusk
