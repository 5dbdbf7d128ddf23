#pragma once

#include <QPixmap>
#include <QWidget>

namespace quorin::dusk {

// An asset's or a texture's thumbnail in a rounded frame. When its owner makes it clickable, an
// update icon shows over the picture while the pointer hovers it and a click emits clicked().
class ThumbnailWidget : public QWidget {
    Q_OBJECT

public:
    explicit ThumbnailWidget(QWidget* parent = nullptr);

    void setPixmap(const QPixmap& pixmap);
    [[nodiscard]] const QPixmap& pixmap() const { return m_thumbnail; }
    void setClickable(bool clickable);
    [[nodiscard]] bool isClickable() const { return m_clickable; }
    [[nodiscard]] bool isHovered() const { return m_hovered; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPixmap m_thumbnail;
    QPixmap m_updateIcon;
    bool m_hovered = false;
    bool m_clickable = false;
};

} // namespace quorin::dusk
