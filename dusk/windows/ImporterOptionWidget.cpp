/*
 * Implements the rows of the import settings form, each pairing an editor with its own copy of an
 * option and an inclusion flag. The constructors fill the editor and connect its changes to
 * setValue or setIncluded; loadValue, run afterwards by the creator, settles whether the option
 * starts out included. Stored values may be whole numbers, floats or text, so the numeric editors
 * read them through numberOf.
 */
#include "dusk/windows/ImporterOptionWidget.h"

#include "noon/widgets/Label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>

#include <cmath>
#include <optional>
#include <string>

namespace quorin::dusk {

namespace {

// The option's value as a number, whatever alternative it came in; empty for text that is no number.
std::optional<double> numberOf(const dawn::ImporterOption::Value& value) {
    if (const int* whole = std::get_if<int>(&value)) {
        return *whole;
    }
    if (const float* real = std::get_if<float>(&value)) {
        return static_cast<double>(*real);
    }
    bool isNumber = false;
    const double parsed = QString::fromStdString(std::get<std::string>(value)).trimmed().toDouble(&isNumber);
    return isNumber ? std::optional<double>(parsed) : std::nullopt;
}

} // namespace

// The editor arrives without a parent; adding it to this widget's layout makes the widget its
// owner.
ImporterOptionWidget::ImporterOptionWidget(const dawn::ImporterOption& option, const QString& label,
                                           bool included, QWidget* editor, QWidget* parent, bool withLabel)
    : QWidget(parent), m_option(option), m_label(label), m_included(included),
      m_layout(new QGridLayout(this)), m_editor(editor) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    if (withLabel) {
        m_layout->addWidget(new QLabel(label, this), 0, 0);
        m_layout->addWidget(editor, 0, 1);
    } else {
        m_layout->addWidget(editor);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Kept out of the constructor, where a virtual call would not reach the derived class's version.
void ImporterOptionWidget::loadValue() {
    m_included = true;
}

CheckBoxOptionWidget::CheckBoxOptionWidget(const dawn::ImporterOption& option, const QString& label,
                                           bool included, QWidget* parent)
    : ImporterOptionWidget(option, label, included, new QCheckBox, parent) {
    checkBox()->setCheckState(included ? Qt::Checked : Qt::Unchecked);
    connect(checkBox(), &QCheckBox::stateChanged, this,
            [this](int state) { setIncluded(state == Qt::Checked); });
}

QCheckBox* CheckBoxOptionWidget::checkBox() const {
    return static_cast<QCheckBox*>(editor());
}

ComboBoxOptionWidget::ComboBoxOptionWidget(const dawn::ImporterOption& option, const QString& label,
                                           bool included, const std::vector<std::pair<int, QString>>& items,
                                           QWidget* parent)
    : ImporterOptionWidget(option, label, included, new QComboBox, parent) {
    // Filled before the connection is made: the first item added becomes current by itself, and
    // hearing of that would include an option nobody has picked.
    for (const auto& [value, text] : items) {
        comboBox()->addItem(text, value);
    }
    // A pick by the user is part of the result, also when the option came without a value.
    connect(comboBox(), qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        setValue(comboBox()->itemData(index).toInt());
        setIncluded(true);
    });
}

void ComboBoxOptionWidget::loadValue() {
    if (!option().value) {
        return;
    }
    const std::optional<double> number = numberOf(*option().value);
    // Rounds to the nearest number before looking for the item: a stored 1.6 finds the item
    // numbered 2, and 7 finds none among 0 to 2.
    const int index = number ? comboBox()->findData(static_cast<int>(std::lround(*number))) : -1;
    if (index < 0) {
        return; // a value no item carries: the option stays as given, out of the result
    }
    // The value is stored by hand below because setting the index already current, such as 0,
    // emits nothing; the blocker keeps other changes from storing it twice.
    const QSignalBlocker blocker(comboBox());
    comboBox()->setCurrentIndex(index);
    setValue(comboBox()->itemData(index).toInt());
    setIncluded(true);
}

QComboBox* ComboBoxOptionWidget::comboBox() const {
    return static_cast<QComboBox*>(editor());
}

SpinBoxOptionWidget::SpinBoxOptionWidget(const dawn::ImporterOption& option, const QString& label,
                                         bool included, double defaultValue, double minimum, double maximum,
                                         QWidget* parent)
    : ImporterOptionWidget(option, label, included, new noon::DoubleSpinBox, parent) {
    QDoubleSpinBox* box = spinBox();
    box->setRange(minimum, maximum);
    connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            [this](double value) { setValue(static_cast<float>(value)); });
    // Missing values and unreadable text fall back to the default. The box then clamps: with
    // bounds 0.01 and 10000, a stored 20000 becomes 10000 in the option as well.
    const std::optional<double> stored = option.value ? numberOf(*option.value) : std::nullopt;
    box->setValue(stored.value_or(defaultValue));
    // A value equal to the clamped minimum announces no change: store it all the same.
    setValue(static_cast<float>(box->value()));
    box->setSingleStep(0.1);
}

// The constructor has already stored the box's value, so an option that came without one is
// included too, with the default.
void SpinBoxOptionWidget::loadValue() {
    if (!option().value) {
        return;
    }
    setIncluded(true);
}

QDoubleSpinBox* SpinBoxOptionWidget::spinBox() const {
    return static_cast<QDoubleSpinBox*>(editor());
}

// Starts excluded; the inherited loadValue is what includes it.
HiddenOptionWidget::HiddenOptionWidget(const dawn::ImporterOption& option, QWidget* parent)
    : ImporterOptionWidget(option, QString(), false, new QWidget, parent, false) {}

} // namespace quorin::dusk
