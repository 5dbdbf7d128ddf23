#include "dusk/core/AssetManagerModel.h"

#include "dusk/core/AssetHelper.h"
#include "dusk/core/EntityNames.h"
#include "dusk/core/ItemRoles.h"
#include "dusk/core/StandardItems.h"

#include "api/Archetype.h"
#include "document/Document.h"
#include "document/observers/DocumentObserver.h"
#include "document/observers/EntityObservers.h"
#include "io/Thumbnail.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <vector>

namespace quorin::dusk {

namespace {

constexpr double kWideRatio = 16.0 / 9.0;

// The kind icon of a model no painter was given: the SVG as it is, 16 pixels square.
QIcon plainKindIcon(const QString& path) {
    return QIcon(QIcon(path).pixmap(16, 16));
}

} // namespace

// The document side of the model: it hears the asset entities come, go and change, and keeps
// one row per entity. The rows a step of the history (an undo, a redo, a batch such as a
// placement) adds or removes wait until the step is applied in full and then enter or leave the
// model in blocks: each announcement costs every proxy over the model a pass over all its rows,
// which one row at a time multiplies by the thousands of definitions of a large model.
class AssetManagerModelPrivate : public QObject, public dawn::AssetObserver, public dawn::DocumentObserver {
public:
    AssetManagerModelPrivate(AssetManagerModel* model, dawn::Document* document)
        : dawn::AssetObserver(*document), dawn::DocumentObserver(*document), m_model(model), m_document(document) {
        registerItemMetaTypes();
        for (const dawn::Id id : document->entitiesOfType(dawn::Archetype::Type::Asset)) {
            if (document->isOfType(dawn::Archetype::Type::Asset, id)) {
                added(id, dawn::Archetype::Type::Asset);
            }
        }
        QObject::connect(m_model, &QStandardItemModel::itemChanged, this,
                         [this](QStandardItem* item) { rename(item); });
        m_model->appendRow(makeNewAssetItem());
    }

    ~AssetManagerModelPrivate() = default;

    void added(entt::entity id, dawn::Archetype::Type /*type*/) override {
        if (!m_document->isOfType(dawn::Archetype::Type::Asset, id) || m_rows.contains(id)) {
            return;
        }
        const dawn::Archetype entity(id, m_document);
        auto* item = new QStandardItem(QString::fromStdString(entity.name()));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        const dawn::Thumbnail& thumbnail = entity.thumbnail();
        if (thumbnail.isValid()) {
            setThumbnail(item, thumbnail);
        } else {
            item->setIcon(kindIcon(id));
        }
        item->setData(QVariant::fromValue(id), ArchetypeIdRole);
        item->setData(QVariant::fromValue(entity.type()), TypeRole);
        item->setData(QVariant::fromValue(entity.level()), ArchetypeLevelRole);
        item->setData(static_cast<int>(entity.useCount()), AssetManagerModel::UseCountRole);
        m_rows.emplace(id, item);
        if (m_stepDepth > 0) {
            m_arriving.push_back(item);
        } else {
            m_model->appendRow(item);
        }
    }

    void removed(entt::entity id, dawn::Archetype::Type /*type*/) override {
        const auto found = m_rows.find(id);
        if (found == m_rows.end()) {
            return;
        }
        QStandardItem* item = found->second;
        m_rows.erase(found);
        if (item->model() != m_model) {
            // It arrived during this step: it leaves before it was shown.
            std::erase(m_arriving, item);
            delete item;
        } else if (m_stepDepth > 0) {
            m_leaving.push_back(item);
        } else {
            m_model->removeRow(item->row());
        }
    }

    void historyStepStarting() override { ++m_stepDepth; }

    void historyStepApplied() override {
        if (m_stepDepth > 0 && --m_stepDepth == 0) {
            flushStep();
        }
    }

    void nameChanged(entt::entity id, const std::string& name) override {
        if (QStandardItem* item = rowOf(id)) {
            item->setText(QString::fromStdString(name));
        }
    }

    // A lock taken or given back from any source: the row's lock mark is repainted at once.
    void lockChanged(entt::entity id, bool /*locked*/) override {
        if (QStandardItem* item = rowOf(id); item != nullptr && item->model() == m_model) {
            const QModelIndex index = m_model->indexFromItem(item);
            emit m_model->dataChanged(index, index);
        }
    }

    void useCountChanged(entt::entity id, std::uint32_t /*previous*/, std::uint32_t current) override {
        if (QStandardItem* item = rowOf(id)) {
            item->setData(static_cast<int>(current), AssetManagerModel::UseCountRole);
        }
    }

    void thumbnailChanged(entt::entity id, const dawn::Thumbnail& thumbnail) override {
        QStandardItem* item = rowOf(id);
        if (item != nullptr && thumbnail.isValid()) {
            setThumbnail(item, thumbnail);
        }
    }

    void clearing() override {
        for (QStandardItem* item : m_arriving) {
            delete item;
        }
        m_arriving.clear();
        m_leaving.clear();
        m_model->beginResetModel();
        removeChildRows(m_model->invisibleRootItem());
        m_rows.clear();
        m_model->endResetModel();
        m_model->appendRow(makeNewAssetItem());
    }

    void refreshIcons() {
        m_kindIcons.clear();
        for (const auto& [id, item] : m_rows) {
            if (m_document->isOfType(dawn::Archetype::Type::Asset, id) &&
                !dawn::Archetype(id, m_document).thumbnail().isValid()) {
                item->setIcon(kindIcon(id));
            }
        }
    }

    void setKindIconPainter(AssetManagerModel::KindIconPainter painter) {
        m_painter = painter ? std::move(painter) : AssetManagerModel::KindIconPainter(&plainKindIcon);
        refreshIcons();
    }

private:
    // The rows the step removed leave a block of neighbouring rows at a time, from the last; then
    // the rows it added enter as one block.
    void flushStep() {
        std::vector<int> rows;
        rows.reserve(m_leaving.size());
        for (const QStandardItem* item : m_leaving) {
            rows.push_back(item->row());
        }
        m_leaving.clear();
        std::sort(rows.begin(), rows.end(), std::greater<>());
        for (std::size_t first = 0; first < rows.size();) {
            std::size_t last = first;
            while (last + 1 < rows.size() && rows[last + 1] == rows[last] - 1) {
                ++last;
            }
            m_model->removeRows(rows[last], int(last - first + 1));
            first = last + 1;
        }
        if (!m_arriving.empty()) {
            const QList<QStandardItem*> arriving(m_arriving.begin(), m_arriving.end());
            m_arriving.clear();
            m_model->invisibleRootItem()->appendRows(arriving);
        }
    }

    [[nodiscard]] QStandardItem* rowOf(dawn::Id id) const {
        const auto found = m_rows.find(id);
        return found != m_rows.end() ? found->second : nullptr;
    }

    static void setThumbnail(QStandardItem* item, const dawn::Thumbnail& thumbnail) {
        item->setIcon(QIcon(AssetHelper::framedThumbnailPixmap(thumbnail, 1.0)));
        item->setData(AssetHelper::framedThumbnailPixmap(thumbnail, kWideRatio), AssetManagerModel::ThumbnailRole);
    }

    // The kind's icon as the painter draws it, drawn once per kind and theme.
    QIcon kindIcon(dawn::Id id) {
        const dawn::Archetype::Type kind = m_document->typeOf(id).value_or(dawn::Archetype::Type::None);
        const auto key = static_cast<quint64>(kind);
        const auto found = m_kindIcons.constFind(key);
        if (found != m_kindIcons.cend()) {
            return *found;
        }
        const QIcon icon = m_painter(AssetHelper::typeIconPath(kind));
        m_kindIcons.insert(key, icon);
        return icon;
    }

    void rename(QStandardItem* item) {
        const std::optional<dawn::Id> id = identifierOf<dawn::Id>(item->data(ArchetypeIdRole));
        if (!id || !m_document->isOfType(dawn::Archetype::Type::Asset, *id)) {
            return;
        }
        renameFromRow(*item, dawn::Archetype(*id, m_document));
    }

public:
    [[nodiscard]] dawn::Document* document() const { return m_document; }

private:
    AssetManagerModel* m_model;
    dawn::Document* m_document;
    std::unordered_map<dawn::Id, QStandardItem*> m_rows;
    // How deep the history's steps being applied are nested; the rows the step made, not in the
    // model yet, and the rows of the model it removed.
    int m_stepDepth = 0;
    std::vector<QStandardItem*> m_arriving;
    std::vector<QStandardItem*> m_leaving;
    QHash<quint64, QIcon> m_kindIcons;
    AssetManagerModel::KindIconPainter m_painter = &plainKindIcon;
};

AssetManagerModel::AssetManagerModel(dawn::Document* document, QObject* parent)
    : QStandardItemModel(parent), d(new AssetManagerModelPrivate(this, document)) {}

AssetManagerModel::~AssetManagerModel() {
    delete d;
}

void AssetManagerModel::setInterfaceLevel(int level) {
    if (level == m_interfaceLevel) {
        return;
    }
    m_interfaceLevel = level;
    emit levelChanged(level);
}

void AssetManagerModel::setKindIconPainter(KindIconPainter painter) {
    d->setKindIconPainter(std::move(painter));
}

void AssetManagerModel::refreshTheme() {
    d->refreshIcons();
    emit themeChanged();
}

QVariant AssetManagerModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::ToolTipRole && QStandardItemModel::data(index, ArchetypeIdRole).isValid()) {
        return QStandardItemModel::data(index, Qt::DisplayRole);
    }
    return QStandardItemModel::data(index, role);
}

Qt::ItemFlags AssetManagerModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return QStandardItemModel::flags(index);
    }
    Qt::ItemFlags flags = QStandardItemModel::flags(index) | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
    const QVariant type = index.data(TypeRole);
    if (const std::optional<dawn::Archetype::Type> kind = identifierOf<dawn::Archetype::Type>(type)) {
        if (*kind == NewAssetType) {
            flags &= ~(Qt::ItemIsSelectable | Qt::ItemIsEditable);
        } else if (*kind == dawn::Archetype::Type::FreeCamera || *kind == dawn::Archetype::Type::Auxiliary) {
            flags &= ~Qt::ItemIsEditable;
        }
    }
    // A locked entity keeps its name: its row opens no editor.
    const std::optional<dawn::Id> id = identifierOf<dawn::Id>(index.data(ArchetypeIdRole));
    if (id && !canRename(dawn::Archetype(*id, d->document()))) {
        flags &= ~Qt::ItemIsEditable;
    }
    return flags;
}

} // namespace quorin::dusk
