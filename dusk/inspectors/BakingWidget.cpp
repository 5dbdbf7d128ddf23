/*
 * Builds a form from a table of settings and moves values between its rows and one baking entity.
 * setEntity reads each setting through the table into its row. An edit goes from the row's
 * TypedValueBox to onEdited and through the table's write function into the baking, and the
 * baking's notifications bring stored values back to the row. A row number is the shared key: it
 * indexes the table, the editors and the edit trackers, and the notification methods name it as a
 * literal.
 */
#include "dusk/inspectors/BakingWidget.h"

#include "dusk/core/Translate.h"
#include "dusk/inspectors/TypedValueBox.h"
#include "dusk/widgets/WidgetHelpers.h"

#include "api/Baking.h"

#include "noon/widgets/Label.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QSpinBox>

#include <algorithm>
#include <limits>

namespace quorin::dusk {

using dawn::Archetype;
using dawn::Baking;

namespace {

// The integer spin box works in int, so this is its highest possible bound, although the counts
// are passed to the baking as 32-bit unsigned numbers.
constexpr int kIntMax = std::numeric_limits<int>::max();

// One setting: its row text, its editor's range, and how it is read and written.
struct Setting {
    const char* key;
    const char* english;
    // Picks the editor: a DoubleSpinBox when true, an integer SpinBox when false. Both kinds pass
    // their values as double, so one table and one edit handler serve them.
    bool real;
    double minimum;
    double maximum;
    double (*read)(const Baking&);
    // The result tells onEdited whether it has to show the row again itself.
    bool (*write)(Baking&, double);
};

// The order here is the form's order and must match the literals in the notification methods
// below, from 0 for the filtering positions spacing to 7 for the cache merge border shrink. An
// entry moved without its literal would have its notifications shown in another row.
const std::array<Setting, BakingWidget::kRowCount> kSettings = {{
    {"TXT_FilteringPositionsSpacing", "Filtering positions spacing", true, 0.0, 10000.0,
     [](const Baking& b) { return b.filteringPositionsSpacing(); },
     [](Baking& b, double v) {
         return b.setFilteringPositionsSpacing(v);
     }},
    {"TXT_CacheSamplesCount", "Cache samples count", false, 1, kIntMax,
     [](const Baking& b) { return double(b.cacheSamplesCount()); },
     [](Baking& b, double v) {
         return b.setCacheSamplesCount(std::uint32_t(v));
     }},
    {"TXT_CacheLightsSamplingRate", "Cache lights sampling rate", false, 0, kIntMax,
     [](const Baking& b) { return double(b.cacheLightsSamplingRate()); },
     [](Baking& b, double v) {
         return b.setCacheLightsSamplingRate(std::uint32_t(v));
     }},
    {"TXT_CacheHemiSamplingRate", "Cache hemi sampling rate", false, 1, kIntMax,
     [](const Baking& b) { return double(b.cacheHemiSamplingRate()); },
     [](Baking& b, double v) {
         return b.setCacheHemiSamplingRate(std::uint32_t(v));
     }},
    {"TXT_CacheInterpSamplesCount", "Cache interp samples count", false, 1, 65535,
     [](const Baking& b) { return double(b.cacheInterpSamplesCount()); },
     [](Baking& b, double v) {
         return b.setCacheInterpSamplesCount(std::uint32_t(v));
     }},
    {"TXT_EstimatorSamplingRate", "Estimator sampling rate", false, 1, kIntMax,
     [](const Baking& b) { return double(b.estimatorSamplingRate()); },
     [](Baking& b, double v) {
         return b.setEstimatorSamplingRate(std::uint32_t(v));
     }},
    {"TXT_EstimatorInterpSamplesCount", "Estimator interp samples count", false, 0, kIntMax,
     [](const Baking& b) { return double(b.estimatorInterpSamplesCount()); },
     [](Baking& b, double v) {
         return b.setEstimatorInterpSamplesCount(std::uint32_t(v));
     }},
    {"TXT_CacheMergeBorderShrink", "Cache merge border shrink", true, 0.0, 1.0,
     [](const Baking& b) { return b.cacheMergeBorderShrink(); },
     [](Baking& b, double v) {
         return b.setCacheMergeBorderShrink(v);
     }},
}};

} // namespace

BakingWidget::BakingWidget(dawn::Document* document, QWidget* parent)
    : QWidget(parent), BakingObserver(*document), m_document(document) {
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(12);
    for (int row = 0; row < kRowCount; ++row) {
        const Setting& setting = kSettings[std::size_t(row)];
        QAbstractSpinBox* editor = nullptr;
        if (setting.real) {
            auto* box = new noon::DoubleSpinBox(this);
            box->setRange(setting.minimum, setting.maximum);
            editor = box;
        } else {
            auto* box = new noon::SpinBox(this);
            // The casts lose nothing: the integer rows have whole bounds between 0 and kIntMax,
            // which a double holds exactly.
            box->setRange(int(setting.minimum), int(setting.maximum));
            editor = box;
        }
        // The lambda keeps its own copy of row, so each editor reports under its own table index
        // after the loop has ended.
        m_edits[std::size_t(row)] = std::make_unique<TypedValueBox>(
            editor, this, [this, row](double value) { onEdited(row, value); });
        editor->setButtonSymbols(QAbstractSpinBox::NoButtons);
        editor->setAlignment(Qt::AlignCenter);
        editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_editors[std::size_t(row)] = editor;
        form->addRow(translate("Baking", setting.key, setting.english), editor);
    }
    // There is no entity to edit yet; setEntity enables the form once it gets one.
    setEnabled(false);
}

BakingWidget::~BakingWidget() {
    // Destroying the window finishes the edit of a focused box after this widget's part is gone.
    disconnectDescendants(this);
}

// setEntity and onEdited ask this before they build a Baking on m_entity, which may be null or of
// another type.
bool BakingWidget::isBaking() const {
    return m_document->isOfType(Archetype::Type::Baking, m_entity);
}

void BakingWidget::setEntity(dawn::Id entity) {
    // Stored before the check below, because isBaking tests m_entity and not the argument.
    m_entity = entity;
    setEnabled(entity != entt::null);
    if (!isBaking()) {
        return;
    }
    const Baking baking(m_entity, m_document);
    for (int row = 0; row < kRowCount; ++row) {
        showValue(row, kSettings[std::size_t(row)].read(baking));
    }
}

void BakingWidget::showValue(int row, double value) {
    m_edits[std::size_t(row)]->show(value);
}

// A write that succeeds needs no showValue here: the baking's notification reaches the matching
// method below, which shows the value. That is the same path an undo takes.
void BakingWidget::onEdited(int row, double value) {
    if (!isBaking()) {
        return;
    }
    Baking baking(m_entity, m_document);
    // A value the baking refuses or already holds brings no notification: the row shows it again.
    if (!kSettings[std::size_t(row)].write(baking, value)) {
        showValue(row, kSettings[std::size_t(row)].read(baking));
    }
}

// The observer hears of other bakings in the document too, so this method and the ones after it
// compare the entity before touching a row.
void BakingWidget::filteringPositionsSpacingChanged(entt::entity entity, double value) {
    if (entity == m_entity) {
        showValue(0, value);
    }
}

// The count widens to double without loss, since a double holds whole numbers exactly up to 2^53.
void BakingWidget::cacheSamplesCountChanged(entt::entity entity, std::uint32_t value) {
    if (entity == m_entity) {
        showValue(1, value);
    }
}

void BakingWidget::cacheLightsSamplingRateChanged(entt::entity entity, std::uint32_t value) {
    if (entity == m_entity) {
        showValue(2, value);
    }
}

void BakingWidget::cacheHemiSamplingRateChanged(entt::entity entity, std::uint32_t value) {
    if (entity == m_entity) {
        showValue(3, value);
    }
}

void BakingWidget::cacheInterpSamplesCountChanged(entt::entity entity, std::uint32_t value) {
    if (entity == m_entity) {
        showValue(4, value);
    }
}

void BakingWidget::estimatorSamplingRateChanged(entt::entity entity, std::uint32_t value) {
    if (entity == m_entity) {
        showValue(5, value);
    }
}

void BakingWidget::estimatorInterpSamplesCountChanged(entt::entity entity, std::uint32_t value) {
    if (entity == m_entity) {
        showValue(6, value);
    }
}

// The last row, kRowCount - 1; a setting added to the table needs its own method like this one to
// follow undo.
void BakingWidget::cacheMergeBorderShrinkChanged(entt::entity entity, double value) {
    if (entity == m_entity) {
        showValue(7, value);
    }
}

} // namespace quorin::dusk
