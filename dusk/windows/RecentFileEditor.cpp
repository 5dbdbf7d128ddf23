/*
 * Keeps the state of one interactive tile and paints it with the same function as the static
 * tiles. The setters and the mouse handlers store into Impl and ask for a repaint; paintEvent()
 * then gathers that state into the tile options. The pin button is a real child widget lying over
 * the painted band, so it has to be placed again whenever the tile or its item height changes. The
 * outside world hears of the user's actions through pinnedChanged and clicked.
 */
#include "dusk/windows/RecentFileEditor.h"

#include "dusk/core/Translate.h"
#include "dusk/windows/RecentFileTile.h"

#include "noon/paint/PixmapHelpers.h"
#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace quorin::dusk {

// The button is a child of the editor, which deletes it; Impl just keeps the pointer.
struct RecentFileEditor::Impl {
    explicit Impl(RecentFileEditor& owner) : editor(owner), pinButton(new QPushButton(&owner)) {}

    void buildPinButton() {
        pinButton->setFlat(true);
        pinButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        pinButton->setFocusPolicy(Qt::NoFocus);
        noon::setAutoIconColorEnabled(pinButton, false);
        // The image is square, with the button's icon height as its side, so the icon needs no
        // scaling in the button.
        const int side = pinButton->iconSize().height();
        const QPixmap image = noon::getPixmapFromSvg(pinnedIconPath, QSize(side, side));
        pinnedIcon = QIcon(image);
        // Without a theme, the palette's disabled text colour gives the faded look.
        const noon::Theme* theme = noon::themeOf(&editor);
        const QColor color = theme != nullptr ? theme->neutralAlternativeColor
                                              : editor.palette().color(QPalette::Disabled, QPalette::Text);
        const QPixmap faded = noon::getColorizedPixmap(image, color);
        // The same faded image is set for these three modes, so hovering or selecting does not let
        // Qt derive a differently tinted one.
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Selected}) {
            unpinnedIcon.addPixmap(faded, mode);
        }
        QObject::connect(pinButton, &QPushButton::clicked, &editor, [this] {
            // The state flips before the signal goes out, because a receiver reads the new value
            // through isPinned().
            pinned = !pinned;
            refreshPinButton();
            editor.update();
            emit editor.pinnedChanged();
        });
    }

    void refreshPinButton() {
        pinButton->setIcon(pinned ? pinnedIcon : unpinnedIcon);
        pinButton->setToolTip(pinned ? translate("Common", "TXT_Unpin", "Unpin")
                                     : translate("Common", "TXT_Pin", "Pin"));
    }

    // 16 pixels from the right edge, centred in the band below the picture.
    void placePinButton() {
        // In a 177 x 144 tile with item height 100 and a 24 x 24 button, x is 177 - 16 - 24 = 137
        // and y is 100 + (144 - 100 - 24) / 2 = 110.
        const QSize hint = pinButton->sizeHint();
        const QRect area = editor.rect();
        pinButton->setGeometry(area.left() + area.width() - 16 - hint.width(),
                               area.top() + itemSize.height() +
                                   (area.height() - itemSize.height() - hint.height()) / 2,
                               hint.width(), hint.height());
    }

    RecentFileEditor& editor;
    bool pinned = false;
    QSize itemSize{0, 0};
    QString title;
    QDateTime lastEditDate;
    QPixmap picture;
    QPushButton* pinButton;
    bool hovered = false;
    bool pressed = false;
    QIcon pinnedIcon;
    QIcon unpinnedIcon;
};

RecentFileEditor::RecentFileEditor(QWidget* parent) : QWidget(parent), m_impl(std::make_unique<Impl>(*this)) {
    // The order matters: refreshing picks one of the icons built first, and placing uses the size
    // hint of the finished button.
    m_impl->buildPinButton();
    m_impl->refreshPinButton();
    m_impl->placePinButton();
    setMinimumSize(0, 0);
    setFocusPolicy(Qt::NoFocus);
}

RecentFileEditor::~RecentFileEditor() = default;

void RecentFileEditor::setPinned(bool pinned) {
    m_impl->pinned = pinned;
    m_impl->refreshPinButton();
    update();
    emit pinnedChanged();
}

bool RecentFileEditor::isPinned() const {
    return m_impl->pinned;
}

void RecentFileEditor::setTitle(const QString& title) {
    if (title != m_impl->title) {
        m_impl->title = title;
        update();
    }
}

void RecentFileEditor::setPicture(const QPixmap& picture) {
    // The cache key identifies the shared pixmap data, so copies of one pixmap compare equal
    // without looking at pixels. An equal image loaded separately has another key and causes a
    // repaint.
    if (picture.cacheKey() != m_impl->picture.cacheKey()) {
        m_impl->picture = picture;
        update();
    }
}

void RecentFileEditor::setLastEditDate(const QDateTime& date) {
    if (date != m_impl->lastEditDate) {
        m_impl->lastEditDate = date;
        update();
    }
}

void RecentFileEditor::setItemSize(const QSize& size) {
    if (size != m_impl->itemSize) {
        m_impl->itemSize = size;
        // The button's vertical place depends on the item height, and no resize event comes when
        // that alone changes.
        m_impl->placePinButton();
        update();
    }
}

QPushButton* RecentFileEditor::pinButton() const {
    return m_impl->pinButton;
}

void RecentFileEditor::paintEvent(QPaintEvent* /*event*/) {
    RecentFileTileOptions options;
    options.style = style();
    options.pinned = m_impl->pinned;
    // Both text lines are shortened before the button's place, pinned or not, so toggling the pin
    // does not shift the elision.
    options.reservePinSpace = true;
    // The flags are put together here from the widget and from hovered and pressed, since a plain
    // widget gets no view item option.
    options.state = QStyle::State_None;
    if (isEnabled()) {
        options.state |= QStyle::State_Enabled;
    }
    if (hasFocus()) {
        options.state |= QStyle::State_HasFocus;
    }
    if (m_impl->hovered) {
        options.state |= QStyle::State_MouseOver;
    }
    if (m_impl->pressed) {
        options.state |= QStyle::State_Sunken;
    }
    options.rect = rect();
    options.itemSize = m_impl->itemSize;
    options.title = m_impl->title;
    options.lastEditDate = m_impl->lastEditDate;
    options.picture = m_impl->picture;
    options.palette = palette();
    options.font = font();
    options.fontMetrics = fontMetrics();
    QPainter painter(this);
    paintRecentFileTile(&painter, options);
}

void RecentFileEditor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_impl->placePinButton();
}

void RecentFileEditor::enterEvent(QEvent* /*event*/) {
    m_impl->hovered = true;
    update();
}

void RecentFileEditor::leaveEvent(QEvent* /*event*/) {
    m_impl->hovered = false;
    update();
}

// The base handler is not called, so the event stays accepted: it does not pass on to the parent,
// and the matching release comes back here to clear the flag.
void RecentFileEditor::mousePressEvent(QMouseEvent* /*event*/) {
    m_impl->pressed = true;
    update();
}

void RecentFileEditor::mouseReleaseEvent(QMouseEvent* /*event*/) {
    m_impl->pressed = false;
    update();
}

void RecentFileEditor::mouseDoubleClickEvent(QMouseEvent* event) {
    // Other buttons, or a double-click after the pointer has left, are ignored and go on to the
    // parent widget.
    if (event->button() == Qt::LeftButton && m_impl->hovered) {
        emit clicked();
        return;
    }
    event->ignore();
}

} // namespace quorin::dusk
