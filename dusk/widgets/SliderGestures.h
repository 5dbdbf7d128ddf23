#pragma once

#include <QObject>

class QSlider;
class QEvent;

namespace quorin::foundation {
class CommandStack;
}

namespace quorin::dusk {

// A slider held from its press to its release is one step of the document's history however slowly
// it is dragged, as a drag in the view is: while a mouse button holds a slider of the program, the
// history holds a gesture open, and every edit the slider makes meanwhile joins one entry. Watches
// the whole application once installed on it; the gesture ends with the release, wherever it lands,
// or with the slider itself when it goes first.
class SliderGestures : public QObject {
public:
    explicit SliderGestures(foundation::CommandStack& history, QObject* parent = nullptr);
    ~SliderGestures() override;
    SliderGestures(const SliderGestures&) = delete;
    SliderGestures& operator=(const SliderGestures&) = delete;

    [[nodiscard]] bool holding() const { return m_held; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hold(QSlider* slider);
    void release();

    foundation::CommandStack& m_history;
    QMetaObject::Connection m_sliderGone;
    bool m_held = false;
};

} // namespace quorin::dusk
