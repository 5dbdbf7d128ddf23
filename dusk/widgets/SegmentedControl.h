#pragma once

#include <QWidget>

#include <vector>

class QAbstractButton;
class QHBoxLayout;

namespace quorin::dusk {

// A row of mutually exclusive push buttons, one per segment; a segment can be hidden or disabled.
// Exactly one segment is checked: clicking the checked one leaves it checked. (Not the toolkit's
// painted item list of the same name.)
class SegmentedControl : public QWidget {
    Q_OBJECT

public:
    explicit SegmentedControl(QWidget* parent = nullptr);

    // Adds a segment and answers its index; the first segment starts checked.
    int addButton(QAbstractButton* button);
    int addButton(const QString& text);

    [[nodiscard]] int count() const { return int(m_segments.size()); }
    [[nodiscard]] QAbstractButton* button(int index) const {
        return m_segments.at(std::size_t(index)).button;
    }
    [[nodiscard]] bool isSegmentVisible(int index) const { return m_segments.at(std::size_t(index)).visible; }
    [[nodiscard]] int visibleCount() const;
    // The index of the checked segment, or -1.
    [[nodiscard]] int currentIndex() const;
    void setSegmentVisible(int index, bool visible);

signals:
    void currentIndexChanged(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Segment {
        QAbstractButton* button;
        bool visible;
    };

    void onClicked(int index, bool checked);
    void showStatesAtOnce();

    QHBoxLayout* m_layout;
    std::vector<Segment> m_segments;
};

} // namespace quorin::dusk
