#pragma once

#include "dusk/inspectors/InspectorSidebarWidget.h"

#include "document/observers/EntityObservers.h"

class QComboBox;
class QLineEdit;
class QStackedWidget;

namespace quorin::dusk {

class HeliodonDateTimeWidget;
class HeliodonManualWidget;

// One environment: its name and where its sun stands, computed from a date and a time or set by
// hand. Both pages always hold the heliodon's values, so that switching the mode shows an
// up-to-date page at once.
class EnvironmentInspectorWidget : public InspectorSidebarWidget::Inspector<dawn::Id>,
                                   public dawn::EnvironmentObserver {
    Q_OBJECT

public:
    explicit EnvironmentInspectorWidget(dawn::Document* document, QWidget* parent = nullptr);
    ~EnvironmentInspectorWidget() override;

    void setSelection(const std::vector<dawn::Id>& ids) override;
    // Selects the mode's item without signals and shows its page.
    void showMode(dawn::HeliodonMode mode);

    [[nodiscard]] QLineEdit* nameEdit() const { return m_name; }
    [[nodiscard]] QStackedWidget* pages() const { return m_pages; }
    [[nodiscard]] HeliodonDateTimeWidget* dateTimePage() const { return m_dateTime; }
    [[nodiscard]] HeliodonManualWidget* manualPage() const { return m_manual; }
    [[nodiscard]] QComboBox* modeCombo() const { return m_mode; }

    // EnvironmentObserver
    void nameChanged(entt::entity entity, const std::string& name) override;
    void modeChanged(entt::entity entity, const dawn::HeliodonMode& mode) override;
    void dateChanged(entt::entity entity, const dawn::Date& date) override;
    void timeChanged(entt::entity entity, const dawn::Time& time) override;
    void sunPositionChanged(entt::entity entity, const dawn::SunPosition& position) override;

private:
    [[nodiscard]] bool isEnvironment() const;
    void onModeChosen(int index);
    // An angle typed on the manual page replaces that angle of the stored sun, the other kept.
    void moveSun(double dawn::SunPosition::*angle, double degrees);

    QLineEdit* m_name;
    QStackedWidget* m_pages;
    HeliodonDateTimeWidget* m_dateTime;
    HeliodonManualWidget* m_manual;
    QComboBox* m_mode;
    dawn::Id m_entity = entt::null;
    dawn::Document* m_document;
};

} // namespace quorin::dusk

Q_DECLARE_METATYPE(quorin::dawn::HeliodonMode)
