#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace quorin::noon {

struct FocusFrameOption;

// An on/off toggle drawn as a pill-shaped groove with a round handle that slides from the left
// (off) to the right (on), followed by an optional icon and text. The state is the button's
// checked state; a click or the space key toggles it. Handle position and both colours animate.
class Switch : public QAbstractButton {
    Q_OBJECT

public:
    explicit Switch(QWidget* parent = nullptr);
    ~Switch() override;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QRect grooveRect() const;
    [[nodiscard]] QColor grooveColor() const;
    [[nodiscard]] QColor handleColor() const;
    // The focus ring follows the groove's pill shape.
    void initFocusFrameOption(FocusFrameOption& option) const;

    [[nodiscard]] QVariantAnimation& positionAnimation() { return m_positionAnimation; }
    [[nodiscard]] QVariantAnimation& grooveColorAnimation() { return m_grooveColorAnimation; }
    [[nodiscard]] QVariantAnimation& handleColorAnimation() { return m_handleColorAnimation; }
    [[nodiscard]] int handleMargin() const { return m_handleMargin; }

protected:
    void enterEvent(QEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    void checkStateSet() override;

private:
    void updateAnimations();
    [[nodiscard]] QColor textColor() const;

    int m_handleMargin{2};
    bool m_hovered{false};
    QVariantAnimation m_positionAnimation;
    QVariantAnimation m_grooveColorAnimation;
    QVariantAnimation m_handleColorAnimation;
};

} // namespace quorin::noon
