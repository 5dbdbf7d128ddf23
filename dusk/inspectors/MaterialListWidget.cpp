/*
 * Shows one table row per material slot and sends editing and painting through a delegate that the
 * table creates for itself. setMaterials builds the rows and their material cells, after which
 * setSlotNames can fill the name column. Moving the mouse over a material cell opens a persistent
 * picker there; a choice is stored in the cell and then emitted as materialChanged, while an
 * edited name is emitted as slotNameChanged without touching the cell. Each material cell carries
 * its material, slot and mesh in item roles, and the delegate and the UV menu read them back from
 * there.
 */
#include "dusk/inspectors/MaterialListWidget.h"

#include "dusk/core/AssetHelper.h"
#include "dusk/core/Translate.h"
#include "dusk/widgets/ArchetypePopoverWidget.h"

#include "noon/paint/PixmapHelpers.h"
#include "noon/style/NoonStyle.h"
#include "noon/style/StyleState.h"
#include "noon/theme/Theme.h"

#include "api/Archetype.h"
#include "api/Mesh.h"
#include "document/Document.h"
#include "io/Thumbnail.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace quorin::dusk {

using dawn::Archetype;

namespace {

// The delegate picks the editor type by column and later casts the editor back by column without a
// check, so createEditor, setEditorData and setModelData must agree on these two.
constexpr int kNameColumn = 0;
constexpr int kMaterialColumn = 1;

// The chevron of the material cells, rendered once for the whole program.
const QPixmap& chevron() {
    // A function-local static is built on the first call, not at program start, because a QPixmap
    // needs a running QGuiApplication.
    static const QPixmap pixmap =
        QIcon(":/dusk/resources/icons/16/Display/expand-compact.svg").pixmap(16, 16);
    return pixmap;
}

// The result refers into the theme and must not outlive it. States without a case of their own
// take the resting colour.
const QColor& flatBackground(const noon::Theme& theme, noon::MouseState state, bool primary) {
    switch (state) {
    case noon::MouseState::Hovered:
        return primary ? theme.primaryColorHovered : theme.adaptativeColor4;
    case noon::MouseState::Pressed:
        return primary ? theme.primaryColorPressed : theme.adaptativeColor5;
    case noon::MouseState::Disabled:
        return primary ? theme.primaryColorDisabled : theme.adaptativeColor1;
    default:
        return primary ? theme.primaryColor : theme.adaptativeColor3;
    }
}

// Without primary, hovering and pressing keep the resting text colour and only the disabled state
// changes it.
const QColor& foreground(const noon::Theme& theme, noon::MouseState state, bool primary) {
    switch (state) {
    case noon::MouseState::Hovered:
        return primary ? theme.primaryColorForegroundHovered : theme.neutralColor;
    case noon::MouseState::Pressed:
        return primary ? theme.primaryColorForegroundPressed : theme.neutralColor;
    case noon::MouseState::Disabled:
        return primary ? theme.primaryColorForegroundDisabled : theme.neutralColorDisabled;
    default:
        return primary ? theme.primaryColorForeground : theme.neutralColor;
    }
}

} // namespace

MaterialListWidget::MaterialListWidget(dawn::Document* document, AssetManagerModel* model, QWidget* parent)
    : QTableWidget(parent), m_document(document) {
    setSelectionMode(QAbstractItemView::NoSelection);
    // setItemDelegate takes no ownership; the delegate is deleted with the list because it
    // receives the list as its parent.
    setItemDelegate(new MaterialListDelegate(document, model, this));
    // The material column, being last, takes the remaining width, while the name column starts at
    // the default section size of 138.
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(40);
    horizontalHeader()->setDefaultSectionSize(138);
    setGridStyle(Qt::NoPen);
    // Without tracking, move events would arrive only while a button is held, and hovering would
    // open no picker.
    setMouseTracking(true);
    setAutoFillBackground(false);
    setMinimumHeight(400);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &MaterialListWidget::showUvMenu);
}

// A rebuild drops the name cells too, so setSlotNames has to follow it. If each row already holds
// the id given for it, the call returns early and an open picker stays open.
void MaterialListWidget::setMaterials(const std::vector<dawn::Id>& materials, dawn::Id mesh) {
    if (rowCount() == int(materials.size())) {
        bool same = true;
        for (int row = 0; row < rowCount() && same; ++row) {
            const QTableWidgetItem* cell = item(row, kMaterialColumn);
            same = cell != nullptr && identifierOf<dawn::Id>(cell->data(ArchetypeIdRole)) == materials[row];
        }
        if (same) {
            return;
        }
    }
    const QSignalBlocker blocker(this);
    // clear() deletes the items, so both pointers are reset first; otherwise the next mouse move
    // would close an editor on a deleted item.
    m_openEditorItem = nullptr;
    m_hoveredItem = nullptr;
    clear();
    setRowCount(int(materials.size()));
    setColumnCount(2);
    for (int slot = 0; slot < int(materials.size()); ++slot) {
        // The delegate paints the material's name over this cell; the "Slot 0" text appears when
        // paint falls back to the base delegate.
        auto* cell = new QTableWidgetItem(translate("MaterialList", "TXT_Slot%1", "Slot %1").arg(slot));
        cell->setData(ArchetypeIdRole, QVariant::fromValue(materials[slot]));
        cell->setData(SlotRole, slot);
        cell->setData(MeshRole, QVariant::fromValue(mesh));
        setItem(slot, kMaterialColumn, cell);
    }
}

// Needs the rows that setMaterials made. A list of another length, such as three names for two
// rows, changes nothing, which also keeps names[slot] in range.
void MaterialListWidget::setSlotNames(const std::vector<std::string>& names) {
    const QSignalBlocker blocker(this);
    if (int(names.size()) != rowCount()) {
        return;
    }
    for (int slot = 0; slot < rowCount(); ++slot) {
        const QString name = QString::fromStdString(names[slot]);
        auto* cell = new QTableWidgetItem(name);
        cell->setData(SlotRole, slot);
        cell->setToolTip(name);
        setItem(slot, kNameColumn, cell);
    }
}

void MaterialListWidget::mouseMoveEvent(QMouseEvent* event) {
    QTableWidget::mouseMoveEvent(event);
    QTableWidgetItem* hovered = itemAt(event->pos());
    // Items are compared, not rows, so moving from the name cell to the material cell of one row
    // announces that row again. Outside the items the announced row is -1.
    if (hovered != m_hoveredItem) {
        m_hoveredItem = hovered;
        emit materialHovered(hovered != nullptr ? hovered->row() : -1);
    }
    // Also covers the case where nothing is hovered and no picker is open, as both are then null.
    if (hovered == m_openEditorItem) {
        return;
    }
    // A name cell neither opens a picker nor closes the one that is open.
    if (hovered != nullptr && hovered->column() != kMaterialColumn) {
        return;
    }
    if (hovered != nullptr) {
        openPersistentEditor(hovered);
    }
    // Reached with a new material cell or with none. In the second case the old picker closes and
    // nothing replaces it, so at most one picker opened here stays open.
    if (m_openEditorItem != nullptr) {
        closePersistentEditor(m_openEditorItem);
    }
    setCurrentItem(hovered);
    m_openEditorItem = hovered;
}

void MaterialListWidget::leaveEvent(QEvent* event) {
    QTableWidget::leaveEvent(event);
    emit materialHovered(-1);
}

QMenu* MaterialListWidget::createUvMenu(const QPoint& position) {
    const QTableWidgetItem* under = itemAt(position);
    if (under == nullptr) {
        return nullptr;
    }
    const int row = under->row();
    // The mesh is stored in the material cell only, so a click on the name cell looks it up
    // through the row.
    const QTableWidgetItem* materialCell = item(row, kMaterialColumn);
    if (materialCell == nullptr) {
        return nullptr;
    }
    const std::optional<dawn::Id> mesh = identifierOf<dawn::Id>(materialCell->data(MeshRole));
    if (!mesh || !m_document->isOfType(Archetype::Type::Mesh, *mesh)) {
        return nullptr;
    }
    // The actions capture the mesh id and the part by value, not the cell, since the cell may be
    // deleted by a rebuild while the menu is open. The row number serves as the mesh part.
    const dawn::Id meshId = *mesh;
    const auto part = static_cast<std::uint32_t>(row);
    auto* menu = new QMenu(this);
    menu->addAction(translate("ContextualMenu", "TXT_GenerateOrthogonalUv", "Generate orthogonal UV"), this,
                    [this, meshId, part] { dawn::Mesh(meshId, m_document).generateOrthogonalUv(part); });
    menu->addAction(translate("ContextualMenu", "TXT_GenerateSphericalUv", "Generate spherical UV"), this,
                    [this, meshId, part] { dawn::Mesh(meshId, m_document).generateSphericalUv(part); });
    QAction* restore =
        menu->addAction(translate("ContextualMenu", "TXT_RestoreUv", "Restore UV"), this,
                        [this, meshId, part] { dawn::Mesh(meshId, m_document).clearUv(part); });
    restore->setEnabled(dawn::Mesh(meshId, m_document).hasGeneratedUv(part));
    return menu;
}

void MaterialListWidget::showUvMenu(const QPoint& position) {
    QMenu* menu = createUvMenu(position);
    if (menu == nullptr) {
        return;
    }
    // The position is in viewport coordinates, so the viewport has to map it. exec returns once
    // the menu has closed, which is why it can be released right after.
    menu->exec(viewport()->mapToGlobal(position));
    menu->deleteLater();
}

MaterialListDelegate::MaterialListDelegate(dawn::Document* document, AssetManagerModel* model,
                                           MaterialListWidget* list)
    : QStyledItemDelegate(list), m_document(document), m_model(model), m_list(list) {}

QWidget* MaterialListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                            const QModelIndex& index) const {
    if (index.column() == kNameColumn) {
        return new QLineEdit(parent);
    }
    if (index.column() != kMaterialColumn) {
        return nullptr;
    }
    auto* picker = new ArchetypePopoverWidget(
        m_document, m_model, static_cast<std::uint64_t>(Archetype::Type::Material), 2, parent);
    // The connection outlives this call, and a plain index would not follow changes of the model.
    // The persistent one becomes invalid when its row goes away, which the handler checks first.
    const QPersistentModelIndex persistent(index);
    connect(picker, &ArchetypePopoverWidget::selectionChanged, m_list, [this, persistent](dawn::Id id) {
        if (!persistent.isValid() || id == entt::null) {
            return;
        }
        // Picking the material that the cell already holds is no change and emits nothing.
        if (identifierOf<dawn::Id>(persistent.data(ArchetypeIdRole)) == id) {
            return;
        }
        const int slot = persistent.data(MaterialListWidget::SlotRole).toInt();
        // The cell is updated before the signal, so if the owner answers with setMaterials and the
        // new list, the rows already match and the picker is not torn down.
        m_list->model()->setData(persistent, QVariant::fromValue(id), ArchetypeIdRole);
        emit m_list->materialChanged(slot, id);
    });
    return picker;
}

void MaterialListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (index.column() == kNameColumn) {
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
    } else if (index.column() == kMaterialColumn) {
        auto* picker = static_cast<ArchetypePopoverWidget*>(editor);
        // Without the blocker, loading the current id could come back through selectionChanged as
        // if the user had picked it.
        const QSignalBlocker blocker(picker);
        static_cast<void>(
            picker->setCurrentId(identifierOf<dawn::Id>(index.data(ArchetypeIdRole)).value_or(entt::null)));
    }
}

// The picker stores its choice itself, so only names are handled here. The model is left alone:
// the cell keeps its old text until setSlotNames brings the new one.
void MaterialListDelegate::setModelData(QWidget* editor, QAbstractItemModel*,
                                        const QModelIndex& index) const {
    if (index.column() != kNameColumn) {
        return;
    }
    const QString text = static_cast<QLineEdit*>(editor)->text();
    if (text != index.data(Qt::EditRole).toString()) {
        emit m_list->slotNameChanged(index.data(MaterialListWidget::SlotRole).toInt(), text);
    }
}

void MaterialListDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const {
    const QRect& r = option.rect;
    if (index.column() == kNameColumn) {
        // In a cell rect 137 wide the edit starts at 2 and is 125 wide, which leaves 10 pixels
        // free on the right.
        editor->setGeometry(r.x() + 2, r.y() + 6, r.width() - 12, 28);
    } else if (index.column() == kMaterialColumn) {
        editor->setGeometry(r.x(), r.y() + 6, r.width(), r.height() - 12);
    }
}

void MaterialListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const noon::Theme* theme = noon::themeOf(m_list);
    // paintMaterial dereferences the theme without a check, so this return must stay ahead of it.
    if (theme == nullptr) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QTableWidgetItem* cell = m_list->item(index.row(), index.column());
    // An open editor draws the content itself; the cell beneath gets only its background.
    const bool editorOpen = cell != nullptr && m_list->isPersistentEditorOpen(cell);
    const noon::MouseState state = noon::getMouseState(option.state);
    painter->save();

    // One pixel more to the right and below covers the gap that the table keeps for its undrawn
    // grid lines.
    QRect background = option.rect.adjusted(0, 0, 1, 1);
    if (index.row() == index.model()->rowCount() - 1) {
        // The last row's background runs on to the lower edge of the viewport, so that the space
        // under the rows has the same colour.
        background.setBottom(m_list->viewport()->height());
    }
    painter->fillRect(background, theme->backgroundColorMain2);

    if (!editorOpen && index.column() == kNameColumn) {
        const QRect& r = option.rect;
        if (state == noon::MouseState::Hovered) {
            painter->fillRect(QRect(r.x(), r.y() + 6, r.width() - 8, r.height() - 12),
                              theme->adaptativeColor2);
        }
        const QFontMetrics metrics(painter->font());
        const QRect box(r.x(), r.y() + (r.height() - metrics.height()) / 2, r.width() - 8, metrics.height());
        painter->setPen(theme->neutralAlternativeColor);
        painter->drawText(
            box, Qt::AlignLeft | Qt::AlignVCenter,
            metrics.elidedText(index.data(Qt::EditRole).toString(), Qt::ElideRight, box.width()));
    } else if (!editorOpen && index.column() == kMaterialColumn) {
        paintMaterial(painter, option, index);
    }
    painter->restore();
}

void MaterialListDelegate::paintMaterial(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    const noon::Theme& theme = *noon::themeOf(m_list);
    const noon::MouseState state = noon::getMouseState(option.state);
    const bool primary = (option.state & QStyle::State_On) != 0;
    const bool enabled = (option.state & QStyle::State_Enabled) != 0;
    const QColor grey(127, 127, 127, 255);
    const QRect& r = option.rect;
    const QRect box(r.x(), r.y() + 6, r.width(), r.height() - 12);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(box), theme.borderRadius, theme.borderRadius);
    painter->fillPath(path, flatBackground(theme, state, primary));
    // The shared chevron stays uncoloured and is coloured at each painting, so it follows a change
    // of theme.
    QPixmap arrow = QPixmap::fromImage(noon::getColorizedImage(chevron(), theme.neutralColor));
    if (!enabled) {
        arrow = noon::getTintedPixmap(arrow, grey);
    }
    painter->drawPixmap(r.width() - 24 + box.x(), box.y() + (box.height() - 16) / 2 + 1, arrow);
    // Ends antialiasing before the thumbnail and the text are drawn. The pen set further down is
    // undone by the restore in paint.
    painter->restore();

    const std::optional<dawn::Id> material = identifierOf<dawn::Id>(index.data(ArchetypeIdRole));
    // An empty slot, or an id that is no material in the document, keeps the box and chevron but
    // shows no thumbnail or name.
    if (!material || !m_document->isOfType(Archetype::Type::Material, *material)) {
        return;
    }
    const dawn::Archetype archetype(*material, m_document);
    const QFontMetrics metrics(painter->font());
    if (archetype.thumbnail().isValid()) {
        QPixmap thumbnail = AssetHelper::framedThumbnailPixmap(archetype.thumbnail(), 1.0);
        if (!enabled) {
            thumbnail = noon::getTintedPixmap(thumbnail, grey);
        }
        painter->drawPixmap(QRect(r.x() + 8, r.y() + (r.height() - metrics.height()) / 2, 16, 16),
                            thumbnail.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    // The name starts after the thumbnail (8 + 16 + 8 = 32) and stops 2 pixels before the chevron:
    // in a cell 200 wide it spans 32 to 174, and the chevron starts at 176.
    const QRect nameBox(r.x() + 32, r.y() + 1 + (r.height() - metrics.height()) / 2, r.width() - 58,
                        metrics.height());
    painter->setPen(foreground(theme, state, primary));
    painter->drawText(
        nameBox, Qt::AlignLeft | Qt::AlignVCenter,
        metrics.elidedText(QString::fromStdString(archetype.name()), Qt::ElideRight, nameBox.width()));
}

} // namespace quorin::dusk
