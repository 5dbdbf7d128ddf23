/*
 * Declares a Qt widget base that holds the items, the selection and pointer state and the
 * animations of an item row, plus a concrete segmented switch that supplies the theme colours.
 * Mouse, keyboard, focus and resize events enter through the overridden handlers and work on
 * shared indices into a single item vector. Appearance is delegated to virtual hooks. The colour
 * hooks come in pairs, one overload taking a QPalette and one taking a Theme, and theme() tells
 * which kind of style is active.
 */
#pragma once

#include "noon/theme/ThemeTypes.h"

#include <QFont>
#include <QIcon>
#include <QVariant>
#include <QVariantAnimation>
#include <QVector>
#include <QWidget>

class QPainter;

namespace quorin::noon {

// Theme and FocusFrameOption are used here only by pointer or reference, so forward declarations
// are enough. A source file that reads their members must include the full definitions.
class Theme;
struct FocusFrameOption;

// A horizontal row of selectable items (text, icon, badge text and a data value). Once the list
// has items one is current; a rounded indicator slides to the current item, every item fades its
// colours with hover, press, selection and enabled state, and a rounded focus ring marks the item
// that the keyboard is on. Sizes, colours and painting steps are virtual hooks; the colours read
// from the theme are left to subclasses.
class AbstractItemListWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QVariant currentData READ currentData WRITE setCurrentData NOTIFY currentDataChanged)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY itemCountChanged)
    Q_PROPERTY(QSize iconSize READ iconSize WRITE setIconSize NOTIFY iconSizeChanged)
    Q_PROPERTY(bool itemsShouldExpand READ itemsShouldExpand WRITE setItemsShouldExpand NOTIFY itemsShouldExpandChanged)

public:
    struct Item {
        bool enabled{true};
        QString text;
        QIcon icon;
        QString badge;
        QVariant data;
        QRect rect;
        QSize sizeHint;
        // Copying an Item copies these four pointers, not the animations, so a copy drives the
        // same objects as the original. They are null in a default-constructed Item.
        QVariantAnimation* backgroundAnimation{nullptr};
        QVariantAnimation* foregroundAnimation{nullptr};
        QVariantAnimation* badgeBackgroundAnimation{nullptr};
        QVariantAnimation* badgeForegroundAnimation{nullptr};
    };

    explicit AbstractItemListWidget(QWidget* parent = nullptr);
    ~AbstractItemListWidget() override;

    int addItem(const QString& text, const QIcon& icon = {}, const QString& badge = {}, const QVariant& data = {});

    [[nodiscard]] int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    [[nodiscard]] QVariant currentData() const;
    void setCurrentData(const QVariant& data);
    [[nodiscard]] int itemCount() const { return static_cast<int>(m_items.size()); }
    [[nodiscard]] const QSize& iconSize() const { return m_iconSize; }
    void setIconSize(const QSize& size);
    [[nodiscard]] bool itemsShouldExpand() const { return m_itemsShouldExpand; }
    void setItemsShouldExpand(bool expand);

    [[nodiscard]] QSize sizeHint() const override;

    // Read access for painters, the style and tests.
    [[nodiscard]] const Item& item(int index) const { return m_items.at(index); }
    [[nodiscard]] int focusIndex() const { return m_focusIndex; }
    [[nodiscard]] int hoveredIndex() const { return m_hoveredIndex; }
    [[nodiscard]] int pressedIndex() const { return m_pressedIndex; }
    [[nodiscard]] const QRect& backgroundRect() const { return m_backgroundRect; }
    // Returns the live member rather than a copy, so a caller that stops it or changes its values
    // alters the indicator on screen.
    [[nodiscard]] QVariantAnimation& indicatorAnimation() { return m_indicatorAnimation; }
    // The item under a point in widget coordinates, or -1.
    [[nodiscard]] int itemAt(const QPoint& pos) const;
    // Where the indicator is drawn now.
    [[nodiscard]] QRect indicatorRect() const;

    // The focus ring's rectangle and radii for the style's focus-frame drawing.
    virtual void initFocusFrameOption(FocusFrameOption& option) const;

public slots:
    void moveToNextItem();
    void moveToPreviousItem();

signals:
    void itemCountChanged();
    void currentIndexChanged();
    void currentDataChanged();
    void iconSizeChanged();
    void itemsShouldExpandChanged();

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    // The QEvent* parameter is the Qt 5 signature. Qt 6 passes a QEnterEvent*, so this override
    // has to change in a port.
    void enterEvent(QEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

    // The hooks from here on shape the look. None of them may be called from this class's
    // constructor or destructor: virtual dispatch would not reach the subclass there, and the pure
    // Theme overloads have no subclass body to run.
    [[nodiscard]] virtual QMargins itemPadding() const;
    [[nodiscard]] virtual int minimumItemHeight() const;
    [[nodiscard]] virtual int contentSpacing() const;
    [[nodiscard]] virtual double itemRadius() const;
    [[nodiscard]] virtual QColor itemForegroundColor(MouseState state, bool selected, const QPalette& palette) const;
    [[nodiscard]] virtual QColor itemForegroundColor(MouseState state, bool selected, const Theme& theme) const = 0;
    // Unlike the foreground and badge hooks, the background hooks get no selected flag, so an
    // override can't tell the current item apart here; the indicator marks it instead.
    [[nodiscard]] virtual QColor itemBackgroundColor(MouseState state, const QPalette& palette) const;
    [[nodiscard]] virtual QColor itemBackgroundColor(MouseState state, const Theme& theme) const = 0;
    [[nodiscard]] virtual QMargins padding() const;
    [[nodiscard]] virtual int itemSpacing() const;
    [[nodiscard]] virtual double backgroundRadius() const;
    [[nodiscard]] virtual QColor backgroundColor(const QPalette& palette) const;
    [[nodiscard]] virtual QColor backgroundColor(const Theme& theme) const = 0;
    [[nodiscard]] virtual QMargins badgePadding() const;
    [[nodiscard]] virtual QColor badgeBackgroundColor(MouseState state, bool selected, const QPalette& palette) const;
    [[nodiscard]] virtual QColor badgeBackgroundColor(MouseState state, bool selected, const Theme& theme) const = 0;
    [[nodiscard]] virtual QColor badgeForegroundColor(MouseState state, bool selected, const QPalette& palette) const;
    [[nodiscard]] virtual QColor badgeForegroundColor(MouseState state, bool selected, const Theme& theme) const = 0;
    [[nodiscard]] virtual QColor indicatorColor(const QPalette& palette) const;
    // This is the one Theme colour overload that is not pure, so a subclass can leave it out and
    // keep the base colour, as SegmentedControl does.
    [[nodiscard]] virtual QColor indicatorColor(const Theme& theme) const;
    virtual void paintBackground(QPainter& painter);
    virtual void paintItemBackground(QPainter& painter, const Item& item);
    virtual void paintItem(QPainter& painter, const Item& item);
    virtual void paintIndicator(QPainter& painter);
    [[nodiscard]] virtual bool paintsHoverUnderIndicator() const;
    [[nodiscard]] virtual QFont itemFont() const;

    // The theme when the style is the toolkit's, else null.
    [[nodiscard]] const Theme* theme() const;

private:
    // Holds one colour for each of the four animations in Item, so a state's colours can be worked
    // out together.
    struct ItemColors {
        QColor background;
        QColor foreground;
        QColor badgeBackground;
        QColor badgeForeground;
    };

    [[nodiscard]] int validIndex(int index) const;
    [[nodiscard]] ItemColors itemColors(int index, MouseState state) const;
    [[nodiscard]] MouseState itemState(int index) const;
    [[nodiscard]] QRect currentItemRect() const;
    [[nodiscard]] int badgeHeight() const;
    [[nodiscard]] int badgeWidth(const Item& item) const;
    // Being const and returning nothing, it can leave its results only in m_items, the one mutable
    // member.
    void computeItemSizes() const;
    void layOutItems();
    void select(int index);
    void retargetColors();
    void moveIndicator(bool immediate);
    void updateFocusFrame();
    void setPressedIndex(int index);
    void setHoveredIndex(int index);
    [[nodiscard]] QColor backgroundColorNow() const;

    QRect m_backgroundRect;
    bool m_itemsShouldExpand{false};
    // These four are plain positions in m_items, with -1 for none. They are separate so that the
    // keyboard can stand on one item while another is current and a third is hovered. Code that
    // inserts or removes items ahead of them must shift them too.
    int m_currentIndex{-1};
    int m_focusIndex{-1};
    int m_hoveredIndex{-1};
    int m_pressedIndex{-1};
    QSize m_iconSize;
    // Mutable so that const methods can update cached measurements inside the items. Dropping it
    // would stop computeItemSizes() from storing anything.
    mutable QVector<Item> m_items;
    QVariantAnimation m_indicatorAnimation;
    QFont m_badgeFont;
    bool m_shown{false};
};

// The segmented switch built on the item list: theme colours and a slightly larger focus ring.
class SegmentedControl : public AbstractItemListWidget {
public:
    // The class has no Q_OBJECT, so its meta-object is the base's; the macro is needed before
    // signals, slots or properties are added here.
    explicit SegmentedControl(QWidget* parent = nullptr);
    ~SegmentedControl() override;

    void initFocusFrameOption(FocusFrameOption& option) const override;

protected:
    using AbstractItemListWidget::backgroundColor;
    using AbstractItemListWidget::badgeBackgroundColor;
    using AbstractItemListWidget::badgeForegroundColor;
    using AbstractItemListWidget::itemBackgroundColor;
    using AbstractItemListWidget::itemForegroundColor;
    // Overriding one overload hides the others of that name from the base, so the
    // using-declarations above keep the QPalette versions callable through this class. A newly
    // overridden colour hook, such as indicatorColor, would need its own.
    [[nodiscard]] QColor itemForegroundColor(MouseState state, bool selected, const Theme& theme) const override;
    [[nodiscard]] QColor itemBackgroundColor(MouseState state, const Theme& theme) const override;
    [[nodiscard]] QColor backgroundColor(const Theme& theme) const override;
    [[nodiscard]] QColor badgeBackgroundColor(MouseState state, bool selected, const Theme& theme) const override;
    [[nodiscard]] QColor badgeForegroundColor(MouseState state, bool selected, const Theme& theme) const override;
};

} // namespace quorin::noon
