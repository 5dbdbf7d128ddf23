#pragma once

#include <QDateTime>
#include <QPixmap>
#include <QWidget>

#include <memory>

class QPushButton;

namespace quorin::dusk {

// The live tile under the pointer in the recent-projects grid: paints like the other tiles and
// adds a pin button; a double-click with the left button opens the project.
class RecentFileEditor : public QWidget {
    Q_OBJECT

public:
    explicit RecentFileEditor(QWidget* parent = nullptr);
    ~RecentFileEditor() override;

    // Always stores, refreshes the button, repaints and announces pinnedChanged.
    void setPinned(bool pinned);
    [[nodiscard]] bool isPinned() const;
    void setTitle(const QString& title);
    void setPicture(const QPixmap& picture);
    void setLastEditDate(const QDateTime& date);
    void setItemSize(const QSize& size);
    [[nodiscard]] QPushButton* pinButton() const;

signals:
    void pinnedChanged();
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dusk
