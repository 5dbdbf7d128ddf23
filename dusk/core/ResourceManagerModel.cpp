#include "dusk/core/ResourceManagerModel.h"

#include "dusk/core/AssetHelper.h"
#include "dusk/core/BrowserIcons.h"
#include "dusk/core/EntityNames.h"
#include "dusk/core/ItemRoles.h"
#include "dusk/core/StandardItems.h"
#include "dusk/core/Translate.h"

#include "api/Archetype.h"
#include "api/LightInstance.h"
#include "api/Material.h"
#include "api/ObjectDefinition.h"
#include "api/ObjectInstance.h"
#include "document/Document.h"
#include "document/observers/DocumentObserver.h"
#include "document/observers/EntityObservers.h"
#include "io/Thumbnail.h"

#include <QSignalBlocker>

#include <unordered_map>
#include <vector>

namespace quorin::dusk {

namespace {

using Type = dawn::Archetype::Type;

// Whether the row is a resource row or a usage row: resource rows sit directly under a group or
// the root; usage rows under a resource row.
constexpr int kUsageRole = Qt::UserRole + 10;

template <typename Handle> dawn::Id definitionOf(dawn::Document* document, dawn::Id instance) {
    if (const auto definition = Handle(instance, document).definition()) {
        return definition->entity();
    }
    return entt::null;
}

} // namespace

// Hears one instance kind (object or light instances) and hands its notifications on with the
// kind and the definition the instance places.
template <typename Interface, typename Handle, Type Kind>
class InstanceObserverHandler final : public Interface {
public:
    InstanceObserverHandler(ResourceManagerModelPrivate* owner, dawn::Document* document)
        : Interface(*document), m_owner(owner), m_document(document) {}
    ~InstanceObserverHandler() = default;

    void added(entt::entity id, Type /*type*/) override;
    void removed(entt::entity id, Type /*type*/) override;
    void nameChanged(entt::entity id, const std::string& name) override;
    void definitionChanged(entt::entity id, entt::entity definition, entt::entity previous) override;

private:
    ResourceManagerModelPrivate* m_owner;
    dawn::Document* m_document;
};

class ResourceManagerModelPrivate : public QObject,
                                    public dawn::AssetObserver,
                                    public dawn::ObjectDefinitionObserver,
                                    public dawn::RealisticMaterialObserver,
                                    public dawn::PbrMetallicMaterialObserver,
                                    public dawn::EmissiveMaterialObserver,
                                    public dawn::WaterMaterialObserver,
                                    public dawn::OverlayMaterialObserver,
                                    public dawn::DocumentObserver {
public:
    ResourceManagerModelPrivate(ResourceManagerModel* model, dawn::Document* document)
        : dawn::AssetObserver(*document), dawn::ObjectDefinitionObserver(*document),
          dawn::RealisticMaterialObserver(*document), dawn::PbrMetallicMaterialObserver(*document),
          dawn::EmissiveMaterialObserver(*document), dawn::WaterMaterialObserver(*document),
          dawn::OverlayMaterialObserver(*document), dawn::DocumentObserver(*document), m_model(model),
          m_document(document), m_objectInstances(this, document), m_lightInstances(this, document) {
        registerItemMetaTypes();
        makeGroups();
        // Every resource row first, then the users: the document's order need not put a
        // material before the definitions that use it.
        const std::vector<entt::entity> assets = document->entitiesOfType(Type::Asset);
        for (const dawn::Id id : assets) {
            addResourceRow(id, dawn::Archetype(id, document).type());
        }
        for (const dawn::Id id : assets) {
            addUsagesOf(id);
        }
        QObject::connect(m_model, &QStandardItemModel::itemChanged, this,
                         [this](QStandardItem* item) { rename(item); });
    }

    ~ResourceManagerModelPrivate() {
        // Rows of a step never applied belong to no model yet.
        for (auto& [parent, rows] : m_pending) {
            rows.removeAll(nullptr);
            qDeleteAll(rows);
        }
    }

    // --- assets and definitions ---------------------------------------------------------------

    void added(entt::entity id, Type /*type*/) override {
        addResource(id, dawn::Archetype(id, m_document).type());
    }

    void removed(entt::entity id, Type /*type*/) override {
        appendPendingRows();
        removeAllUsages(id);
        const auto found = m_resources.find(id);
        if (found != m_resources.end()) {
            QStandardItem* item = found->second;
            m_resources.erase(found);
            // Its users move up into the group; they are usage rows of their own entities still.
            dissolveItem(item);
        }
    }

    void nameChanged(entt::entity id, const std::string& name) override { setUsageTexts(id, name, true); }

    void thumbnailChanged(entt::entity id, const dawn::Thumbnail& thumbnail) override {
        const std::optional<Type> kind = m_document->typeOf(id);
        if (!kind || *kind == Type::ObjectDefinition || !thumbnail.isValid()) {
            return;
        }
        const QIcon icon(AssetHelper::framedThumbnailPixmap(thumbnail, 1.0));
        if (QStandardItem* item = resourceRow(id)) {
            item->setIcon(icon);
        }
        for (QStandardItem* item : usageRows(id)) {
            item->setIcon(icon);
        }
    }

    void materialsChanged(entt::entity definition, const std::vector<entt::entity>& materials,
                          const std::vector<entt::entity>& previous) override {
        for (const dawn::Id material : previous) {
            syncUsages(material, definition, Type::ObjectDefinition);
        }
        for (const dawn::Id material : materials) {
            syncUsages(material, definition, Type::ObjectDefinition);
        }
    }

    void materialAssigned(entt::entity definition, entt::entity material, entt::entity previous,
                          std::size_t /*slot*/) override {
        syncUsages(previous, definition, Type::ObjectDefinition);
        syncUsages(material, definition, Type::ObjectDefinition);
    }

    // --- material channels --------------------------------------------------------------------

    void channelTextureChanged(entt::entity material, dawn::RealisticMaterialChannel, entt::entity texture,
                               entt::entity previous) override {
        replaceTexture(material, texture, previous);
    }
    void channelTextureChanged(entt::entity material, dawn::PbrMetallicMaterialChannel, entt::entity texture,
                               entt::entity previous) override {
        replaceTexture(material, texture, previous);
    }
    void channelTextureChanged(entt::entity material, dawn::EmissiveMaterialChannel, entt::entity texture,
                               entt::entity previous) override {
        replaceTexture(material, texture, previous);
    }
    void channelTextureChanged(entt::entity material, dawn::WaterMaterialChannel, entt::entity texture,
                               entt::entity previous) override {
        replaceTexture(material, texture, previous);
    }
    void channelTextureChanged(entt::entity material, dawn::OverlayMaterialChannel, entt::entity texture,
                               entt::entity previous) override {
        replaceTexture(material, texture, previous);
    }
    void channelTextureRemoved(entt::entity material, dawn::RealisticMaterialChannel,
                               entt::entity texture) override {
        syncUsages(texture, material, Type::Material);
    }
    void channelTextureRemoved(entt::entity material, dawn::PbrMetallicMaterialChannel,
                               entt::entity texture) override {
        syncUsages(texture, material, Type::Material);
    }
    void channelTextureRemoved(entt::entity material, dawn::EmissiveMaterialChannel,
                               entt::entity texture) override {
        syncUsages(texture, material, Type::Material);
    }
    void channelTextureRemoved(entt::entity material, dawn::WaterMaterialChannel,
                               entt::entity texture) override {
        syncUsages(texture, material, Type::Material);
    }
    void channelTextureRemoved(entt::entity material, dawn::OverlayMaterialChannel,
                               entt::entity texture) override {
        syncUsages(texture, material, Type::Material);
    }

    void clearing() override {
        appendPendingRows();
        m_model->beginResetModel();
        {
            const QSignalBlocker blocker(m_model);
            removeChildRows(m_model->invisibleRootItem());
            m_resources.clear();
            m_usages.clear();
            makeGroups();
        }
        m_model->endResetModel();
    }

    // A step of the history (a placement, an undo) adds its rows in one block per parent once it
    // is applied: a model of thousands of parts would otherwise insert them one by one, each
    // insertion taken in by every proxy and view over the model.
    void historyStepStarting() override { ++m_stepDepth; }
    void historyStepApplied() override {
        if (m_stepDepth > 0 && --m_stepDepth == 0) {
            appendPendingRows();
        }
    }

    // --- instances (through the two handlers) -------------------------------------------------

    void instanceAdded(dawn::Id instance, Type kind, dawn::Id definition) {
        if (definition != entt::null) {
            addUsage(definition, instance, kind);
        }
    }
    void instanceRemoved(dawn::Id instance) {
        appendPendingRows();
        removeAllUsages(instance);
    }
    void instanceRenamed(dawn::Id instance, const std::string& name) { setUsageTexts(instance, name, false); }
    void instanceDefinitionChanged(dawn::Id instance, Type kind, dawn::Id definition, dawn::Id previous) {
        removeUsages(previous, instance);
        addUsage(definition, instance, kind);
    }

private:
    void makeGroups() {
        const struct {
            Type kind;
            const char* key;
            const char* english;
        } groups[] = {
            {Type::Material, "TXT_AllMaterials", "All materials"},
            {Type::Texture, "TXT_AllTextures", "All textures"},
            {Type::ObjectDefinition, "TXT_AllObjectDefinitions", "All object definitions"},
            {Type::LightDefinition, "TXT_AllLightDefinitions", "All light definitions"},
        };
        m_groups.clear();
        for (const auto& group : groups) {
            QStandardItem* item =
                makeItem(translate("AssetHelper", group.key, group.english), archetypeTypeIcon(group.kind));
            m_groups.emplace(group.kind, item);
            m_model->appendRow(item);
        }
    }

    QStandardItem* makeEntityRow(dawn::Id id, Type kind) const {
        if (!m_document->isOfType(Type::Archetype, id)) {
            return nullptr;
        }
        const dawn::Archetype entity(id, m_document);
        QStandardItem* item = makeItem(QString::fromStdString(entity.name()), archetypeTypeIcon(kind));
        item->setData(QVariant::fromValue(id), ArchetypeIdRole);
        item->setData(QVariant::fromValue(entity.type()), TypeRole);
        item->setData(QVariant::fromValue(entity.level()), ArchetypeLevelRole);
        if (m_document->isOfType(Type::Asset, id) && entity.thumbnail().isValid()) {
            item->setIcon(QIcon(AssetHelper::framedThumbnailPixmap(entity.thumbnail(), 1.0)));
        }
        return item;
    }

    QStandardItem* resourceRow(dawn::Id id) const {
        const auto found = m_resources.find(id);
        return found != m_resources.end() ? found->second : nullptr;
    }

    std::vector<QStandardItem*> usageRows(dawn::Id id) const {
        const auto found = m_usages.find(id);
        return found != m_usages.end() ? found->second : std::vector<QStandardItem*>{};
    }

    void addResource(dawn::Id id, Type kind) {
        if (addResourceRow(id, kind)) {
            addUsagesOf(id);
        }
    }

    bool addResourceRow(dawn::Id id, Type kind) {
        if (!m_document->isOfType(Type::Asset, id) || m_resources.count(id) != 0) {
            return false;
        }
        QStandardItem* item = makeEntityRow(id, kind);
        if (item == nullptr) {
            return false;
        }
        m_resources.emplace(id, item);
        const auto group = m_groups.find(kind);
        appendRow(group != m_groups.end() ? group->second : m_model->invisibleRootItem(), item);
        return true;
    }

    // The rows of what the asset uses: a definition under its materials, a material under its
    // textures.
    void addUsagesOf(dawn::Id id) {
        const Type kind = dawn::Archetype(id, m_document).type();
        if (kind == Type::ObjectDefinition) {
            for (const dawn::Id material : dawn::ObjectDefinition(id, m_document).materials()) {
                addUsage(material, id, Type::ObjectDefinition);
            }
        } else if (kind == Type::Material) {
            for (const dawn::Id texture : dawn::Material(id, m_document).textures()) {
                addUsage(texture, id, Type::Material);
            }
        }
    }

    void addUsage(dawn::Id resource, dawn::Id user, Type userKind) {
        QStandardItem* parent = resourceRow(resource);
        if (parent == nullptr) {
            return;
        }
        QStandardItem* item = makeEntityRow(user, userKind);
        if (item == nullptr) {
            return;
        }
        item->setData(true, kUsageRole);
        m_usages[user].push_back(item);
        appendRow(parent, item);
    }

    // Appends the row at once outside a step of the history, and to the step's block of the
    // parent during one. A parent outside the model (a row of the block itself) takes its rows at
    // once: that costs no notification.
    void appendRow(QStandardItem* parent, QStandardItem* item) {
        if (m_stepDepth == 0 || parent->model() != m_model) {
            parent->appendRow(item);
            return;
        }
        const auto [block, added] = m_pendingBlock.emplace(parent, m_pending.size());
        if (added) {
            m_pending.emplace_back(parent, QList<QStandardItem*>());
        }
        QList<QStandardItem*>& rows = m_pending[block->second].second;
        m_pendingAt.emplace(item, std::make_pair(block->second, rows.size()));
        rows.append(item);
    }

    // The rows go in at the end of `parent`'s rows, each with everything below it, in one
    // announcement, as the scene graph's rows do: QStandardItem's insertion of a list of rows
    // hands the model only to the rows of the list, not to their children (the users under a new
    // resource's row), while its insertion of one row hands it to the whole subtree. So the views
    // are told of the block here, and the rows go in one at a time with the model's own
    // announcements of them held back.
    void enterRows(QStandardItem* parent, const QList<QStandardItem*>& rows) {
        if (rows.isEmpty()) {
            return;
        }
        const int first = parent->rowCount();
        const int last = first + static_cast<int>(rows.size()) - 1;
        m_model->beginInsertRows(m_model->indexFromItem(parent), first, last);
        {
            const QSignalBlocker blocker(m_model);
            for (QStandardItem* row : rows) {
                parent->appendRow(row);
            }
        }
        m_model->endInsertRows();
    }

    // Takes a row out of its step's block and deletes it; false when it is in none.
    bool dropPendingRow(QStandardItem* item) {
        const auto at = m_pendingAt.find(item);
        if (at == m_pendingAt.end()) {
            return false;
        }
        m_pending[at->second.first].second[at->second.second] = nullptr;
        m_pendingAt.erase(at);
        delete item;
        return true;
    }

    // Appends the rows of the blocks, one insertion per parent, in the order the parents were
    // first given rows.
    void appendPendingRows() {
        std::vector<std::pair<QStandardItem*, QList<QStandardItem*>>> pending = std::move(m_pending);
        m_pending.clear();
        m_pendingBlock.clear();
        m_pendingAt.clear();
        for (auto& [parent, rows] : pending) {
            rows.removeAll(nullptr);
            enterRows(parent, rows);
        }
    }

    void removeUsages(dawn::Id resource, dawn::Id user) {
        QStandardItem* parent = resourceRow(resource);
        const auto found = m_usages.find(user);
        if (parent == nullptr || found == m_usages.end()) {
            return;
        }
        std::vector<QStandardItem*>& rows = found->second;
        // The user's rows still waiting in the step's block of this parent.
        if (const auto block = m_pendingBlock.find(parent); block != m_pendingBlock.end()) {
            std::erase_if(rows, [&](QStandardItem* row) {
                const auto at = m_pendingAt.find(row);
                return at != m_pendingAt.end() && at->second.first == block->second && dropPendingRow(row);
            });
        }
        for (int row = parent->rowCount() - 1; row >= 0; --row) {
            QStandardItem* child = parent->child(row);
            if (identifierOf<dawn::Id>(child->data(ArchetypeIdRole)) != user) {
                continue;
            }
            rows.erase(std::remove(rows.begin(), rows.end(), child), rows.end());
            dissolveItem(child);
        }
        if (rows.empty()) {
            m_usages.erase(found);
        }
    }

    void removeAllUsages(dawn::Id user) {
        const auto found = m_usages.find(user);
        if (found == m_usages.end()) {
            return;
        }
        const std::vector<QStandardItem*> rows = std::move(found->second);
        m_usages.erase(found);
        for (QStandardItem* item : rows) {
            dissolveItem(item);
        }
    }

    void replaceTexture(dawn::Id material, dawn::Id texture, dawn::Id previous) {
        syncUsages(previous, material, Type::Material);
        syncUsages(texture, material, Type::Material);
    }

    // The user's rows under the resource become one per slot or channel of the user that holds
    // the resource now: a material in two slots shows twice, and a texture that leaves one of
    // two channels keeps the row of the other.
    void syncUsages(dawn::Id resource, dawn::Id user, Type userKind) {
        if (resource == entt::null || resourceRow(resource) == nullptr) {
            return;
        }
        removeUsages(resource, user);
        const std::vector<dawn::Id> held = userKind == Type::ObjectDefinition
                                               ? dawn::ObjectDefinition(user, m_document).materials()
                                               : dawn::Material(user, m_document).textures();
        for (const dawn::Id each : held) {
            if (each == resource) {
                addUsage(resource, user, userKind);
            }
        }
    }

    void setUsageTexts(dawn::Id id, const std::string& name, bool includeResource) {
        const QString text = QString::fromStdString(name);
        if (includeResource) {
            if (QStandardItem* item = resourceRow(id); item != nullptr && item->text() != text) {
                item->setText(text);
            }
        }
        for (QStandardItem* item : usageRows(id)) {
            if (item->text() != text) {
                item->setText(text);
            }
        }
    }

    void rename(QStandardItem* item) {
        const std::optional<dawn::Id> id = identifierOf<dawn::Id>(item->data(ArchetypeIdRole));
        // Only a resource row names its asset; a usage row is not editable.
        if (!id || item->data(kUsageRole).toBool() || !m_document->isOfType(Type::Asset, *id)) {
            return;
        }
        renameFromRow(*item, dawn::Archetype(*id, m_document));
    }

public:
    [[nodiscard]] dawn::Document* document() const { return m_document; }

private:
    ResourceManagerModel* m_model;
    dawn::Document* m_document;
    std::unordered_map<Type, QStandardItem*> m_groups;
    std::unordered_map<dawn::Id, QStandardItem*> m_resources;
    std::unordered_map<dawn::Id, std::vector<QStandardItem*>> m_usages;
    // The steps of the history begun and not yet applied, and the rows they added, by parent.
    int m_stepDepth = 0;
    std::vector<std::pair<QStandardItem*, QList<QStandardItem*>>> m_pending;
    // The block of each parent, and the block and place of each waiting row (a row dropped from
    // its block leaves an empty place).
    std::unordered_map<QStandardItem*, std::size_t> m_pendingBlock;
    std::unordered_map<QStandardItem*, std::pair<std::size_t, int>> m_pendingAt;
    InstanceObserverHandler<dawn::ObjectInstanceObserver, dawn::ObjectInstance, Type::ObjectInstance>
        m_objectInstances;
    InstanceObserverHandler<dawn::LightInstanceObserver, dawn::LightInstance, Type::LightInstance>
        m_lightInstances;
};

template <typename Interface, typename Handle, Type Kind>
void InstanceObserverHandler<Interface, Handle, Kind>::added(entt::entity id, Type /*type*/) {
    if (m_document->isOfType(Kind, id)) {
        m_owner->instanceAdded(id, Kind, definitionOf<Handle>(m_document, id));
    }
}

template <typename Interface, typename Handle, Type Kind>
void InstanceObserverHandler<Interface, Handle, Kind>::removed(entt::entity id, Type /*type*/) {
    m_owner->instanceRemoved(id);
}

template <typename Interface, typename Handle, Type Kind>
void InstanceObserverHandler<Interface, Handle, Kind>::nameChanged(entt::entity id, const std::string& name) {
    m_owner->instanceRenamed(id, name);
}

template <typename Interface, typename Handle, Type Kind>
void InstanceObserverHandler<Interface, Handle, Kind>::definitionChanged(entt::entity id,
                                                                         entt::entity definition,
                                                                         entt::entity previous) {
    m_owner->instanceDefinitionChanged(id, Kind, definition, previous);
}

ResourceManagerModel::ResourceManagerModel(dawn::Document* document, QObject* parent)
    : QStandardItemModel(parent), d(new ResourceManagerModelPrivate(this, document)) {}

ResourceManagerModel::~ResourceManagerModel() {
    delete d;
}

QVariant ResourceManagerModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::ToolTipRole && QStandardItemModel::data(index, ArchetypeIdRole).isValid()) {
        return QStandardItemModel::data(index, Qt::DisplayRole);
    }
    return QStandardItemModel::data(index, role);
}

Qt::ItemFlags ResourceManagerModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QStandardItemModel::flags(index) & ~Qt::ItemIsEditable;
    const std::optional<dawn::Id> id = identifierOf<dawn::Id>(index.data(ArchetypeIdRole));
    if (!id) {
        return flags;
    }
    // Only a resource row may be renamed in place: renaming a user's row would change its text
    // and nothing else.
    if (!index.data(kUsageRole).toBool() && canRename(dawn::Archetype(*id, d->document()))) {
        flags |= Qt::ItemIsEditable;
    }
    const std::optional<Type> type = identifierOf<Type>(index.data(TypeRole));
    if (type == Type::ObjectDefinition || type == Type::Material) {
        flags |= Qt::ItemIsDragEnabled;
    }
    return flags;
}

} // namespace quorin::dusk
