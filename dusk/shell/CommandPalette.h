#pragma once

#include "dusk/core/SearchProxyModel.h"

#include "noon/widgets/Popover.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include <memory>

class QListView;

namespace quorin::noon {
class Action;
class LineEdit;
} // namespace quorin::noon

namespace quorin::dusk {

class AppController;
class CommandManager;

// Every command registered with the command manager, row i being action i; rows of disabled
// actions are shown but not enabled.
class CommandListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum DataRoles { Label = Qt::UserRole + 1, Description, Shortcut, EditableByUser, EditedByUser, Action };
    Q_ENUM(DataRoles)

    CommandListModel(CommandManager* manager, QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Only a row's Shortcut takes a value: a key sequence for an action whose shortcut may be edited.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    void refresh(const noon::Action* action);

    CommandManager* m_manager;
};

// The palette's filter: a blank search lists nothing; otherwise every word must occur.
class CommandProxyModel : public SearchProxyModel {
    Q_OBJECT

public:
    using SearchProxyModel::SearchProxyModel;

protected:
    [[nodiscard]] bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};

// The searchable, sorted list of commands the palette shows.
class CommandPaletteController : public QObject {
    Q_OBJECT

public:
    explicit CommandPaletteController(AppController* app, QObject* parent = nullptr);

    [[nodiscard]] CommandProxyModel* proxyModel() const { return m_proxy; }
    [[nodiscard]] QString searchText() const { return m_proxy->searchText(); }
    void setSearchText(const QString& text) { m_proxy->setSearchText(text); }

signals:
    void searchTextChanged();

private:
    CommandListModel* m_model;
    CommandProxyModel* m_proxy;
};

// Paints a command's text, with its description under it when shown, and its shortcut as key
// caps in a column at the right.
class CommandDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit CommandDelegate(QWidget* parent = nullptr);

    [[nodiscard]] bool showDescription() const { return m_showDescription; }
    void setShowDescription(bool show);
    // The width kept at the right for the key caps.
    [[nodiscard]] int shortcutColumnWidth() const { return m_shortcutColumnWidth; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void showDescriptionChanged();

private:
    int m_shortcutColumnWidth{100};
    bool m_showDescription{true};
};

// The floating search over every command: typing filters, Up and Down move over the enabled
// rows, Enter runs the current command (when enabled) and the popup stays open until Escape, a
// click outside or another window of the program coming forward; the text stays for the next
// opening.
class CommandPalettePopup : public noon::Popover {
public:
    CommandPalettePopup(AppController* app, QWidget* parent = nullptr);
    ~CommandPalettePopup() override;

    [[nodiscard]] CommandPaletteController& controller() const;
    [[nodiscard]] noon::LineEdit* searchField() const;
    [[nodiscard]] QListView* list() const;
    // The hint centred over the list while it is empty.
    [[nodiscard]] QWidget* placeholder() const;
    // True while the placeholder stands in for an empty list.
    [[nodiscard]] bool showsPlaceholder() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dusk
