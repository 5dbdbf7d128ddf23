#pragma once

#include <QWidget>

class QStackedWidget;

namespace quorin::dusk {

class SegmentedControl;

// Pages of one value's presentations (RGB or HSV, a number or a texture) under a segment row that
// chooses among them; the row shows only while two or more segments are visible.
class SegmentedWidget : public QWidget {
    Q_OBJECT

public:
    explicit SegmentedWidget(QWidget* parent = nullptr);

    void addItem(QWidget* page, const QString& title);
    [[nodiscard]] QWidget* widget(int index) const;
    [[nodiscard]] int count() const;
    [[nodiscard]] int currentIndex() const;
    // Switches as a click on that segment would, signals included.
    void setCurrentIndex(int index);
    void setItemEnabled(int index, bool enabled);
    // Hiding the current segment switches to the first visible other one, as a click would.
    void setItemVisible(int index, bool visible);

    [[nodiscard]] SegmentedControl* control() const { return m_control; }

signals:
    void currentItemChanged(int index);

private:
    void onCurrentIndexChanged(int index);
    void updateControlVisibility();

    SegmentedControl* m_control;
    QStackedWidget* m_pages;
};

} // namespace quorin::dusk
