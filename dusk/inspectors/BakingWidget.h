#pragma once

#include "dusk/core/ItemRoles.h"

#include "document/observers/EntityObservers.h"

#include <QWidget>

#include <array>
#include <memory>

class QAbstractSpinBox;

namespace quorin::dusk {

class TypedValueBox;

// The eight settings of a baking entity's global-illumination bake, one form row each; every edit
// is one undoable step, and the rows follow the entity's notifications (undo, redo, scripts).
class BakingWidget : public QWidget, public dawn::BakingObserver {
public:
    static constexpr int kRowCount = 8;

    BakingWidget(dawn::Document* document, QWidget* parent = nullptr);
    ~BakingWidget() override;

    void setEntity(dawn::Id entity);
    [[nodiscard]] dawn::Id entity() const { return m_entity; }
    // The editor of a row, in the form's order.
    [[nodiscard]] QAbstractSpinBox* editor(int row) const { return m_editors.at(std::size_t(row)); }

    void filteringPositionsSpacingChanged(entt::entity entity, double value) override;
    void cacheSamplesCountChanged(entt::entity entity, std::uint32_t value) override;
    void cacheLightsSamplingRateChanged(entt::entity entity, std::uint32_t value) override;
    void cacheHemiSamplingRateChanged(entt::entity entity, std::uint32_t value) override;
    void cacheInterpSamplesCountChanged(entt::entity entity, std::uint32_t value) override;
    void estimatorSamplingRateChanged(entt::entity entity, std::uint32_t value) override;
    void estimatorInterpSamplesCountChanged(entt::entity entity, std::uint32_t value) override;
    void cacheMergeBorderShrinkChanged(entt::entity entity, double value) override;

private:
    [[nodiscard]] bool isBaking() const;
    // Shows a stored value in a row's editor without emitting.
    void showValue(int row, double value);
    void onEdited(int row, double value);

    std::array<QAbstractSpinBox*, kRowCount> m_editors{};
    // Each row writes only a value the user gave its editor.
    std::array<std::unique_ptr<TypedValueBox>, kRowCount> m_edits;
    dawn::Document* m_document;
    dawn::Id m_entity = entt::null;
};

} // namespace quorin::dusk
