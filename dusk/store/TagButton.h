#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>

namespace quorin::dusk {

// One tag of the media store as a pill-shaped button: its text, optionally a close cross, and
// background, text and border colours that glide to the colours of the new state when the chip
// is hovered, pressed, released, enabled or disabled.
class TagButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kMaximumWidth = 150;

    TagButton(const QString& text, bool closable, QWidget* parent = nullptr);
    ~TagButton() override;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool isHovered() const { return m_hovered; }

    // The colours the chip moves towards in its present state, and the colours it shows now.
    [[nodiscard]] QColor targetBackground() const;
    [[nodiscard]] QColor targetText() const;
    [[nodiscard]] QColor targetBorder() const;
    [[nodiscard]] QColor currentBackground() const { return m_background.currentValue().value<QColor>(); }

signals:
    void hoveredChanged();
    void enabledChanged();

protected:
    bool event(QEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void startTransition();
    void followTheme();
    [[nodiscard]] int iconWidth() const;

    QVariantAnimation m_background;
    QVariantAnimation m_text;
    QVariantAnimation m_border;
    bool m_hovered = false;
};

} // namespace quorin::dusk
