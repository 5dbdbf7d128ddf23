#pragma once

#include <QWidget>

#include <utility>

class QPainter;

namespace quorin::noon {

class Theme;

enum class StatusBadge : int { Success = 0, Info = 1, Warning = 2, Error = 3 };
enum class StatusBadgeSize : int { Small = 0, Medium = 1 };

// A small square showing one status glyph in the theme's status colour.
class StatusBadgeWidget : public QWidget {
    Q_OBJECT

public:
    explicit StatusBadgeWidget(QWidget* parent = nullptr);
    ~StatusBadgeWidget() override;

    [[nodiscard]] StatusBadge badge() const { return m_badge; }
    [[nodiscard]] StatusBadgeSize badgeSize() const { return m_badgeSize; }
    [[nodiscard]] QSize sizeHint() const override;

public slots:
    void setBadge(quorin::noon::StatusBadge badge);
    void setBadgeSize(quorin::noon::StatusBadgeSize size);

signals:
    void badgeChanged();
    void badgeSizeChanged();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    StatusBadgeSize m_badgeSize{StatusBadgeSize::Medium};
    StatusBadge m_badge{StatusBadge::Info};
};

// The badge's glyph in its status colour, centred in `rect`.
void drawStatusBadge(QPainter* painter, const QRect& rect, StatusBadge badge, StatusBadgeSize size,
                     const Theme& theme);
// The badge square (first) and the glyph square (second) of a size.
[[nodiscard]] std::pair<QSize, QSize> statusBadgeSizes(StatusBadgeSize size, const Theme& theme);
// The glyph itself in the square `rect`, outlines drawn with the pen width in pixels.
void drawStatusBadgeGlyph(QPainter* painter, const QRect& rect, StatusBadge badge, StatusBadgeSize size,
                          const QColor& colour, double penWidth);

} // namespace quorin::noon
