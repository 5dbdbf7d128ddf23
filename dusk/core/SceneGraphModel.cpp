#include "dusk/core/SceneGraphModel.h"

#include "dusk/core/BrowserIcons.h"
#include "dusk/core/EntityNames.h"
#include "dusk/core/ItemRoles.h"
#include "dusk/core/MimeFormats.h"
#include "dusk/core/MimePayload.h"

#include "api/Archetype.h"
#include "api/ObjectDefinition.h"
#include "api/ObjectInstance.h"
#include "api/SceneGraphItem.h"
#include "api/VisibilityConfig.h"
#include "document/Document.h"
#include "document/observers/DocumentObserver.h"
#include "document/observers/EntityObservers.h"

#include <QMimeData>

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace quorin::dusk {

namespace {

using Type = dawn::Archetype::Type;

bool isSceneKind(Type type) {
    return type == Type::GroupInstance || type == Type::ObjectInstance || type == Type::LightInstance;
}

std::optional<Type> rowKind(const QStandardItem* item) {
    return identifierOf<Type>(item->data(TypeRole));
}

} // namespace

// The document side of the model: one row per scene item, kept in the place its parent gives
// it, and the material rows of every object instance. A project's load brings items before the
// groups that hold them: such a row waits outside the model and goes in with its group's row (at
// the latest once the content is complete), so
// that a large project enters the model a group at a time instead of being moved row by row
// (each move of a row remaps every row the view keeps expanded). Likewise the rows that a step of
// the history (an undo, a redo, a new batch such as a delete) adds or removes wait until the step
// is applied in full and then enter or leave the model a block per parent: each announcement
// costs the views, proxies and selections a pass over every index they keep, which one row at a
// time multiplies by the thousands of a large delete.
class SceneGraphModelPrivate : public QObject,
                               public dawn::GroupInstanceObserver,
                               public dawn::ObjectInstanceObserver,
                               public dawn::LightInstanceObserver,
                               public dawn::ObjectDefinitionObserver,
                               public dawn::MaterialObserver,
                               public dawn::VisibilityConfigObserver,
                               public dawn::DocumentObserver {
public:
    SceneGraphModelPrivate(SceneGraphModel* model, dawn::Document* document)
        : dawn::GroupInstanceObserver(*document), dawn::ObjectInstanceObserver(*document),
          dawn::LightInstanceObserver(*document), dawn::ObjectDefinitionObserver(*document),
          dawn::MaterialObserver(*document), dawn::VisibilityConfigObserver(*document),
          dawn::DocumentObserver(*document), m_model(model),
          m_document(document) {
        registerItemMetaTypes();
        for (const Type kind :
             {Type::GroupInstance, Type::ObjectInstance, Type::LightInstance, Type::VisibilityConfig}) {
            for (const dawn::Id id : document->entitiesOfType(kind)) {
                added(id, kind);
            }
        }
        QObject::connect(m_model, &QStandardItemModel::itemChanged, this,
                         [this](QStandardItem* item) { rename(item); });
    }

    ~SceneGraphModelPrivate() override {
        for (const auto& [parent, rows] : m_waiting) {
            qDeleteAll(rows);
        }
        dropPending();
    }

    // --- creation, destruction, names ---------------------------------------------------------

    void added(entt::entity id, Type /*type*/) override {
        const std::optional<Type> kind = m_document->typeOf(id);
        if (kind == Type::VisibilityConfig) {
            rememberHiddenList(id);
            return;
        }
        if (!kind || !isSceneKind(*kind) || m_rows.count(id) != 0) {
            return;
        }
        const dawn::SceneGraphItem entity(id, m_document);
        QStandardItem* item = makeRow(id, *kind, entity.name());
        m_rows.emplace(id, item);
        // The row is made whole before it enters the model: its waiting children, its material
        // rows; children already in the model move into it afterwards.
        if (const auto waiting = m_waiting.find(id); waiting != m_waiting.end()) {
            const std::vector<QStandardItem*> children = std::move(waiting->second);
            m_waiting.erase(waiting);
            for (QStandardItem* child : children) {
                item->appendRow(child);
            }
        }
        if (*kind == Type::ObjectInstance) {
            if (const std::optional<dawn::ObjectDefinition> definition =
                    dawn::ObjectInstance(id, m_document).definition()) {
                buildMaterialRows(item, definition->entity());
            }
        }
        const dawn::Id parent = entity.parent();
        if (m_replacing && parent != entt::null && rowOf(parent) == nullptr) {
            m_waiting[parent].push_back(item);
        } else {
            appendRow(rowOrRoot(parent), item);
        }
        for (const dawn::Id child : entity.children()) {
            QStandardItem* childRow = rowOf(child);
            if (childRow != nullptr && parentOf(childRow) != item) {
                moveRow(childRow, item);
            }
        }
    }

    void removed(entt::entity id, Type /*type*/) override {
        const auto found = m_rows.find(id);
        if (found == m_rows.end()) {
            return;
        }
        QStandardItem* item = found->second;
        if (m_stepDepth > 0 && item->model() == m_model && !hasSceneChildren(item) && !awaitsRows(item)) {
            // The row, with its material rows, leaves with the others of the step, from where it
            // is now. Its entity is forgotten now, so nothing reaches the row meanwhile.
            forgetMove(item);
            forgetMaterialRows(item);
            m_rows.erase(found);
            m_pendingRemovals.push_back(item);
            return;
        }
        flushPending();
        forgetMaterialRows(item);
        if (isWaiting(item)) {
            // Its children stay where the model would have put them without it.
            takeOut(item);
            while (item->rowCount() > 0) {
                QStandardItem* child = item->child(0);
                if (rowKind(child) == Type::Material) {
                    item->removeRow(0);
                    continue;
                }
                m_model->invisibleRootItem()->appendRow(item->takeRow(0));
            }
            m_rows.erase(found);
            delete item;
            return;
        }
        QStandardItem* parent = parentOf(item);
        // Material rows belong to their instance and go with it, in the same removal; the other
        // children move to the parent first.
        for (int row = 0; row < item->rowCount();) {
            if (rowKind(item->child(row)) == Type::Material) {
                ++row;
                continue;
            }
            parent->appendRow(item->takeRow(row));
        }
        m_rows.erase(found);
        parent->removeRow(item->row());
    }

    void nameChanged(entt::entity id, const std::string& name) override {
        const QString text = QString::fromStdString(name);
        if (QStandardItem* item = rowOf(id)) {
            item->setText(text);
            return;
        }
        // A material's rows are found by its id: a model placed with thousands of definitions
        // and materials names each of them, and a walk over every material row per name would
        // cost the square of their number.
        if (const auto found = m_materialRows.find(id); found != m_materialRows.end()) {
            for (QStandardItem* item : found->second) {
                if (item->text() != text) {
                    item->setText(text);
                }
            }
        }
    }

    // --- marks drawn on the rows --------------------------------------------------------------

    // A lock taken or given back, by a click, a menu, undo or a script: the row's lock mark is
    // repainted at once. The text is unchanged, so the rename path is not reached.
    void lockChanged(entt::entity id, bool /*locked*/) override {
        if (QStandardItem* item = rowOf(id); item != nullptr && item->model() == m_model) {
            const QModelIndex index = m_model->indexFromItem(item);
            emit m_model->dataChanged(index, index);
        }
    }

    // Any configuration's hidden list may be the current one: the rows of the entities that
    // entered or left the list repaint their eye mark, at whatever depth they are. A list not seen
    // before may differ from anything, so every row is announced once for it.
    void hiddenEntitiesChanged(entt::entity config, const std::vector<entt::entity>& hidden) override {
        std::vector<entt::entity> now = hidden;
        std::sort(now.begin(), now.end());
        const auto seen = m_hiddenLists.find(config);
        if (seen == m_hiddenLists.end()) {
            for (const auto& [id, item] : m_rows) {
                announce(item);
            }
            m_hiddenLists.emplace(config, std::move(now));
            return;
        }
        std::vector<entt::entity> changed;
        std::set_symmetric_difference(seen->second.begin(), seen->second.end(), now.begin(), now.end(),
                                      std::back_inserter(changed));
        for (const entt::entity id : changed) {
            if (QStandardItem* item = rowOf(id)) {
                announce(item);
            }
        }
        seen->second = std::move(now);
    }

    // --- hierarchy and definitions ------------------------------------------------------------

    void parentChanged(entt::entity id, entt::entity parent) override {
        if (QStandardItem* item = rowOf(id)) {
            QStandardItem* newParent = rowOrRoot(parent);
            if (parentOf(item) != newParent) {
                moveRow(item, newParent);
            }
        }
    }

    void definitionChanged(entt::entity id, entt::entity definition, entt::entity /*previous*/) override {
        if (!m_document->isOfType(Type::ObjectInstance, id)) {
            return;
        }
        // An instance without a row (not shown, or announced out of order) has nothing to update.
        if (QStandardItem* item = rowOf(id)) {
            buildMaterialRows(item, definition);
        }
    }

    void materialsChanged(entt::entity definition, const std::vector<entt::entity>& /*materials*/,
                          const std::vector<entt::entity>& /*previous*/) override {
        refreshInstancesOf(definition);
    }

    void materialAssigned(entt::entity definition, entt::entity /*material*/, entt::entity /*previous*/,
                          std::size_t /*slot*/) override {
        refreshInstancesOf(definition);
    }

    void clearing() override {
        dropPending();
        m_model->beginResetModel();
        {
            const QSignalBlocker blocker(m_model);
            m_model->invisibleRootItem()->removeRows(0, m_model->invisibleRootItem()->rowCount());
            for (const auto& [parent, rows] : m_waiting) {
                qDeleteAll(rows);
            }
            m_waiting.clear();
            m_rows.clear();
            m_materialRows.clear();
            m_hiddenLists.clear();
        }
        m_model->endResetModel();
        m_replacing = true;
    }

    // Once the content is complete, rows still waiting for a group that never came show at the
    // top level.
    void defaultsCreated() override { releaseWaiting(); }
    void loaded(const std::filesystem::path& /*path*/) override { releaseWaiting(); }
    void loadFailed(const std::filesystem::path& /*path*/, const std::string& /*reason*/) override {
        releaseWaiting();
    }

    // --- one step of the history taken in at once ---------------------------------------------

    void historyStepStarting() override { ++m_stepDepth; }

    void historyStepApplied() override {
        if (m_stepDepth > 0 && --m_stepDepth == 0) {
            flushPending();
        }
    }

private:
    QStandardItem* makeRow(dawn::Id id, Type kind, const std::string& name) const {
        auto* item = new QStandardItem(archetypeTypeIcon(kind), QString::fromStdString(name));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        item->setData(QVariant::fromValue(id), ArchetypeIdRole);
        item->setData(QVariant::fromValue(kind), TypeRole);
        return item;
    }

    QStandardItem* rowOf(dawn::Id id) const {
        const auto found = m_rows.find(id);
        return found != m_rows.end() ? found->second : nullptr;
    }

    QStandardItem* rowOrRoot(dawn::Id id) const {
        QStandardItem* item = id == entt::null ? nullptr : rowOf(id);
        return item != nullptr ? item : m_model->invisibleRootItem();
    }

    QStandardItem* parentOf(QStandardItem* item) const {
        if (const auto pending = m_pendingParents.find(item); pending != m_pendingParents.end()) {
            return pending->second;
        }
        if (const auto moving = m_moveTargets.find(item); moving != m_moveTargets.end()) {
            return moving->second;
        }
        return actualParentOf(item);
    }

    void rememberHiddenList(dawn::Id config) {
        std::vector<entt::entity> hidden = dawn::VisibilityConfig(config, m_document).hiddenEntities();
        std::sort(hidden.begin(), hidden.end());
        m_hiddenLists[config] = std::move(hidden);
    }

    // Tells the views that the row's marks may have changed; a row outside the model has none shown.
    void announce(QStandardItem* item) const {
        if (item->model() == m_model) {
            const QModelIndex index = m_model->indexFromItem(item);
            emit m_model->dataChanged(index, index);
        }
    }

    void moveRow(QStandardItem* item, QStandardItem* newParent) {
        // A row new in this step (whose parent is given after it is made) only changes the
        // parent it will enter under, at the end of that parent's rows as a move puts it.
        if (m_pendingParents.erase(item) != 0) {
            m_pendingOrder.erase(std::find(m_pendingOrder.begin(), m_pendingOrder.end(), item));
            appendRow(newParent, item);
            return;
        }
        // A shown row moving to a shown parent during a step moves when the step is applied, if
        // it still exists then: a deleted row detached from its group leaves from the group. The
        // moves are made in the order the document made them, so that no row is ever put inside
        // its own subtree: a row moving again first has the waiting moves made.
        if (m_stepDepth > 0 && item->model() == m_model && newParent->model() == m_model) {
            if (m_moveTargets.count(item) != 0) {
                flushMoves();
            }
            if (newParent != actualParentOf(item)) {
                m_moveOrder.push_back(item);
                m_moveTargets.emplace(item, newParent);
            }
            return;
        }
        takeOut(item);
        newParent->appendRow(item);
    }

    // A new row enters under its parent at once, unless a step of the history is being applied
    // and the parent is shown: then it waits for the others of the step. A parent not in the model
    // (itself new in this step) takes it at once, which announces nothing.
    void appendRow(QStandardItem* parent, QStandardItem* item) {
        if (m_stepDepth == 0 || parent->model() != m_model) {
            parent->appendRow(item);
            return;
        }
        m_pendingOrder.push_back(item);
        m_pendingParents.emplace(item, parent);
    }

    // The parent the row is under in the model, whatever move waits for it.
    QStandardItem* actualParentOf(QStandardItem* item) const {
        QStandardItem* parent = item->parent();
        return parent != nullptr ? parent : m_model->invisibleRootItem();
    }

    void forgetMove(QStandardItem* item) {
        if (m_moveTargets.erase(item) != 0) {
            m_moveOrder.erase(std::find(m_moveOrder.begin(), m_moveOrder.end(), item));
        }
    }

    // Whether a new row or a moving row waits to enter under the row.
    bool awaitsRows(const QStandardItem* item) const {
        const auto targets = [item](const auto& entry) { return entry.second == item; };
        return std::any_of(m_pendingParents.begin(), m_pendingParents.end(), targets) ||
               std::any_of(m_moveTargets.begin(), m_moveTargets.end(), targets);
    }

    // Whether the row holds rows other than its material rows.
    static bool hasSceneChildren(const QStandardItem* item) {
        for (int row = 0; row < item->rowCount(); ++row) {
            if (rowKind(item->child(row)) != Type::Material) {
                return true;
            }
        }
        return false;
    }

    // The waiting new rows enter, one insertion per parent, in the order they were made.
    void flushAdditions() {
        if (m_pendingOrder.empty()) {
            return;
        }
        const auto order = std::exchange(m_pendingOrder, {});
        const auto parentOfRow = std::exchange(m_pendingParents, {});
        std::vector<QStandardItem*> parents;
        std::unordered_map<QStandardItem*, QList<QStandardItem*>> rowsOf;
        for (QStandardItem* row : order) {
            QStandardItem* parent = parentOfRow.at(row);
            QList<QStandardItem*>& rows = rowsOf[parent];
            if (rows.isEmpty()) {
                parents.push_back(parent);
            }
            rows.append(row);
        }
        for (QStandardItem* parent : parents) {
            enterRows(parent, rowsOf[parent]);
        }
    }

    // Rows go in at the end of `parent`'s rows, each with everything below it, in one
    // announcement. Every row in the model must know the model, or an edit of its text reaches
    // no one (the model hears no change and the entity keeps its name) and it counts as not shown
    // when its marks change. QStandardItem's insertion of a list of rows hands the model only to
    // the rows of the list, not to their children (the material rows of an instance, the rows of a
    // group brought back by an undo), while its insertion of one row hands it to the whole
    // subtree. So the views are told of the block here, and the rows go in one at a time with the
    // model's own announcements of them held back.
    void enterRows(QStandardItem* parent, const QList<QStandardItem*>& rows) {
        if (rows.isEmpty()) {
            return;
        }
        if (parent->model() != m_model) {
            // A parent outside the model announces nothing; its rows enter the model with it.
            for (QStandardItem* row : rows) {
                parent->appendRow(row);
            }
            return;
        }
        const int first = parent->rowCount();
        m_model->beginInsertRows(m_model->indexFromItem(parent), first,
                                 first + static_cast<int>(rows.size()) - 1);
        {
            const QSignalBlocker blocker(m_model);
            for (QStandardItem* row : rows) {
                parent->appendRow(row);
            }
        }
        m_model->endInsertRows();
    }

    // The rows of removed entities leave, each run of neighbours under a parent in one removal.
    void flushRemovals() {
        if (m_pendingRemovals.empty()) {
            return;
        }
        const auto removals = std::exchange(m_pendingRemovals, {});
        std::vector<QStandardItem*> parents;
        std::unordered_map<QStandardItem*, std::vector<QStandardItem*>> rowsOf;
        for (QStandardItem* row : removals) {
            QStandardItem* parent = actualParentOf(row);
            std::vector<QStandardItem*>& rows = rowsOf[parent];
            if (rows.empty()) {
                parents.push_back(parent);
            }
            rows.push_back(row);
        }
        for (QStandardItem* parent : parents) {
            removeRowsTogether(parent, rowsOf[parent]);
        }
    }

    // The rows moved during the step go to their new parents, one at a time.
    void flushMoves() {
        const auto order = std::exchange(m_moveOrder, {});
        const auto targets = std::exchange(m_moveTargets, {});
        for (QStandardItem* item : order) {
            const QList<QStandardItem*> taken = actualParentOf(item)->takeRow(item->row());
            static_cast<void>(taken);
            targets.at(item)->appendRow(item);
        }
    }

    // The instances whose materials changed during the step and still have a row get their
    // material rows anew.
    void flushMaterials() {
        refreshInstancesOf(std::exchange(m_staleDefinitions, {}));
        const auto stale = std::exchange(m_staleMaterials, {});
        for (const dawn::Id id : stale) {
            if (QStandardItem* item = rowOf(id)) {
                const std::optional<dawn::ObjectDefinition> definition =
                    dawn::ObjectInstance(id, m_document).definition();
                rebuildMaterialRows(item, definition ? definition->entity() : entt::null);
            }
        }
    }

    // Every other change of the tree first brings the model up to date, so that it works on the
    // rows as the document has them.
    void flushPending() {
        flushMoves();
        flushRemovals();
        flushAdditions();
        flushMaterials();
    }

    // The content is going: rows still waiting to enter belong to no one and are deleted; rows
    // waiting to leave go with the rest of the model.
    void dropPending() {
        qDeleteAll(m_pendingOrder);
        m_pendingOrder.clear();
        m_pendingParents.clear();
        m_pendingRemovals.clear();
        m_moveOrder.clear();
        m_moveTargets.clear();
        m_staleMaterials.clear();
        m_staleDefinitions.clear();
    }

    // Whether the row waits outside the model for its group.
    bool isWaiting(QStandardItem* item) const { return item->parent() == nullptr && item->model() == nullptr; }

    // Takes the row from its parent, or from the rows waiting for a group.
    void takeOut(QStandardItem* item) {
        flushPending();
        if (!isWaiting(item)) {
            const QList<QStandardItem*> taken = parentOf(item)->takeRow(item->row());
            static_cast<void>(taken);
            return;
        }
        for (auto waiting = m_waiting.begin(); waiting != m_waiting.end(); ++waiting) {
            std::vector<QStandardItem*>& rows = waiting->second;
            rows.erase(std::remove(rows.begin(), rows.end(), item), rows.end());
            if (rows.empty()) {
                m_waiting.erase(waiting);
                return;
            }
        }
    }

    void releaseWaiting() {
        m_replacing = false;
        std::unordered_map<dawn::Id, std::vector<QStandardItem*>> waiting;
        waiting.swap(m_waiting);
        for (const auto& [parent, rows] : waiting) {
            for (QStandardItem* row : rows) {
                m_model->invisibleRootItem()->appendRow(row);
            }
        }
    }

    std::vector<QStandardItem*> materialChildren(QStandardItem* item) const {
        std::vector<QStandardItem*> rows;
        for (int row = 0; row < item->rowCount(); ++row) {
            QStandardItem* child = item->child(row);
            if (rowKind(child) == Type::Material) {
                rows.push_back(child);
            }
        }
        return rows;
    }

    void forgetMaterialRows(QStandardItem* item) {
        for (QStandardItem* child : materialChildren(item)) {
            forgetMaterialRow(child);
        }
    }

    void rememberMaterialRow(QStandardItem* row) {
        if (const std::optional<dawn::Id> material = identifierOf<dawn::Id>(row->data(ArchetypeIdRole))) {
            m_materialRows[*material].insert(row);
        }
    }

    void forgetMaterialRow(QStandardItem* row) {
        const std::optional<dawn::Id> material = identifierOf<dawn::Id>(row->data(ArchetypeIdRole));
        if (!material) {
            return;
        }
        if (const auto found = m_materialRows.find(*material); found != m_materialRows.end()) {
            found->second.erase(row);
            if (found->second.empty()) {
                m_materialRows.erase(found);
            }
        }
    }

    // The slots of `materials` that hold a material, in order: the slots that show a row.
    std::vector<qulonglong> shownSlots(const std::vector<dawn::Id>& materials) const {
        std::vector<qulonglong> shown;
        for (std::size_t slot = 0; slot < materials.size(); ++slot) {
            if (m_document->isOfType(Type::Material, materials[slot])) {
                shown.push_back(slot);
            }
        }
        return shown;
    }

    // The slot numbers that material rows carry, in row order.
    static std::vector<qulonglong> slotsOf(const std::vector<QStandardItem*>& rows) {
        std::vector<qulonglong> numbers;
        numbers.reserve(rows.size());
        for (const QStandardItem* row : rows) {
            numbers.push_back(row->data(SceneGraphModel::MaterialSlotRole).toULongLong());
        }
        return numbers;
    }

    // During a step the material rows of a shown instance are brought up to date once, when the
    // step is applied and only if the instance still has a row then.
    void buildMaterialRows(QStandardItem* item, dawn::Id definition) {
        if (m_stepDepth > 0 && item->model() == m_model) {
            if (const std::optional<dawn::Id> id = identifierOf<dawn::Id>(item->data(ArchetypeIdRole))) {
                m_staleMaterials.insert(*id);
            }
            return;
        }
        rebuildMaterialRows(item, definition);
    }

    // The rows stay and take the slots' materials when they stand for the same slots; any other
    // change (a slot added, removed or emptied) builds them anew, one per slot holding a material.
    void rebuildMaterialRows(QStandardItem* item, dawn::Id definition) {
        const std::vector<QStandardItem*> existing = materialChildren(item);
        std::vector<dawn::Id> materials;
        if (definition != entt::null && m_document->isOfType(Type::ObjectDefinition, definition)) {
            materials = dawn::ObjectDefinition(definition, m_document).materials();
        }
        if (slotsOf(existing) == shownSlots(materials)) {
            for (QStandardItem* row : existing) {
                const auto slot = row->data(SceneGraphModel::MaterialSlotRole).toULongLong();
                const dawn::Id material = materials[slot];
                forgetMaterialRow(row);
                {
                    const QSignalBlocker blocker(m_model);
                    row->setData(QVariant::fromValue(material), ArchetypeIdRole);
                }
                rememberMaterialRow(row);
                row->setText(QString::fromStdString(dawn::Archetype(material, m_document).name()));
            }
            return;
        }
        forgetMaterialRows(item);
        removeRowsTogether(item, existing);
        // The new rows enter in one insertion: each announcement costs the views and proxies a
        // pass over every index they keep, which an undo of many instances multiplies.
        QList<QStandardItem*> rows;
        for (std::size_t slot = 0; slot < materials.size(); ++slot) {
            const dawn::Id material = materials[slot];
            if (!m_document->isOfType(Type::Material, material)) {
                continue;
            }
            QStandardItem* row =
                makeRow(material, Type::Material, dawn::Archetype(material, m_document).name());
            row->setData(QVariant::fromValue(static_cast<qulonglong>(slot)),
                         SceneGraphModel::MaterialSlotRole);
            rows.append(row);
            rememberMaterialRow(row);
        }
        enterRows(item, rows);
    }

    // Removes the children of `item` named in `children`, each run of neighbouring rows in one
    // removal, the last run first so that the earlier rows keep their numbers.
    static void removeRowsTogether(QStandardItem* item, const std::vector<QStandardItem*>& children) {
        std::vector<int> numbers;
        numbers.reserve(children.size());
        for (const QStandardItem* child : children) {
            numbers.push_back(child->row());
        }
        std::sort(numbers.begin(), numbers.end());
        while (!numbers.empty()) {
            int first = numbers.back();
            numbers.pop_back();
            int count = 1;
            while (!numbers.empty() && numbers.back() == first - 1) {
                first = numbers.back();
                numbers.pop_back();
                ++count;
            }
            item->removeRows(first, count);
        }
    }

    // During a step the definitions whose materials changed are gathered and their instances
    // found once, when the step is applied: placing a model of thousands of definitions changes
    // each one's materials, and a walk over every row per definition would cost the square of
    // their number.
    void refreshInstancesOf(dawn::Id definition) {
        if (m_stepDepth > 0) {
            m_staleDefinitions.insert(definition);
            return;
        }
        refreshInstancesOf(std::unordered_set<dawn::Id>{definition});
    }

    void refreshInstancesOf(const std::unordered_set<dawn::Id>& definitions) {
        if (definitions.empty()) {
            return;
        }
        for (const auto& [id, item] : m_rows) {
            if (rowKind(item) != Type::ObjectInstance) {
                continue;
            }
            const std::optional<dawn::ObjectDefinition> placed =
                dawn::ObjectInstance(id, m_document).definition();
            if (placed && definitions.contains(placed->entity())) {
                buildMaterialRows(item, placed->entity());
            }
        }
    }

    void rename(QStandardItem* item) {
        const std::optional<dawn::Id> id = identifierOf<dawn::Id>(item->data(ArchetypeIdRole));
        if (!id) {
            return;
        }
        if (!m_document->isOfType(Type::SceneGraphItem, *id) && !m_document->isOfType(Type::Material, *id)) {
            return;
        }
        renameFromRow(*item, dawn::Archetype(*id, m_document));
    }

public:
    [[nodiscard]] dawn::Document* document() const { return m_document; }

private:
    SceneGraphModel* m_model;
    dawn::Document* m_document;
    std::unordered_map<dawn::Id, QStandardItem*> m_rows;
    // The material rows of the instances, by the material each shows.
    std::unordered_map<dawn::Id, std::unordered_set<QStandardItem*>> m_materialRows;
    // Rows made before their group's row while the content is replaced, by group; owned here
    // until they enter the model.
    std::unordered_map<dawn::Id, std::vector<QStandardItem*>> m_waiting;
    // The hidden list of each visibility configuration as last announced, sorted.
    std::unordered_map<dawn::Id, std::vector<entt::entity>> m_hiddenLists;
    bool m_replacing = false;
    // How deep the history's steps being applied are nested, and the rows waiting
    // meanwhile: new rows in the order they came and the parent each enters under, and rows to
    // remove.
    int m_stepDepth = 0;
    std::vector<QStandardItem*> m_pendingOrder;
    std::unordered_map<QStandardItem*, QStandardItem*> m_pendingParents;
    std::vector<QStandardItem*> m_pendingRemovals;
    // Shown rows that move to another shown parent, in the order they moved, and the parent each
    // goes to; the instances whose material rows are out of date.
    std::vector<QStandardItem*> m_moveOrder;
    std::unordered_map<QStandardItem*, QStandardItem*> m_moveTargets;
    std::unordered_set<dawn::Id> m_staleMaterials;
    // The definitions whose materials changed during the step.
    std::unordered_set<dawn::Id> m_staleDefinitions;
};

SceneGraphModel::SceneGraphModel(dawn::Document* document, QObject* parent)
    : QStandardItemModel(parent), d(new SceneGraphModelPrivate(this, document)) {}

SceneGraphModel::~SceneGraphModel() {
    delete d;
}

QStringList SceneGraphModel::mimeTypes() const {
    return {QString::fromLatin1(mime::kSceneGraph)};
}

QMimeData* SceneGraphModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty()) {
        return new QMimeData;
    }
    const std::optional<dawn::Id> id = identifierOf<dawn::Id>(indexes.first().data(ArchetypeIdRole));
    if (!id) {
        return new QMimeData;
    }
    return toMimeData(QString::fromLatin1(mime::kSceneGraph), *id);
}

QVariant SceneGraphModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::ToolTipRole && QStandardItemModel::data(index, ArchetypeIdRole).isValid()) {
        return QStandardItemModel::data(index, Qt::DisplayRole);
    }
    return QStandardItemModel::data(index, role);
}

Qt::ItemFlags SceneGraphModel::flags(const QModelIndex& index) const {
    // The root takes drops (onto empty space) and nothing else.
    if (!index.isValid()) {
        return QStandardItemModel::flags(index) | Qt::ItemIsDropEnabled;
    }
    Qt::ItemFlags flags = QStandardItemModel::flags(index) | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
                          Qt::ItemIsDropEnabled;
    // A locked entity keeps its name: its row opens no editor.
    const std::optional<dawn::Id> id = identifierOf<dawn::Id>(index.data(ArchetypeIdRole));
    if (id && !canRename(dawn::Archetype(*id, d->document()))) {
        flags &= ~Qt::ItemIsEditable;
    }
    return flags;
}

} // namespace quorin::dusk
