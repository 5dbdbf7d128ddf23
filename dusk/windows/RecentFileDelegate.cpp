/*
 * Connects the recent-project model to its tiles in two ways. Cells without an editor are painted
 * straight from the model's roles, while createEditor() supplies a live widget that
 * setEditorData() fills from the same roles. A pin change in that widget travels back through
 * commitData, on which the view calls setModelData(). The item size and margin held in Impl feed
 * both the cell size and the tiles, so set them before the view asks for sizes or editors.
 */
#include "dusk/windows/RecentFileDelegate.h"

#include "dusk/core/RecentFileModel.h"
#include "dusk/windows/RecentFileEditor.h"
#include "dusk/windows/RecentFileTile.h"

#include <QPainter>

namespace quorin::dusk {

namespace {

// A role that holds no pixmap gives a null one, which the tile painter replaces with its
// placeholder.
QPixmap pictureOf(const QModelIndex& index) {
    const QVariant value = index.data(RecentFileModel::Picture);
    return value.canConvert<QPixmap>() ? value.value<QPixmap>() : QPixmap();
}

} // namespace

struct RecentFileDelegate::Impl {
    int margin = 0;
    QSize itemSize{177, 100};
};

RecentFileDelegate::RecentFileDelegate(QObject* parent)
    : QStyledItemDelegate(parent), m_impl(std::make_unique<Impl>()) {}

RecentFileDelegate::~RecentFileDelegate() = default;

void RecentFileDelegate::setItemSize(const QSize& size) {
    m_impl->itemSize = size;
}

QSize RecentFileDelegate::itemSize() const {
    return m_impl->itemSize;
}

void RecentFileDelegate::setMargin(int margin) {
    m_impl->margin = margin;
}

int RecentFileDelegate::margin() const {
    return m_impl->margin;
}

// With an item of 177 x 100, margin 0, spacing 6 and a line height of 16, the cell is 177 wide and
// 100 + 0 + 2 * (6 + 16) = 144 high. Without a view or style the result is an invalid size.
QSize RecentFileDelegate::gridSize(const QWidget* view) const {
    if (view == nullptr || view->style() == nullptr) {
        return {};
    }
    const int spacing = view->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    const int line = view->fontMetrics().height();
    return {m_impl->itemSize.width() + m_impl->margin,
            m_impl->itemSize.height() + m_impl->margin + 2 * (spacing + line)};
}

QSize RecentFileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& /*index*/) const {
    return gridSize(option.widget);
}

void RecentFileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    RecentFileTileOptions tile;
    tile.style = option.widget != nullptr ? option.widget->style() : nullptr;
    tile.pinned = index.data(RecentFileModel::Pinned).toBool();
    // A painted tile has no button, so an unpinned one can use the full width for its text.
    tile.reservePinSpace = false;
    tile.state = option.state;
    tile.rect = option.rect;
    tile.palette = option.palette;
    tile.font = option.font;
    tile.fontMetrics = option.fontMetrics;
    tile.itemSize = m_impl->itemSize;
    tile.title = index.data(RecentFileModel::Title).toString();
    tile.lastEditDate = index.data(RecentFileModel::LastEditDate).toDateTime();
    tile.picture = pictureOf(index);
    paintRecentFileTile(painter, tile);
}

QWidget* RecentFileDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    if (!index.isValid()) {
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    auto* editor = new RecentFileEditor(parent);
    editor->setItemSize(m_impl->itemSize);
    // createEditor() is const, but the connections below emit this delegate's non-const signals.
    auto* self = const_cast<RecentFileDelegate*>(this);
    connect(editor, &RecentFileEditor::pinnedChanged, self,
            [self, editor] { emit self->commitData(editor); });
    // A persistent index follows its row when the model inserts or removes others while the editor
    // is open; a plain QModelIndex could point to the wrong project by the time of the click.
    const QPersistentModelIndex persistent(index);
    connect(editor, &RecentFileEditor::clicked, self, [self, persistent] { emit self->clicked(persistent); });
    return editor;
}

void RecentFileDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* tile = qobject_cast<RecentFileEditor*>(editor);
    if (!index.isValid() || tile == nullptr) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    // setPinned() emits pinnedChanged even for an equal value, so filling an editor also emits
    // commitData.
    tile->setPinned(index.data(RecentFileModel::Pinned).toBool());
    tile->setTitle(index.data(RecentFileModel::Title).toString());
    tile->setPicture(pictureOf(index));
    tile->setLastEditDate(index.data(RecentFileModel::LastEditDate).toDateTime());
}

void RecentFileDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const {
    auto* tile = qobject_cast<RecentFileEditor*>(editor);
    if (!index.isValid() || tile == nullptr) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // The pin is the one value a user can change in the tile, so title, picture and date are not
    // written back.
    model->setData(index, tile->isPinned(), RecentFileModel::Pinned);
}

void RecentFileDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const {
    if (!index.isValid()) {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        return;
    }
    // The editor takes the whole cell, the same rectangle paint() gets, so the tile keeps its
    // place when the editor appears over it.
    editor->setGeometry(option.rect);
}

} // namespace quorin::dusk
