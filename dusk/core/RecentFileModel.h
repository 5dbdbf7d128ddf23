#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QMetaType>
#include <QPixmap>
#include <QString>

#include <memory>
#include <vector>

namespace quorin::dusk {

class AppServices;

// The recent projects as the welcome window shows them: a mirror of the File menu's recent-file
// list, newest first, with a pinned flag that lives only in this model (every rebuild and every
// run start unpinned). A project that fails to load leaves the list.
class RecentFileModel : public QAbstractListModel {
    Q_OBJECT

public:
    // One recent project; the File menu keeps one in the data of each recent-file action.
    struct RecentFileItem {
        QString path;
        QString title;
        QPixmap picture;
        QDateTime lastEditDate;
        bool pinned = false;
    };

    enum DataRoles {
        FilePath = Qt::UserRole + 1,
        Title,
        Picture,
        LastEditDate,
        Pinned,
    };
    Q_ENUM(DataRoles)

    // Reads the recent files of the application's menu commands, and follows them.
    explicit RecentFileModel(AppServices* services, QObject* parent = nullptr);
    ~RecentFileModel() override;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Rebuilds the items from the File menu's recent files (pins are lost).
    void reload();
    // Removes every item.
    void clear();
    // Removes the path's row, then has the File menu drop the path (also when no row matched).
    void removeRecentFile(const QString& path);

signals:
    void rowCountChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dusk

Q_DECLARE_METATYPE(quorin::dusk::RecentFileModel::RecentFileItem)
