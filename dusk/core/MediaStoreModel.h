#pragma once

#include "dusk/core/MessageStatus.h"

#include "online/MediaPackageRecords.h"

#include <QAbstractListModel>
#include <QPixmap>
#include <QVector>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorin::dusk {

// The flat list behind the media store: one row per store item of the current search, in the
// order the media manager reported them, each with its catalogue record, a status message, a
// download state and its cover. Rows are identified by the uuid of their record.
class MediaStoreModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role : int {
        PriceRole = Qt::UserRole + 3,
        OwnedRole = Qt::UserRole + 4,
        UnlimitedRole = Qt::UserRole + 5,
        MediaStatusRole = Qt::UserRole + 6,
        CoverRole = Qt::UserRole + 7,
        MessageStatusRole = Qt::UserRole + 8,
        StateRole = Qt::UserRole + 9,
    };

    enum class State : std::int32_t {
        Idle = 0,
        Downloading = 1,
    };

    struct Item {
        dawn::MediaInfo info;
        MessageStatus status;
        State state = State::Idle;
        QPixmap cover;
    };

    explicit MediaStoreModel(QObject* parent = nullptr);
    ~MediaStoreModel() override;

    // The language code ("en", "fr") in which rows show their labels.
    void setLanguageCode(const std::string& code) { m_languageCode = code; }
    [[nodiscard]] const std::string& languageCode() const { return m_languageCode; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Appends the record unless a row of the same uuid exists.
    void addItem(const dawn::MediaInfo& info, const QPixmap& cover);
    // The same for a page of records, without covers, announced as one insertion.
    void addItems(const std::vector<dawn::MediaInfo>& page);
    void clear();
    [[nodiscard]] bool isEmpty() const { return m_items.isEmpty(); }
    // A copy of the row of the id; a default item when there is none.
    [[nodiscard]] Item item(const dawn::MediaId& id) const;
    [[nodiscard]] dawn::MediaInfo mediaInfo(const dawn::MediaId& id) const;
    // The rows whose status is an error.
    [[nodiscard]] int failedCount() const;

    // Updates of one row by id; nothing for an id no row has.
    void setCover(const dawn::MediaId& id, const QPixmap& cover);
    void updateMediaInfo(const dawn::MediaInfo& info);
    void setItemState(const dawn::MediaId& id, State state);
    void setMessageStatus(const dawn::MediaId& id, const MessageStatus& status);

private:
    [[nodiscard]] int rowOf(const dawn::MediaId& id) const;
    void rowChanged(int row, const QVector<int>& roles);

    QVector<Item> m_items;
    // The row of each uuid: rows are only appended or all removed, so an entry never moves.
    std::unordered_map<std::string, int> m_rows;
    std::string m_languageCode = "en";
};

} // namespace quorin::dusk

Q_DECLARE_METATYPE(quorin::dawn::MediaStatus)
Q_DECLARE_METATYPE(quorin::dusk::MediaStoreModel::State)
