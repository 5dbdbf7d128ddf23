/*
 * Keeps a row of tag buttons inside a sideways scrolling area, next to a list that pairs each
 * button with its tag. Adding a tag appends to both the layout and the list, and removing one
 * looks it up by uuid and takes it out of both, so the two have to stay in step. The count, the
 * access by index and the height hint are read from the list, and the widget shows or hides itself
 * as the list fills or empties. A click leaves as a signal carrying the tag.
 */
#include "dusk/store/TagsWidget.h"

#include "dusk/core/MediaController.h"
#include "dusk/core/StoreTexts.h"
#include "dusk/store/TagButton.h"

#include "noon/widgets/Label.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace quorin::dusk {

struct TagsWidget::Private {
    struct Chip {
        dawn::TagInfo tag;
        TagButton* button = nullptr;
    };

    QHBoxLayout* row = nullptr;
    std::int32_t language = 1;
    std::vector<Chip> chips;
    // Height of one chip plus the horizontal scroll bar, measured once in the constructor.
    int rowHeight = 0;
    CustomScrollArea* scrollArea = nullptr;
};

TagsWidget::TagsWidget(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>()) {
    qRegisterMetaType<dawn::TagInfo>("quorin::dawn::TagInfo");
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    d->scrollArea = new CustomScrollArea(this);
    d->scrollArea->setBackgroundRole(QPalette::NoRole);
    d->scrollArea->setAutoFillBackground(false);
    d->scrollArea->setFrameShape(QFrame::NoFrame);
    d->scrollArea->setWidgetResizable(true);
    d->scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->scrollArea->viewport()->setBackgroundRole(QPalette::NoRole);
    d->scrollArea->viewport()->setAutoFillBackground(false);
    d->scrollArea->viewport()->setAttribute(Qt::WA_TranslucentBackground);

    auto* content = new QWidget(d->scrollArea);
    content->setBackgroundRole(QPalette::Light);
    content->setAutoFillBackground(false);
    content->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    d->row = new QHBoxLayout(content);
    d->row->setContentsMargins(0, 0, 0, 0);
    // Pins the content to the size its chips ask for, so a long row overflows and scrolls instead
    // of being squeezed, although the area is set to resize its widget.
    d->row->setSizeConstraint(QLayout::SetFixedSize);
    d->scrollArea->setWidget(content);
    layout->addWidget(d->scrollArea);

    {
        // A chip without text stands in for the real ones, because the height is needed before a
        // tag exists. With a chip of 24 and a bar of 10, the row height becomes 34.
        const TagButton probe(QString(), true);
        QScrollBar* bar = d->scrollArea->horizontalScrollBar();
        const int barHeight = bar->sizeHint().height();
        d->rowHeight = probe.sizeHint().height() + barHeight;
        // A transient scroll bar lies over the viewport: the chips keep above the room it takes.
        if (style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar) != 0) {
            d->row->setContentsMargins(0, 0, 0, barHeight);
        }
    }
    updateGeometry();
    hide();
}

TagsWidget::~TagsWidget() = default;

void TagsWidget::setLanguage(std::int32_t key) { d->language = key; }

// The label is made once, in the language set at that moment. Duplicates are not filtered: a tag
// added twice gets two chips, and removeTag takes the first.
void TagsWidget::addTag(const dawn::TagInfo& tag, bool closable) {
    if (d->chips.empty()) {
        show();
    }
    auto* button = new TagButton(tagLabel(tag, storeLanguageCode(d->language)), closable, d->row->parentWidget());
    connect(button, &QAbstractButton::pressed, this, [this, button] { d->scrollArea->ensureWidgetVisible(button, 50, 50); });
    connect(button, &QAbstractButton::clicked, this, [this, tag] { emit tagClicked(tag); });
    d->chips.push_back({tag, button});
    d->row->addWidget(button, 0, Qt::AlignLeft);
    emit tagCountChanged();
    updateGeometry();
}

void TagsWidget::removeTag(const dawn::MediaId& id) {
    const auto found = std::find_if(d->chips.begin(), d->chips.end(),
                                    [&id](const Private::Chip& chip) { return chip.tag.id.uuid == id.uuid; });
    if (found != d->chips.end()) {
        TagButton* button = found->button;
        // takeAt hands over the layout item, which has to be deleted here; the button itself is
        // not deleted with it.
        delete d->row->takeAt(d->row->indexOf(button));
        d->chips.erase(found);
        button->hide();
        // The removal may be running inside this button's own clicked signal, so its destruction
        // waits for the event loop.
        button->deleteLater();
        updateGeometry();
        emit tagCountChanged();
    }
    // Tested after the signal, so a tag added in response to it keeps the row visible.
    if (d->chips.empty()) {
        updateGeometry();
        hide();
    }
}

void TagsWidget::clear() {
    noon::clearLayout(d->row);
    d->chips.clear();
    updateGeometry();
    hide();
}

int TagsWidget::tagCount() const { return static_cast<int>(d->chips.size()); }

TagButton* TagsWidget::chip(int index) const {
    return index >= 0 && index < tagCount() ? d->chips[static_cast<std::size_t>(index)].button : nullptr;
}

QScrollArea* TagsWidget::scrollArea() const { return d->scrollArea; }

QSize TagsWidget::sizeHint() const {
    QSize hint = QWidget::sizeHint();
    // The owner's contents margins (the store page's gap above the row) come on top of the
    // row, or the scroll bar would lie over the chips by as much.
    const QMargins margins = contentsMargins();
    // With a row height of 34 and a top margin of 8, the hint is 42; the fixed vertical policy
    // makes layouts keep to it.
    hint.setHeight(d->chips.empty() ? 0 : d->rowHeight + margins.top() + margins.bottom());
    return hint;
}

} // namespace quorin::dusk
