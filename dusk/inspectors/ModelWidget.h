#pragma once

#include "dusk/core/ItemRoles.h"

#include "document/EntityEnums.h"
#include "document/observers/EntityObservers.h"

#include <QWidget>

class QComboBox;

namespace quorin::dusk {

class VisibilityWidget;

// Shows and changes the model of a material and, in admin mode, the public visibility of its
// model section. Announces every model the document reports for the material, so that the
// inspector shows the matching editor after an edit, an undo or a script alike.
class ModelWidget : public QWidget, public dawn::MaterialObserver {
    Q_OBJECT

public:
    ModelWidget(QWidget* parent, dawn::Document* document, bool admin);
    ~ModelWidget() override;

    void setMaterial(entt::entity entity);
    [[nodiscard]] QComboBox* comboBox() const { return m_comboBox; }
    [[nodiscard]] VisibilityWidget* visibilityWidget() const { return m_visibilityWidget; }

    // dawn::MaterialObserver
    void modelChanged(entt::entity entity, dawn::MaterialModel model) override;
    void visibilityChanged(entt::entity entity, int field, dawn::MaterialVisibility visibility) override;

signals:
    void modelChanged(quorin::dawn::MaterialModel model);

private:
    bool selectModel(dawn::MaterialModel model);
    [[nodiscard]] bool isMaterial() const;

    QComboBox* m_comboBox;
    VisibilityWidget* m_visibilityWidget;
    dawn::Document* m_document;
    entt::entity m_material = entt::null;
};

} // namespace quorin::dusk

Q_DECLARE_METATYPE(quorin::dawn::MaterialModel)
