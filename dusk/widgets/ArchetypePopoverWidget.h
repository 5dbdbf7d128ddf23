#pragma once

#include "dusk/core/ArchetypeProxyModel.h"
#include "dusk/core/ItemRoles.h"
#include "dusk/core/ModelController.h"

#include "noon/widgets/PopoverButton.h"

#include <QListView>
#include <QStyledItemDelegate>

#include <cstdint>

namespace quorin::dawn {
class Document;
}

namespace quorin::dusk {

class AssetManagerModel;

// The list of the popover: presses on a row's copy and delete squares duplicate or destroy its
// entity; other presses pick the row.
class ArchetypePopoverListView : public QListView {
    Q_OBJECT

public:
    ArchetypePopoverListView(ModelController* controller, QWidget* parent = nullptr);
    ~ArchetypePopoverListView() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    ModelController* m_controller;
};

// Paints a popover row: icon (thumbnail colours kept), elided name, and while hovered the copy
// and delete squares the document allows.
class ArchetypePopoverDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    ArchetypePopoverDelegate(dawn::Document* document, QObject* parent = nullptr);
    ~ArchetypePopoverDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    // The row's tool tip, wrapped at any character.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    [[nodiscard]] static QRect duplicateIconRect(const QRect& rect);
    [[nodiscard]] static QRect deleteIconRect(const QRect& rect);

private:
    dawn::Document* m_document;
};

// The popover's content: a search line over the list; it announces the picked entity.
class ArchetypePopoverContentWidget : public QWidget {
    Q_OBJECT

public:
    ArchetypePopoverContentWidget(ArchetypeProxyModel* proxy, ModelController* controller,
                                  QWidget* parent = nullptr);
    ~ArchetypePopoverContentWidget() override;

    [[nodiscard]] dawn::Id currentId() const { return m_currentId; }
    void setCurrentIdValue(dawn::Id id) { m_currentId = id; }
    [[nodiscard]] ArchetypePopoverListView* listView() const { return m_list; }

    void onCurrentChanged(const QModelIndex& current);

signals:
    void selectionChanged(quorin::dawn::Id id);

private:
    ModelController* m_controller;
    dawn::Id m_currentId = entt::null;
    ArchetypePopoverListView* m_list;
};

// A button showing the picked entity of one kind (name, icon or both) that opens a popover to
// pick, copy or delete one; the user's pick is announced with selectionChanged.
class ArchetypePopoverWidget : public noon::PopoverButton {
    Q_OBJECT

public:
    // `displayMode`: 0 the name, 1 the icon, 2 both.
    ArchetypePopoverWidget(dawn::Document* document, AssetManagerModel* source, std::uint64_t type,
                           int displayMode, QWidget* parent = nullptr);
    ~ArchetypePopoverWidget() override;

    // Shows the entity as the picked one, announcing nothing: showing a value is not a pick. An
    // entity the list does not show (another kind, hidden by level or search) shows no pick;
    // false then.
    bool setCurrentId(dawn::Id id);
    [[nodiscard]] QIcon currentIcon() const;
    [[nodiscard]] ArchetypePopoverContentWidget* content() const { return m_content; }
    [[nodiscard]] ArchetypeProxyModel* proxy() { return &m_proxy; }

signals:
    void selectionChanged(quorin::dawn::Id id);

private:
    void onPicked(dawn::Id id);
    void refreshIcon();

    ArchetypeProxyModel m_proxy;
    ModelController m_modelController;
    ArchetypePopoverContentWidget* m_content;
    int m_displayMode;
    bool m_silent = false;
};

} // namespace quorin::dusk
