#include "dusk/inspectors/ColorDialog.h"

#include "dusk/core/Translate.h"
#include "dusk/inspectors/TypedValueBox.h"
#include "dusk/widgets/ColorPreviewWidget.h"
#include "dusk/widgets/WidgetHelpers.h"

#include "noon/style/NoonStyle.h"
#include "noon/widgets/Label.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorin::dusk {

namespace {

using Component = ColorDialog::Component;

struct ComponentRow {
    Component component;
    const char* key;
    const char* english;
    int maximum;
};

// The rows in their order on the dialog, with the ranges of the 8-bit colour the dialog edits.
constexpr ComponentRow kRows[] = {
    {Component::Hue, "TXT_Hue", "Hue", 359},       {Component::Saturation, "TXT_Sat", "Sat", 255},
    {Component::Value, "TXT_Val", "Val", 255},     {Component::Red, "TXT_Red", "Red", 255},
    {Component::Green, "TXT_Green", "Green", 255}, {Component::Blue, "TXT_Blue", "Blue", 255},
};

std::size_t indexOf(Component component) {
    return std::size_t(component);
}

bool isHsv(Component component) {
    return component == Component::Hue || component == Component::Saturation || component == Component::Value;
}

} // namespace

ColorDialog::ColorDialog(const QColor& initial, QWidget* parent)
    : QDialog(parent), m_preview(new ColorPreviewWidget(this)) {
    setWindowTitle(translate("Material", "TXT_SelectColor", "Select Color"));

    const int extent = swatchExtent(qobject_cast<noon::NoonStyle*>(style()));
    m_preview->setFixedWidth(2 * extent);
    m_preview->setMinimumHeight(2 * extent);
    m_preview->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    auto* hsvForm = new QFormLayout();
    auto* rgbForm = new QFormLayout();
    for (const ComponentRow& row : kRows) {
        auto* box = new noon::SpinBox(this);
        box->setRange(0, row.maximum);
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const Component component = row.component;
        m_boxes[indexOf(component)] = box;
        m_typed[indexOf(component)] = std::make_unique<TypedValueBox>(box, this, [this, component](double) {
            if (isHsv(component)) {
                takeHsv();
            } else {
                takeRgb();
            }
        });
        (isHsv(component) ? hsvForm : rgbForm)->addRow(translate("Material", row.key, row.english), box);
    }

    // Made after the boxes, so that Tab goes through the boxes first.
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // A click on a button leaves the focus in the box being typed in: accept() commits its entry
    // and can then keep the dialog open on it, which a commit by the focus leaving would not allow.
    for (QAbstractButton* button : m_buttons->buttons()) {
        button->setFocusPolicy(Qt::TabFocus);
    }
    connect(m_buttons, &QDialogButtonBox::accepted, this, &ColorDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &ColorDialog::reject);

    auto* fields = new QHBoxLayout();
    fields->setSpacing(16);
    fields->addWidget(m_preview);
    fields->addLayout(hsvForm);
    fields->addLayout(rgbForm);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_buttons);

    setCurrentColor(initial);
    // The dialog opens in its first box, as the user reads it.
    box(Component::Hue)->setFocus(Qt::OtherFocusReason);
}

ColorDialog::~ColorDialog() {
    // Destroying the dialog takes the focus from a box being typed in, which finishes its edit.
    disconnectDescendants(this);
}

noon::SpinBox* ColorDialog::box(Component component) const {
    return m_boxes[indexOf(component)];
}

void ColorDialog::setCurrentColor(const QColor& color) {
    m_color = color.toRgb();
    m_preview->setColor(m_color);
    showHsv(m_color);
    showRgb(m_color);
}

void ColorDialog::accept() {
    noon::SpinBox* typedIn = nullptr;
    for (noon::SpinBox* box : m_boxes) {
        if (box->hasFocus() && box->behaviour().typing()) {
            typedIn = box;
        }
    }
    commitPendingEdit();
    if (typedIn != nullptr &&
        (!typedIn->behaviour().refusal().isEmpty() || !typedIn->behaviour().notice().isEmpty())) {
        // As a Return in the box would: the user reads why before the colour is taken.
        typedIn->setFocus(Qt::OtherFocusReason);
        typedIn->selectAll();
        return;
    }
    QDialog::accept();
}

int ColorDialog::boxValue(Component component) const {
    return box(component)->value();
}

void ColorDialog::showValue(Component component, int value) {
    m_typed[indexOf(component)]->show(value);
}

void ColorDialog::takeHsv() {
    m_color =
        QColor::fromHsv(boxValue(Component::Hue), boxValue(Component::Saturation), boxValue(Component::Value))
            .toRgb();
    m_preview->setColor(m_color);
    showRgb(m_color);
}

void ColorDialog::takeRgb() {
    m_color =
        QColor::fromRgb(boxValue(Component::Red), boxValue(Component::Green), boxValue(Component::Blue));
    m_preview->setColor(m_color);
    showHsv(m_color);
}

void ColorDialog::showHsv(const QColor& color) {
    // A grey has no hue (the platform reports -1): the hue box keeps the hue the user left there.
    const int hue = color.hsvHue();
    if (hue >= 0) {
        showValue(Component::Hue, hue);
    }
    showValue(Component::Saturation, color.hsvSaturation());
    showValue(Component::Value, color.value());
}

void ColorDialog::showRgb(const QColor& color) {
    showValue(Component::Red, color.red());
    showValue(Component::Green, color.green());
    showValue(Component::Blue, color.blue());
}

} // namespace quorin::dusk
