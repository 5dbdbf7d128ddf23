#pragma once

#include <QWidget>

namespace quorin::dusk {

// A titled section of an inspector page: a bold title above the content, with a separator line
// below that divides it from the next section.
class SectionWidget : public QWidget {
public:
    SectionWidget(const QString& title, QWidget* content, QWidget* parent = nullptr);

    [[nodiscard]] QWidget* content() const { return m_content; }

private:
    QWidget* m_content;
};

} // namespace quorin::dusk
