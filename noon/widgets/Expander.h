#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace quorin::noon {

// Shows or hides a content widget by animating its own height between 0 and the content's
// preferred height; the content is hidden when a collapse ends.
class Expander : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool expanded READ isExpanded WRITE setExpanded NOTIFY expandedChanged)

public:
    explicit Expander(QWidget* parent = nullptr);
    ~Expander() override;

    [[nodiscard]] bool isExpanded() const { return m_expanded; }
    [[nodiscard]] QWidget* content() const { return m_content; }
    // Puts the widget in the expander (which takes it as a child); a previous content is released
    // to the caller, unparented.
    void setContent(QWidget* widget);
    // The height animation; tests drive it by its current time.
    [[nodiscard]] QVariantAnimation& heightAnimation() { return m_heightAnimation; }

public slots:
    void setExpanded(bool expanded);

signals:
    void expandedChanged();
    void contentChanged();

private:
    bool m_expanded{false};
    QVariantAnimation m_heightAnimation;
    QPointer<QWidget> m_content;
};

} // namespace quorin::noon
