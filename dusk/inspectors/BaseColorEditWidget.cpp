#include "dusk/inspectors/BaseColorEditWidget.h"

#include "dusk/inspectors/ColorDialog.h"
#include "dusk/widgets/ColorPreviewWidget.h"
#include "dusk/widgets/DoubleEditWidget.h"

#include "noon/style/NoonStyle.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QIcon>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace quorin::dusk {

namespace {

// Every component editor shows two decimals: a change of less than half a step is no change.
constexpr double kComponentStep = 0.01;

} // namespace

BaseColorEditWidget::BaseColorEditWidget(QWidget* parent)
    : QWidget(parent), m_form(new QFormLayout()), m_preview(new ColorPreviewWidget(this)),
      m_editButton(new QPushButton(this)) {
    auto* formContainer = new QWidget(this);
    formContainer->setLayout(m_form);
    m_form->setContentsMargins(0, 0, 0, 0);
    m_form->setSpacing(8);
    m_form->setFormAlignment(Qt::AlignVCenter);

    m_preview->setFixedWidth(2 * swatchExtent(qobject_cast<noon::NoonStyle*>(style())));
    m_preview->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    m_editButton->setIcon(QIcon(QStringLiteral(":/dusk/resources/icons/16/Action/Edit.svg")));
    connect(m_editButton, &QPushButton::clicked, this, &BaseColorEditWidget::openColorDialog);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_preview, 0, 0);
    layout->addWidget(m_editButton, 1, 0);
    layout->addWidget(formContainer, 0, 1, 2, 1);
}

void BaseColorEditWidget::setColor(const QColor& color) {
    m_preview->setColor(color);
    m_components = components(color);
    const std::size_t rows = std::min(m_components.size(), m_editors.size());
    for (std::size_t row = 0; row < rows; ++row) {
        m_editors[row]->setValue(m_components[row]);
    }
}

void BaseColorEditWidget::addComponent(const QString& caption, double initial) {
    auto* editor = new DoubleEditWidget(0.0, 1.0, 2, this);
    editor->setValue(initial);
    if (caption.isEmpty()) {
        m_form->addRow(editor);
    } else {
        m_form->addRow(caption, editor);
    }
    const std::size_t row = m_editors.size();
    m_editors.push_back(editor);
    m_components.push_back(initial);
    connect(editor, &DoubleEditWidget::valueChanged, this,
            [this, row](double value) { onComponentEdited(row, value); });
}

void BaseColorEditWidget::onComponentEdited(std::size_t row, double value) {
    // Half a step, not a whole one: neighbouring steps may lie a hair less than 0.01 apart in
    // floating point (0.29 − 0.28), and a one-step move must not be lost.
    if (std::abs(m_components[row] - value) < kComponentStep / 2) {
        return;
    }
    m_components[row] = value;
    const QColor edited = color(m_components);
    m_preview->setColor(edited);
    emit colorChanged(edited);
}

void BaseColorEditWidget::openColorDialog() {
    // The colour is taken only when the user presses OK, as one edit: the colours tried in the
    // dialog are not announced, so Cancel leaves the editor and its listeners as they were.
    QPointer<ColorDialog> dialog = new ColorDialog(color(m_components), this);
    const int result = dialog->exec();
    if (dialog.isNull()) {
        return;
    }
    const QColor chosen = dialog->currentColor();
    dialog->deleteLater();
    if (result != QDialog::Accepted || !chosen.isValid()) {
        return;
    }
    setColor(chosen);
    emit colorChanged(chosen);
}

} // namespace quorin::dusk
