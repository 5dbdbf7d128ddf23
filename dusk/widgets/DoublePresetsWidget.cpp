/*
 * Pairs a combo of named presets with a numeric editor and keeps the two in step. The editor holds
 * the number; the combo's selection is derived from it by updatePresetSelection() after each
 * change made here. Edits and preset picks end in one valueChanged, while setValue() stays silent
 * because the editor's signals are blocked during the write.
 */
#include "dusk/widgets/DoublePresetsWidget.h"

#include "dusk/core/Translate.h"
#include "dusk/widgets/DoubleEditWidget.h"

#include <QComboBox>
#include <QListView>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace quorin::dusk {

namespace {

// The data of the "Custom" item, which always stands in the first row.
constexpr double kCustom = -1.0;
constexpr int kCustomRow = 0;

} // namespace

DoublePresetsWidget::DoublePresetsWidget(double minimum, double maximum, int decimals, const Presets& presets,
                                         QWidget* parent)
    : QWidget(parent), m_presets(new QComboBox(this)),
      m_editor(new DoubleEditWidget(minimum, maximum, unsigned(decimals), this)),
      m_tolerance(0.5 * std::pow(10.0, -double(decimals))) {
    if (!presets.empty()) {
        m_presets->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_presets->addItem(translate("Ior", "TXT_Custom", "Custom"), kCustom);
        for (const auto& [text, preset] : presets) {
            m_presets->addItem(text, preset);
        }
    }
    m_presets->setVisible(!presets.empty());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_presets);
    layout->addWidget(m_editor);

    {
        const QSignalBlocker blocker(m_editor);
        m_editor->setValue(1.0);
    }
    updatePresetSelection();

    connect(m_editor, &DoubleEditWidget::valueChanged, this, &DoublePresetsWidget::onEditorChanged);
    // activated fires for a user's choice and not for setCurrentIndex(), so moving the selection
    // from code does not come back as a pick.
    connect(m_presets, qOverload<int>(&QComboBox::activated), this, &DoublePresetsWidget::onPresetActivated);
}

double DoublePresetsWidget::value() const {
    return m_editor->value();
}

void DoublePresetsWidget::setValue(double value) {
    {
        const QSignalBlocker blocker(m_editor);
        m_editor->setValue(value);
    }
    updatePresetSelection();
}

void DoublePresetsWidget::setEditorHidden(bool hidden) {
    m_editor->setHidden(hidden);
}

void DoublePresetsWidget::updatePresetSelection() {
    // Without presets the combo has no rows at all, not even the custom one.
    if (m_presets->count() == 0) {
        return;
    }
    const QSignalBlocker blocker(m_presets);
    const double current = m_editor->value();
    int match = -1;
    // The search starts below the custom row, so its -1 is never compared with the value. The
    // first match wins: where two presets share 1.5, the upper row is selected.
    for (int row = kCustomRow + 1; row < m_presets->count() && match < 0; ++row) {
        if (std::abs(m_presets->itemData(row, Qt::UserRole).toDouble() - current) < m_tolerance) {
            match = row;
        }
    }
    if (auto* list = qobject_cast<QListView*>(m_presets->view())) {
        list->setRowHidden(kCustomRow, match >= 0);
    }
    m_presets->setCurrentIndex(match >= 0 ? match : kCustomRow);
}

void DoublePresetsWidget::onEditorChanged(double value) {
    // The combo is brought up to date first, so listeners of valueChanged find it matching the new
    // number.
    updatePresetSelection();
    emit valueChanged(value);
}

void DoublePresetsWidget::onPresetActivated(int row) {
    if (row == kCustomRow) {
        return;
    }
    const double preset = m_presets->itemData(row, Qt::UserRole).toDouble();
    {
        // Unblocked, the editor's own signal would run onEditorChanged() and report the pick a
        // second time.
        const QSignalBlocker blocker(m_editor);
        m_editor->setValue(preset);
    }
    updatePresetSelection();
    // Reports what the editor now holds rather than the preset's stored number.
    emit valueChanged(m_editor->value());
}

} // namespace quorin::dusk
