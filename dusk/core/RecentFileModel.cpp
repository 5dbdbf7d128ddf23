/*
 * Serves a copy of the menu commands' recent files to views as a flat list. The constructor fills
 * the rows and then refills them whenever the menu commands report a change, while a document
 * observer takes out a path whose load failed. Edits touch only the copy and removals also reach
 * the menu commands, so a refill discards the former.
 */
#include "dusk/core/RecentFileModel.h"

#include "dusk/core/AppServices.h"
#include "dusk/core/FilePaths.h"
#include "dusk/core/MenuCommands.h"

#include "document/Document.h"
#include "document/observers/DocumentObserver.h"

#include <vector>

namespace quorin::dusk {

struct RecentFileModel::Impl final : public dawn::DocumentObserver {
    Impl(RecentFileModel& owner, AppServices& services)
        : DocumentObserver(services.document()), model(owner), menus(*services.menuCommands()) {}

    // A project that cannot be loaded leaves the recent files.
    void loadFailed(const std::filesystem::path& path, const std::string& /*reason*/) override {
        model.removeRecentFile(fromFilePath(path));
    }

    RecentFileModel& model;
    MenuCommands& menus;
    // The position in this vector is the row number, so any change to its length belongs between
    // the model's begin and end calls.
    std::vector<RecentFileItem> items;
};

RecentFileModel::RecentFileModel(AppServices* services, QObject* parent)
    : QAbstractListModel(parent), m_impl(std::make_unique<Impl>(*this, *services)) {
    reload();
    connect(&m_impl->menus, &MenuCommands::recentFilesChanged, this, &RecentFileModel::reload);
}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
RecentFileModel::~RecentFileModel() = default;

int RecentFileModel::rowCount(const QModelIndex& /*parent*/) const {
    return static_cast<int>(m_impl->items.size());
}

QVariant RecentFileModel::data(const QModelIndex& index, int role) const {
    // An index kept from before the list shrank can still be valid yet point past the end; it
    // yields an empty value, so `at` does not throw.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const RecentFileItem& item = m_impl->items.at(static_cast<std::size_t>(index.row()));
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Title:
        return item.title;
    case Qt::DecorationRole:
    case Picture:
        return item.picture;
    case FilePath:
        return item.path;
    case LastEditDate:
        return item.lastEditDate;
    case Pinned:
        return item.pinned;
    default:
        return {};
    }
}

bool RecentFileModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !value.isValid() || index.row() >= rowCount()) {
        return false;
    }
    RecentFileItem& item = m_impl->items.at(static_cast<std::size_t>(index.row()));
    switch (role) {
    case Title:
        if (!value.canConvert<QString>()) {
            return false;
        }
        item.title = value.toString();
        break;
    case LastEditDate:
        if (!value.canConvert<QDateTime>()) {
            return false;
        }
        item.lastEditDate = value.toDateTime();
        break;
    case Pinned:
        if (!value.canConvert<bool>()) {
            return false;
        }
        item.pinned = value.toBool();
        break;
    // Paths and pictures are refused here, as is the default edit role.
    default:
        return false;
    }
    emit dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags RecentFileModel::flags(const QModelIndex& /*index*/) const {
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

void RecentFileModel::reload() {
    beginResetModel();
    const QList<RecentFileItem> recent = m_impl->menus.recentFiles();
    m_impl->items.assign(recent.begin(), recent.end());
    endResetModel();
}

void RecentFileModel::clear() {
    beginResetModel();
    // The menu commands are not told, so the next reload brings their files back.
    m_impl->items.clear();
    endResetModel();
    emit rowCountChanged();
}

void RecentFileModel::removeRecentFile(const QString& path) {
    std::vector<RecentFileItem>& items = m_impl->items;
    for (std::size_t row = 0; row < items.size(); ++row) {
        // The text must match exactly, including case and separators.
        if (items[row].path == path) {
            // Both ends are inclusive: removing the third row announces 2 to 2.
            beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(row));
            endRemoveRows();
            break;
        }
    }
    m_impl->menus.removeRecentFile(path);
}

} // namespace quorin::dusk
