/*
 * Keeps the store items in a vector for the views and finds them through a hash map from uuid to
 * row. Additions and clearing change both containers between Qt's begin and end calls, so the two
 * agree again by the time a view hears that the change is done. Updates look the row up by id,
 * write one field and announce that row with dataChanged, while reads by id hand out copies. The
 * two containers must keep the same length, since a row number from the map is used on the vector
 * without a further check.
 */
#include "dusk/core/MediaStoreModel.h"

#include "dusk/core/ItemRoles.h"

#include <algorithm>

namespace quorin::dusk {

MediaStoreModel::MediaStoreModel(QObject* parent) : QAbstractListModel(parent) {
    registerItemMetaTypes();
    registerMessageStatus();
    qRegisterMetaType<dawn::MediaStatus>("quorin::dawn::MediaStatus");
    qRegisterMetaType<State>("quorin::dusk::MediaStoreModel::State");
}

MediaStoreModel::~MediaStoreModel() = default;

int MediaStoreModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is itself a row, and the rows of a list have no children; only the invalid
    // root index gets the count.
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

Qt::ItemFlags MediaStoreModel::flags(const QModelIndex& index) const {
    // The root of a list takes no part in selection or drags.
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
}

QVariant MediaStoreModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size()) {
        return {};
    }
    const Item& item = m_items[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return QString::fromStdString(item.info.localizedName(m_languageCode));
    case Qt::DecorationRole:
    case CoverRole: return item.cover;
    case ArchetypeIdRole: return QVariant::fromValue(item.info.id);
    case TypeRole: return static_cast<int>(item.info.type);
    case PriceRole: return item.info.price;
    case OwnedRole: return item.info.owned;
    case UnlimitedRole: return item.info.illimited;
    case MediaStatusRole: return QVariant::fromValue(item.info.status);
    case MessageStatusRole: return QVariant::fromValue(item.status);
    case StateRole: return QVariant::fromValue(item.state);
    default: return {};
    }
}

int MediaStoreModel::rowOf(const dawn::MediaId& id) const {
    const auto found = m_rows.find(id.uuid);
    // Callers test for -1 before they index m_items with the result.
    return found != m_rows.end() ? found->second : -1;
}

void MediaStoreModel::addItem(const dawn::MediaInfo& info, const QPixmap& cover) {
    if (rowOf(info.id) >= 0) {
        return;
    }
    const int row = static_cast<int>(m_items.size());
    beginInsertRows({}, row, row);
    m_items.push_back(Item{info, MessageStatus{}, State::Idle, cover});
    m_rows.emplace(info.id.uuid, row);
    endInsertRows();
}

void MediaStoreModel::addItems(const std::vector<dawn::MediaInfo>& page) {
    // These pointers lead into page, so page must stay unchanged until the loop below has copied
    // the records.
    std::vector<const dawn::MediaInfo*> fresh;
    std::unordered_map<std::string, int> seen;
    for (const dawn::MediaInfo& info : page) {
        // rowOf() drops records the model already holds, and seen drops repeats within the page.
        // With 5 rows held, B among them, a page of A, B, A leaves one A, announced as rows 5 to
        // 5.
        if (rowOf(info.id) < 0 && seen.emplace(info.id.uuid, 0).second) {
            fresh.push_back(&info);
        }
    }
    // Qt's last row is inclusive and may not lie before the first, so a page with nothing new must
    // end here.
    if (fresh.empty()) {
        return;
    }
    const int first = static_cast<int>(m_items.size());
    beginInsertRows({}, first, first + static_cast<int>(fresh.size()) - 1);
    for (const dawn::MediaInfo* info : fresh) {
        // The size before push_back is the row the record is about to take; with the two lines
        // swapped, each entry would point one row too far.
        m_rows.emplace(info->id.uuid, static_cast<int>(m_items.size()));
        m_items.push_back(Item{*info, MessageStatus{}, State::Idle, QPixmap()});
    }
    endInsertRows();
}

void MediaStoreModel::clear() {
    // An empty list would otherwise announce the invalid range 0 to -1.
    if (m_items.isEmpty()) {
        return;
    }
    beginRemoveRows({}, 0, static_cast<int>(m_items.size()) - 1);
    m_items.clear();
    m_rows.clear();
    endRemoveRows();
}

MediaStoreModel::Item MediaStoreModel::item(const dawn::MediaId& id) const {
    const int row = rowOf(id);
    return row >= 0 ? m_items[row] : Item{};
}

dawn::MediaInfo MediaStoreModel::mediaInfo(const dawn::MediaId& id) const {
    const int row = rowOf(id);
    return row >= 0 ? m_items[row].info : dawn::MediaInfo{};
}

int MediaStoreModel::failedCount() const {
    // Counts by the kind of the message status; the download state plays no part.
    return static_cast<int>(std::count_if(m_items.cbegin(), m_items.cend(),
                                          [](const Item& item) { return item.status.kind == MessageStatus::Error; }));
}

void MediaStoreModel::rowChanged(int row, const QVector<int>& roles) {
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, roles);
}

void MediaStoreModel::setCover(const dawn::MediaId& id, const QPixmap& cover) {
    if (const int row = rowOf(id); row >= 0) {
        m_items[row].cover = cover;
        rowChanged(row, {CoverRole});
    }
}

void MediaStoreModel::updateMediaInfo(const dawn::MediaInfo& info) {
    if (const int row = rowOf(info.id); row >= 0) {
        // The row was found by this record's own uuid, so replacing the record leaves its key in
        // m_rows valid. Status, state and cover stay as they were.
        m_items[row].info = info;
        // An empty role list means that any role may have changed, since the record feeds several
        // of them.
        rowChanged(row, {});
    }
}

void MediaStoreModel::setItemState(const dawn::MediaId& id, State state) {
    if (const int row = rowOf(id); row >= 0) {
        m_items[row].state = state;
        rowChanged(row, {StateRole});
    }
}

void MediaStoreModel::setMessageStatus(const dawn::MediaId& id, const MessageStatus& status) {
    if (const int row = rowOf(id); row >= 0) {
        m_items[row].status = status;
        rowChanged(row, {MessageStatusRole});
    }
}

} // namespace quorin::dusk
