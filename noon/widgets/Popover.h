#pragma once

#include <QMargins>
#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class QVBoxLayout;

namespace quorin::noon {

class PopoverFrame;

// A floating panel next to an anchor widget: a frameless, translucent popup with a rounded,
// bordered frame and a soft shadow around one content widget. It picks a side of the anchor by a
// preferred position with fallbacks, stays inside the screen, fades in and out, and closes on
// Escape, on a click outside (passing the click on) and when the keyboard focus leaves it.
class Popover : public QWidget {
    Q_OBJECT
    Q_PROPERTY(Position preferredPosition READ preferredPosition WRITE setPreferredPosition NOTIFY preferredPositionChanged)
    Q_PROPERTY(Alignment preferredAlignment READ preferredAlignment WRITE setPreferredAlignment NOTIFY preferredAlignmentChanged)
    Q_PROPERTY(bool isOpened READ isOpened WRITE setOpened NOTIFY openedChanged)
    Q_PROPERTY(QMargins padding READ padding WRITE setPadding NOTIFY paddingChanged)
    Q_PROPERTY(int horizontalSpacing READ horizontalSpacing WRITE setHorizontalSpacing NOTIFY horizontalSpacingChanged)
    Q_PROPERTY(int verticalSpacing READ verticalSpacing WRITE setVerticalSpacing NOTIFY verticalSpacingChanged)
    Q_PROPERTY(QMargins screenPadding READ screenPadding WRITE setScreenPadding NOTIFY screenPaddingChanged)

public:
    enum class Position { Left = 0, Top = 1, Right = 2, Bottom = 3 };
    Q_ENUM(Position)
    enum class Alignment { Begin = 0, Center = 1, End = 2 };
    Q_ENUM(Alignment)

    explicit Popover(QWidget* parent = nullptr);
    ~Popover() override;

    [[nodiscard]] Position preferredPosition() const { return m_preferredPosition; }
    void setPreferredPosition(Position position);
    [[nodiscard]] Alignment preferredAlignment() const { return m_preferredAlignment; }
    void setPreferredAlignment(Alignment alignment);
    [[nodiscard]] QWidget* contentWidget() const { return m_contentWidget; }
    void setContentWidget(QWidget* widget);
    [[nodiscard]] QWidget* anchorWidget() const { return m_anchorWidget; }
    void setAnchorWidget(QWidget* widget);
    [[nodiscard]] bool isOpened() const { return m_opened; }
    void setOpened(bool opened);
    [[nodiscard]] QMargins padding() const;
    void setPadding(const QMargins& margins);
    [[nodiscard]] int horizontalSpacing() const { return m_horizontalSpacing; }
    void setHorizontalSpacing(int spacing);
    [[nodiscard]] int verticalSpacing() const { return m_verticalSpacing; }
    void setVerticalSpacing(int spacing);
    [[nodiscard]] const QMargins& screenPadding() const { return m_screenPadding; }
    void setScreenPadding(const QMargins& margins);
    // The frame that holds the content (for tests and callers that measure it).
    [[nodiscard]] QWidget* frame() const;
    // The fade; tests drive it by its current time.
    [[nodiscard]] QVariantAnimation& opacityAnimation() { return m_opacityAnimation; }

public slots:
    void openPopover();
    void closePopover();

signals:
    void preferredPositionChanged();
    void preferredAlignmentChanged();
    void contentWidgetChanged();
    void openedChanged();
    void paddingChanged();
    void screenPaddingChanged();
    void anchorWidgetChanged();
    void verticalSpacingChanged();
    void horizontalSpacingChanged();
    void aboutToOpen();
    void aboutToClose();
    void opened();
    void closed();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void openSteps();
    void closeSteps();
    void fade();
    void fadeFinished();
    void place();
    void placeIfVisible();
    [[nodiscard]] QRect candidateRect(Position side, const QRect& screen) const;
    void passMouseEventOn(QMouseEvent* e);

    Position m_preferredPosition{Position::Left};
    Alignment m_preferredAlignment{Alignment::Begin};
    // Guarded: the owner may delete the content itself before setting another.
    QPointer<QWidget> m_contentWidget;
    bool m_opened{false};
    PopoverFrame* m_frame{nullptr};
    QVBoxLayout* m_contentLayout{nullptr};
    QPointer<QWidget> m_anchorWidget;
    int m_horizontalSpacing{0};
    int m_verticalSpacing{0};
    QVariantAnimation m_opacityAnimation;
    bool m_pressedOnAnchor{false};
    QMargins m_screenPadding{10, 10, 10, 10};
    QPixmap m_shadowCache;
    QSize m_shadowCacheSize;
};

// The rounded inner frame of a popover; its mask clips the content to the inside of the border.
class PopoverFrame : public QWidget {
public:
    explicit PopoverFrame(QWidget* parent);
    ~PopoverFrame() override;
    [[nodiscard]] QVBoxLayout* contentLayout() const { return m_layout; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void updateShape();

    QVBoxLayout* m_layout{nullptr};
};

} // namespace quorin::noon
