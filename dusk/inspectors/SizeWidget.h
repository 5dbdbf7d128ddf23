#pragma once

#include <QWidget>

class QPushButton;

namespace quorin::dusk {

// Width, height (and depth) in metres with an aspect-ratio lock. The lock scales the other axes
// by the ratio of an edited axis to the last accepted size (the reference), which every edit and
// every setValue renews. The subclasses add the signal and connect their spin boxes' axes.
template <class SpinBoxWidget, class Vector> class SizeWidget : public QWidget {
public:
    explicit SizeWidget(QWidget* parent = nullptr);

    [[nodiscard]] Vector value() const;
    // Shows the size and makes it the reference of the next locked edit; emits nothing.
    void setValue(const Vector& value);

    [[nodiscard]] bool isLocked() const;
    [[nodiscard]] Vector referenceSize() const { return m_reference; }
    [[nodiscard]] SpinBoxWidget* spinBoxes() const { return m_spinBoxes; }
    [[nodiscard]] QPushButton* lockButton() const { return m_lockButton; }

protected:
    // Applies a finished edit of one axis and answers the size to announce: locked, the other
    // axes follow the ratio to the reference; the size shown becomes the reference.
    Vector acceptEdit(int axis, float value);

private:
    void showLockState(bool locked);

    SpinBoxWidget* m_spinBoxes;
    Vector m_reference{};
    QPushButton* m_lockButton;
};

} // namespace quorin::dusk
