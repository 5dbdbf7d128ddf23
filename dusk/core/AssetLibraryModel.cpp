#include "dusk/core/AssetLibraryModel.h"

#include "dusk/core/AssetHelper.h"
#include "dusk/core/ItemRoles.h"
#include "dusk/core/StandardItems.h"

#include "asset/AssetLibrary.h"
#include "asset/ImporterObserver.h"
#include "document/Document.h"
#include "document/observers/DocumentObserver.h"

#include <QHash>
#include <QIcon>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quorin::dusk {

// The library side of the model: it hears imports and assets come and go and keeps the rows.
// Assets are keyed by the text of their address.
class AssetLibraryModelPrivate : public QObject, public dawn::ImporterObserver, public dawn::DocumentObserver {
public:
    AssetLibraryModelPrivate(AssetLibraryModel* model, dawn::Document* document)
        : dawn::ImporterObserver(document->assetLibrary()), dawn::DocumentObserver(*document), m_model(model),
          m_document(document) {
        registerItemMetaTypes();
        qRegisterMetaType<AssetLibraryModel::State>("quorin::dusk::AssetLibraryModel::State");
        m_filler.setInterval(0);
        QObject::connect(&m_filler, &QTimer::timeout, this, [this] { makePendingBlock(); });
        dawn::AssetLibrary& library = document->assetLibrary();
        for (const foundation::Uid& id : library.importers()) {
            importerAdded(library, id);
            for (const dawn::Uri& uri : library.importerAssets(id)) {
                addAsset(id, uri);
            }
        }
    }

    ~AssetLibraryModelPrivate() {
        m_topLevel.clear();
        m_dependencies.clear();
        m_imports.clear();
    }

    void importerAdded(dawn::AssetLibrary& library, const foundation::Uid& id) override {
        if (m_imports.contains(key(id))) {
            return;
        }
        if (const auto descriptor = library.importerDescriptor(id)) {
            addImportRow(*descriptor);
        }
    }

    void importerRemoved(dawn::AssetLibrary& /*library*/, const foundation::Uid& id) override {
        // Rows still waiting for the import's row would otherwise land at the top of the tree.
        for (const PendingAsset& pending : m_pending) {
            if (pending.importer == id) {
                m_pendingTexts.erase(pending.uri.toString());
            }
        }
        const auto found = m_imports.find(key(id));
        if (found == m_imports.end()) {
            return;
        }
        QStandardItem* row = found->second;
        m_imports.erase(found);
        dissolveItem(row);
    }

    // An asset told alone while blocks are pending waits behind them, so that rows keep the
    // library's order.
    void assetAdded(dawn::AssetLibrary& /*library*/, const foundation::Uid& id, const dawn::Uri& uri) override {
        if (m_pending.empty()) {
            addAsset(id, uri);
        } else {
            enqueue(id, uri);
        }
    }

    // The first block of rows joins the model now, the others one per pass of the event loop.
    void assetsAdded(dawn::AssetLibrary& /*library*/, const foundation::Uid& id,
                     const std::vector<dawn::Uri>& uris) override {
        const bool waiting = !m_pending.empty();
        for (const dawn::Uri& uri : uris) {
            enqueue(id, uri);
        }
        if (!waiting) {
            makePendingBlock();
        }
    }

    void assetRemoved(dawn::AssetLibrary& /*library*/, const foundation::Uid& /*id*/, const dawn::Uri& uri) override {
        m_pendingTexts.erase(uri.toString());
        removeAsset(uri);
    }

    // The import's row leaves the model while the rows of its assets go, last first, and comes
    // back after them: the views hear of two changes instead of one for each row.
    void assetsRemoved(dawn::AssetLibrary& /*library*/, const foundation::Uid& id,
                       const std::vector<dawn::Uri>& uris) override {
        for (const dawn::Uri& uri : uris) {
            m_pendingTexts.erase(uri.toString());
        }
        const auto import = m_imports.find(key(id));
        QStandardItem* root = m_model->invisibleRootItem();
        QStandardItem* row = import != m_imports.end() ? import->second : nullptr;
        const int position = row != nullptr ? row->row() : -1;
        if (row != nullptr) {
            static_cast<void>(root->takeRow(position));
        }
        for (auto uri = uris.rbegin(); uri != uris.rend(); ++uri) {
            removeAsset(*uri);
        }
        if (row != nullptr) {
            root->insertRow(position, row);
        }
    }

    void importFailed(const dawn::ImporterDescriptor& descriptor) override {
        const auto found = m_imports.find(key(descriptor.id));
        QStandardItem* row = found != m_imports.end() ? found->second : addImportRow(descriptor);
        row->setData(2, AssetLibraryModel::StateRole);
    }

    void clearing() override {
        m_pending.clear();
        m_pendingTexts.clear();
        m_filler.stop();
        m_model->beginResetModel();
        removeChildRows(m_model->invisibleRootItem());
        m_topLevel.clear();
        m_dependencies.clear();
        m_imports.clear();
        m_model->endResetModel();
    }

    [[nodiscard]] bool isFilling() const { return !m_pending.empty(); }

private:
    static std::string key(const foundation::Uid& id) { return id.toString(); }

    void enqueue(const foundation::Uid& importer, const dawn::Uri& uri) {
        std::string text = uri.toString();
        if (m_pendingTexts.insert(text).second) {
            m_pending.push_back(PendingAsset{importer, uri, std::move(text)});
        }
    }

    // Makes the rows of the next `kRowBlock` pending assets apart from the model; those of one
    // import join it in one insertion, since the views and proxies over the model work through
    // the rows at each insertion they hear of. Assets removed meanwhile are passed over.
    void makePendingBlock() {
        int made = 0;
        while (!m_pending.empty() && made < AssetLibraryModel::kRowBlock) {
            const foundation::Uid importer = m_pending.front().importer;
            std::vector<QStandardItem*> rows;
            m_madeRows = &rows;
            while (!m_pending.empty() && made < AssetLibraryModel::kRowBlock &&
                   m_pending.front().importer == importer) {
                PendingAsset pending = std::move(m_pending.front());
                m_pending.pop_front();
                if (m_pendingTexts.erase(pending.text) != 0) {
                    addAsset(importer, pending.uri);
                    ++made;
                }
            }
            m_madeRows = nullptr;
            QList<QStandardItem*> top;
            top.reserve(static_cast<int>(rows.size()));
            for (QStandardItem* row : rows) {
                // A row taken in since by a row made after it is in place already.
                if (row->parent() == nullptr) {
                    top.append(row);
                }
            }
            appendTree(importRow(importer), top);
        }
        if (m_pending.empty()) {
            m_filler.stop();
        } else if (!m_filler.isActive()) {
            m_filler.start();
        }
    }

    // One icon object per path: rows share it instead of each loading its own.
    QIcon icon(const QString& path) {
        auto found = m_icons.constFind(path);
        if (found == m_icons.cend()) {
            found = m_icons.insert(path, QIcon(path));
        }
        return *found;
    }

    QStandardItem* addImportRow(const dawn::ImporterDescriptor& descriptor) {
        const QString name = QString::fromStdString(descriptor.name);
        QStandardItem* row = makeItem(name, icon(AssetHelper::importerTypeIconPath(descriptor.type)));
        row->setData(QVariant::fromValue(descriptor.id), ArchetypeIdRole);
        row->setData(QVariant::fromValue(descriptor.type), AssetLibraryModel::ImporterTypeRole);
        m_imports.emplace(key(descriptor.id), row);
        m_model->invisibleRootItem()->appendRow(row);
        return row;
    }

    // Appends the rows under `parent` in one insertion, then the rows below each of them in the
    // same way. QStandardItem::appendRows gives its rows the model but not the rows below them, so
    // those are taken off first and join afterwards.
    static void appendTree(QStandardItem* parent, const QList<QStandardItem*>& rows) {
        std::vector<QList<QStandardItem*>> below(static_cast<std::size_t>(rows.size()));
        for (int index = 0; index < rows.size(); ++index) {
            QStandardItem* row = rows[index];
            QList<QStandardItem*>& children = below[static_cast<std::size_t>(index)];
            for (int child = row->rowCount() - 1; child >= 0; --child) {
                children.prepend(row->takeRow(child).front());
            }
        }
        parent->appendRows(rows);
        for (int index = 0; index < rows.size(); ++index) {
            if (!below[static_cast<std::size_t>(index)].isEmpty()) {
                appendTree(rows[index], below[static_cast<std::size_t>(index)]);
            }
        }
    }

    // The row of the import, or the root when the import has none.
    QStandardItem* importRow(const foundation::Uid& importer) const {
        const auto import = m_imports.find(key(importer));
        return import != m_imports.end() ? import->second : m_model->invisibleRootItem();
    }

    void addAsset(const foundation::Uid& importer, const dawn::Uri& uri) {
        if (m_topLevel.contains(uri.toString()) || m_dependencies.contains(uri.toString())) {
            return;
        }
        std::unordered_set<std::string> path;
        static_cast<void>(makeAssetRow(importer, uri, false, path));
    }

    // The row of the asset with the rows of what it depends on; null when the library has no
    // descriptor for it. `path` holds the assets whose rows are being made above this one: an
    // asset that (through others) depends on itself gets no second row inside its own, so a
    // cycle in the library's dependencies ends instead of recursing without end.
    QStandardItem* makeAssetRow(const foundation::Uid& importer, const dawn::Uri& uri, bool nested,
                                std::unordered_set<std::string>& path) {
        const dawn::AssetLibrary& library = m_document->assetLibrary();
        const auto descriptor = library.assetDescriptor(uri);
        if (!descriptor) {
            return nullptr;
        }
        const std::string text = uri.toString();
        QStandardItem* row = makeItem(QString::fromStdString(descriptor->name),
                                      icon(AssetHelper::assetItemIconPath(descriptor->type)));
        row->setData(QVariant::fromValue(uri), ArchetypeIdRole);
        row->setData(QVariant::fromValue(descriptor->type), TypeRole);
        row->setData(QVariant::fromValue(static_cast<AssetLibraryModel::State>(descriptor->state)),
                     AssetLibraryModel::StateRole);
        // A nested row is placed by its caller, a top-level one under the import, at once or with
        // the block it was made in.
        if (nested) {
            m_dependencies[text].push_back(row);
        } else {
            m_topLevel.emplace(text, row);
            if (m_madeRows != nullptr) {
                m_madeRows->push_back(row);
            } else {
                moveItem(row, importRow(importer));
            }
        }
        path.insert(text);
        for (const dawn::Uri& dependency : library.assetDependencies(uri)) {
            const std::string dependencyText = dependency.toString();
            if (path.count(dependencyText) != 0) {
                continue;
            }
            QStandardItem* child = nullptr;
            const auto topLevel = m_topLevel.find(dependencyText);
            if (topLevel != m_topLevel.end()) {
                child = topLevel->second;
                m_topLevel.erase(topLevel);
                m_dependencies[dependencyText].push_back(child);
            } else {
                child = makeAssetRow(importer, dependency, true, path);
            }
            if (child != nullptr) {
                moveItem(child, row);
            }
        }
        path.erase(text);
        return row;
    }

    void forgetDependencyRow(const std::string& text, QStandardItem* row) {
        const auto found = m_dependencies.find(text);
        if (found == m_dependencies.end()) {
            return;
        }
        auto& rows = found->second;
        rows.erase(std::remove(rows.begin(), rows.end(), row), rows.end());
        if (rows.empty()) {
            m_dependencies.erase(found);
        }
    }

    void removeAsset(const dawn::Uri& uri) {
        const std::string text = uri.toString();
        if (const auto found = m_dependencies.find(text); found != m_dependencies.end()) {
            const std::vector<QStandardItem*> rows = std::move(found->second);
            m_dependencies.erase(found);
            for (QStandardItem* row : rows) {
                dissolveItem(row);
            }
        }
        const auto topLevel = m_topLevel.find(text);
        if (topLevel == m_topLevel.end()) {
            return;
        }
        QStandardItem* row = topLevel->second;
        QStandardItem* parent = row->parent() != nullptr ? row->parent() : m_model->invisibleRootItem();
        while (row->rowCount() > 0) {
            QStandardItem* child = row->child(0);
            const auto childUri = identifierOf<dawn::Uri>(child->data(ArchetypeIdRole));
            const std::string childText = childUri ? childUri->toString() : std::string();
            forgetDependencyRow(childText, child);
            if (childUri && !m_topLevel.contains(childText)) {
                m_topLevel.emplace(childText, child);
                moveItem(child, parent);
            } else {
                dissolveItem(child);
            }
        }
        m_topLevel.erase(text);
        dissolveItem(row);
    }

    AssetLibraryModel* m_model;
    dawn::Document* m_document;
    std::unordered_map<std::string, QStandardItem*> m_imports;
    std::unordered_map<std::string, QStandardItem*> m_topLevel;
    std::unordered_map<std::string, std::vector<QStandardItem*>> m_dependencies;
    QHash<QString, QIcon> m_icons;
    // While the assets of one import are added in one block: the top-level rows made for it,
    // not yet in the model.
    std::vector<QStandardItem*>* m_madeRows = nullptr;
    // The assets whose rows wait for their block, in the order told, and the texts of their
    // addresses; an entry whose text has left the set was removed before its block came.
    struct PendingAsset {
        foundation::Uid importer;
        dawn::Uri uri;
        std::string text;
    };
    std::deque<PendingAsset> m_pending;
    std::unordered_set<std::string> m_pendingTexts;
    // Makes the next block at each pass of the event loop while assets wait.
    QTimer m_filler;
};

AssetLibraryModel::AssetLibraryModel(dawn::Document* document, QObject* parent)
    : QStandardItemModel(parent), d(new AssetLibraryModelPrivate(this, document)) {}

AssetLibraryModel::~AssetLibraryModel() {
    delete d;
}

bool AssetLibraryModel::isFilling() const {
    return d->isFilling();
}

} // namespace quorin::dusk
