#pragma once

#include "dusk/browsers/BrowserServices.h"

#include <QStyledItemDelegate>

#include <cstdint>
#include <optional>

namespace quorin::noon {
class Theme;
enum class MouseState : int;
} // namespace quorin::noon

namespace quorin::dusk {

// Paints the rows of the entity lists and of the scene graph tree: background and highlight, a
// tree chevron, the kind icon or camera preview, the elided name, a lock for lockable kinds and
// an eye for instances hidden in the current visibility configuration; edits names in place.
class ArchetypeItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // `pinnedType` is the kind shown first (0 for none); `type` the list's kind (0 in the tree).
    ArchetypeItemDelegate(BrowserServices services, std::int64_t context, std::uint64_t pinnedType,
                          std::uint64_t type, QObject* parent = nullptr);
    ~ArchetypeItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    // An open editor keeps its text while the model changes.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    // The row's tool tip, wrapped at any character.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    [[nodiscard]] static QRect lockIconRect(const QRect& rect);
    [[nodiscard]] static QRect visibilityIconRect(const QRect& rect);
    [[nodiscard]] static bool isLockableType(std::optional<std::uint64_t> type);
    [[nodiscard]] static bool isInstanceType(std::optional<std::uint64_t> type);
    [[nodiscard]] QRect contentRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // Draws a lock or eye mark: on, in the row's text colour; off, only on an active, selected or
    // hovered row, in a fainter colour that still reads against the row's highlight.
    static void drawStateIcon(QPainter& painter, const QString& path, const QRect& rect, bool on,
                              const noon::Theme& theme, bool active, noon::MouseState mouseState);

    // The first visibility configuration the document's selection holds; null for none.
    [[nodiscard]] static dawn::Id currentVisibilityConfig(dawn::Document& document);
    // The text of the "New asset" row of a list of the kind.
    [[nodiscard]] QString newAssetText() const;

private:
    BrowserServices m_services;
    std::int64_t m_context;
    std::uint64_t m_pinnedType;
    std::uint64_t m_type;
};

} // namespace quorin::dusk
