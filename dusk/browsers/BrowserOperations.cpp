#include "dusk/browsers/BrowserOperations.h"

#include "dusk/core/FilePaths.h"
#include "dusk/core/Translate.h"

#include "api/ArchetypeList.h"
#include "api/Camera.h"
#include "api/ObjectInstance.h"
#include "document/Document.h"

#include "foundation/command/CommandBatch.h"
#include "foundation/command/CommandStack.h"

#include <QFileDialog>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QStandardPaths>

#include <algorithm>
#include <exception>
#include <vector>

namespace quorin::dusk::BrowserOperations {

namespace {

Q_LOGGING_CATEGORY(lcBrowsers, "dusk.browsers")

using Type = dawn::Archetype::Type;

// The object instances of the document, in document order, that place the definition.
std::vector<dawn::Id> instancesOf(dawn::Document& document, dawn::Id definition) {
    std::vector<dawn::Id> instances;
    for (const dawn::ObjectInstance& instance : dawn::getArchetypes<dawn::ObjectInstance>(document)) {
        const std::optional<dawn::ObjectDefinition> placed = instance.definition();
        if (placed && placed->entity() == definition) {
            instances.push_back(instance.entity());
        }
    }
    return instances;
}

// The focus cycle shared by every page: the definition last focused and its instances already
// framed, in the order they were.
struct FocusCycle {
    dawn::Document* document = nullptr;
    dawn::Id definition = entt::null;
    std::vector<dawn::Id> focused;
};

FocusCycle& focusCycle() {
    static FocusCycle cycle;
    return cycle;
}

} // namespace

bool canOfferDelete(const dawn::Document& document, dawn::Id entity) {
    const std::optional<Type> kind = document.typeOf(entity);
    if (!kind) {
        return false;
    }
    return *kind == Type::ObjectDefinition || document.canDestroy(*kind, entity);
}

bool deleteEntity(dawn::Document& document, dawn::Id entity) {
    const std::optional<Type> kind = document.typeOf(entity);
    if (!kind) {
        return false;
    }
    std::vector<dawn::Id> instances;
    if (*kind == Type::ObjectDefinition && document.useCount(*kind, entity) > 0) {
        instances = instancesOf(document, entity);
        // The definition can go only once nothing but these instances uses it, and every one of
        // them can go: checked before anything is destroyed, so the delete is all or nothing.
        if (document.useCount(*kind, entity) != instances.size()) {
            return false;
        }
        for (const dawn::Id instance : instances) {
            const std::optional<Type> instanceKind = document.typeOf(instance);
            if (!instanceKind || !document.canDestroy(*instanceKind, instance)) {
                return false;
            }
        }
    } else if (!document.canDestroy(*kind, entity)) {
        return false;
    }
    foundation::CommandStack& history = document.commandStack();
    const std::uint64_t stepsBefore = history.index();
    bool done = true;
    {
        const foundation::CommandBatch batch(document.commandStack(), true);
        for (const dawn::Id instance : instances) {
            done = done && document.destroy(*document.typeOf(instance), instance);
        }
        done = done && document.destroy(*kind, entity);
    }
    if (!done) {
        // A refusal the checks above did not foresee: the step made so far is taken back.
        qCWarning(lcBrowsers) << "Deleting entity" << static_cast<quint32>(entity) << "was refused; undone";
        if (history.index() > stepsBefore) {
            history.undo();
            history.processRequests();
        }
    }
    return done;
}

dawn::Id nextFocusInstance(dawn::Document& document, dawn::Id definition) {
    FocusCycle& cycle = focusCycle();
    if (cycle.document != &document || cycle.definition != definition) {
        cycle.focused.clear();
    }
    cycle.document = &document;
    cycle.definition = definition;
    const std::vector<dawn::Id> instances = instancesOf(document, definition);
    // An instance framed before and destroyed (or moved to another definition) since has no turn
    // left: the cycle keeps only live instances of the definition.
    const auto gone = [&instances](dawn::Id instance) {
        return std::find(instances.begin(), instances.end(), instance) == instances.end();
    };
    cycle.focused.erase(std::remove_if(cycle.focused.begin(), cycle.focused.end(), gone), cycle.focused.end());
    if (instances.empty()) {
        return entt::null;
    }
    dawn::Id chosen = entt::null;
    for (const dawn::Id instance : instances) {
        if (std::find(cycle.focused.begin(), cycle.focused.end(), instance) == cycle.focused.end()) {
            chosen = instance;
            break;
        }
    }
    if (chosen == entt::null) {
        // Every instance had its turn: start again with the first one framed.
        chosen = cycle.focused.front();
        cycle.focused.clear();
    }
    cycle.focused.push_back(chosen);
    return chosen;
}

bool focusNextInstance(dawn::Document& document, dawn::Id definition) {
    if (!document.currentCamera()) {
        return false;
    }
    const dawn::Id instance = nextFocusInstance(document, definition);
    return instance != entt::null && focusItem(document, instance);
}

bool focusItem(dawn::Document& document, dawn::Id item) {
    std::optional<dawn::Camera> camera = document.currentCamera();
    return camera && camera->focus(item);
}

void forgetFocusCycle() {
    focusCycle() = FocusCycle{};
}

bool exportPackage(dawn::Document& document, dawn::Id entity, const std::filesystem::path& path,
                   QWidget* parent) {
    try {
        document.exportPackage(entity, path);
        return true;
    } catch (const std::exception& error) {
        qCWarning(lcBrowsers) << "Export to" << fromFilePath(path) << "failed:" << error.what();
        QMessageBox::warning(
            parent, translate("Common", "TXT_ExportFailed", "Export failed"),
            translate("Common", "TXT_ExportFailedDetails", "The package could not be written to this file.") +
                QStringLiteral("\n\n") + QString::fromStdString(error.what()));
        return false;
    }
}

bool exportPackageAs(dawn::Document& document, dawn::Id entity, QWidget* parent) {
    const QString path = QFileDialog::getSaveFileName(
        nullptr, translate("Common", "TXT_SaveAs", "Save As..."),
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), QStringLiteral("*.medx"));
    if (path.isEmpty()) {
        return false;
    }
    // The chosen name may hold any character: it becomes a path as UTF-8, never through the
    // C++ locale.
    return exportPackage(document, entity, toFilePath(path), parent);
}

} // namespace quorin::dusk::BrowserOperations
