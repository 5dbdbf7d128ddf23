/*
 * Stacks a bold title, the given content and a separator line into one block.
 */
#include "dusk/widgets/SectionWidget.h"

#include "dusk/widgets/WidgetHelpers.h"

#include "noon/widgets/Label.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace quorin::dusk {

SectionWidget::SectionWidget(const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent), m_content(content) {
    auto* container = new QWidget(this);
    auto* titleLabel = new QLabel(title, container);
    setFontBold(titleLabel, true);
    auto* containerLayout = new QVBoxLayout(container);
    containerLayout->setSpacing(12);
    containerLayout->setContentsMargins(16, 12, 16, 12);
    containerLayout->addWidget(titleLabel);
    // The layout makes the content a child of the container, so it is destroyed with the section.
    containerLayout->addWidget(content);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(container);
    // Added to the outer layout, which has no margins, so the line is not inset by 16 like the
    // title and content.
    layout->addWidget(noon::createHorizontalSeparator(this));
}

} // namespace quorin::dusk
