/*
 * Builds the create, purge and script actions, and carries out what they trigger. The constructor
 * requests one create action per listed kind. Each goes into a cache, so a later request for the
 * same kind gets the same object. All the actions share one enabled condition, that the document
 * is ready, and a document observer has the controller update them when the content is cleared,
 * given its defaults or loaded. A create action first adds the archetype through the document, and
 * then selects it or places an instance when its kind calls for that.
 */
#include "dusk/shell/ToolsMenuController.h"

#include "dusk/core/EngineController.h"
#include "dusk/core/MenuText.h"
#include "dusk/core/SelectionController.h"
#include "dusk/shell/AppController.h"

#include "api/Camera.h"
#include "document/Document.h"
#include "document/observers/DocumentObserver.h"
#include "script/LuaEngine.h"

#include "noon/widgets/Action.h"

#include <QFileDialog>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QStandardPaths>

#include <map>

namespace quorin::dusk {

Q_LOGGING_CATEGORY(toolsMenuCategory, "ui.toolsMenuController")

namespace {

using Type = dawn::Archetype::Type;

// The label of each kind that can be created, read once for the run.
const std::map<std::uint64_t, QString>& createActionTexts() {
    // Built on the first call rather than at program start. A kind missing here gets no create
    // action. The camera has a label but is not in the constructor's list, so its action is made
    // only when createAction is asked for it.
    static const std::map<std::uint64_t, QString> texts = {
        {static_cast<std::uint64_t>(Type::Camera), menuText(42)},
        {static_cast<std::uint64_t>(Type::Environment), menuText(39)},
        {static_cast<std::uint64_t>(Type::GroupInstance), menuText(38)},
        {static_cast<std::uint64_t>(Type::LightDefinition), menuText(41)},
        {static_cast<std::uint64_t>(Type::Material), menuText(40)},
        {static_cast<std::uint64_t>(Type::VisibilityConfig), menuText(37)},
    };
    return texts;
}

} // namespace

// Callbacks of the actions point to this object, while the actions are children of the controller.
// When the controller is destroyed, this object goes first and the QObject base deletes the
// actions after it, so none may be triggered in between.
struct ToolsMenuController::Impl final : public dawn::DocumentObserver {
    Impl(ToolsMenuController& owner, AppController& application)
        : DocumentObserver(application.document()), document(application.document()), controller(owner),
          app(application) {}

    void clearing() override { controller.updateActions(); }
    void defaultsCreated() override { controller.updateActions(); }
    void loaded(const std::filesystem::path& /*path*/) override { controller.updateActions(); }

    // The action is owned by the controller but not yet added to its list: callers that want it
    // there pass it to addAction themselves.
    noon::Action* makeAction(const QString& text, std::function<void()> onTriggered) {
        auto* action = new noon::Action(text, &controller);
        action->setAutoRepeat(false);
        action->setEnabledCondition([this] { return document.isReady(); });
        action->setOnTriggered(std::move(onTriggered));
        return action;
    }

    noon::Action* createAction(std::uint64_t kind);
    void create(std::uint64_t kind);
    void runLuaScript();

    dawn::Document& document;
    ToolsMenuController& controller;
    AppController& app;
    std::map<std::uint64_t, noon::Action*> createActions;
    noon::Action* purgeUnusedAction = nullptr;
    noon::Action* runLuaScriptAction = nullptr;
};

noon::Action* ToolsMenuController::Impl::createAction(std::uint64_t kind) {
    // The map holds plain pointers; the controller owns the actions as their parent.
    if (const auto cached = createActions.find(kind); cached != createActions.end()) {
        return cached->second;
    }
    const auto& texts = createActionTexts();
    const auto text = texts.find(kind);
    // Nothing is cached for an unknown kind, so each further request logs the warning again.
    if (text == texts.end()) {
        qCWarning(toolsMenuCategory, "No create command for the kind 0x%llx.",
                  static_cast<unsigned long long>(kind));
        return nullptr;
    }
    // The kind is captured by value because the callback outlives this call.
    noon::Action* action = makeAction(text->second, [this, kind] { create(kind); });
    createActions.emplace(kind, action);
    return action;
}

// Kinds other than Material and LightDefinition are finished once the document has made the
// archetype; those two go on with the new entity.
void ToolsMenuController::Impl::create(std::uint64_t kind) {
    const entt::entity created = document.createArchetype(static_cast<Type>(kind));
    // Without an entity there is nothing to select or place, so both follow-ups are skipped.
    if (created == entt::null) {
        return;
    }
    if (kind == static_cast<std::uint64_t>(Type::Material)) {
        // The new material is selected where materials are listed, and its inspector shows it,
        // as when the pipette picks one.
        SelectionController& selection = app.selectionController();
        // The same one-element list goes to both contexts, and the current context is switched
        // only after both hold the new material.
        const std::vector<dawn::Id> material{created};
        selection.select(SelectionController::ProjectAssetsContext, material);
        selection.select(SelectionController::ResourceContext, material);
        selection.setCurrentContext(SelectionController::ResourceContext);
        return;
    }
    if (kind != static_cast<std::uint64_t>(Type::LightDefinition)) {
        return;
    }
    // A new light stands at the current camera's target; without a camera it stays a definition.
    if (const std::optional<dawn::Camera> camera = document.currentCamera()) {
        document.instantiate(created, camera->target(), entt::null);
    }
}

void ToolsMenuController::Impl::runLuaScript() {
    const QString path = QFileDialog::getOpenFileName(
        nullptr, menuText(44), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        QStringLiteral("Lua script (*.lua)"));
    // The path is empty when the user closes the dialog without choosing a file.
    if (path.isEmpty()) {
        return;
    }
    // The result box waits for this call to return. A run watch on the engine may handle waiting
    // events between slices of the run, so other actions can be triggered before then.
    const bool succeeded = app.engineController().luaEngine().runFile(path.toStdString());
    QMessageBox box(succeeded ? QMessageBox::Information : QMessageBox::Warning, QStringLiteral("Lua Script"),
                    succeeded ? QStringLiteral("Successful Lua script execution.")
                              : QStringLiteral("Error when executing Lua script."),
                    QMessageBox::Ok);
    box.exec();
}

ToolsMenuController::ToolsMenuController(AppController* controller, QObject* parent)
    : QObject(parent), IMenuController(&controller->commandManager()),
      m_impl(std::make_unique<Impl>(*this, *controller)) {
    setName(menuText(35));
    // This list sets the order in which the actions are added; the label map is sorted by numeric
    // kind instead. A kind put here also needs a label in createActionTexts, or addAction would be
    // given null.
    for (const Type kind : {Type::VisibilityConfig, Type::GroupInstance, Type::Environment, Type::Material,
                            Type::LightDefinition}) {
        addAction(m_impl->createAction(static_cast<std::uint64_t>(kind)));
    }
    m_impl->purgeUnusedAction = m_impl->makeAction(menuText(43), [this] { m_impl->document.cleanProject(); });
    addAction(m_impl->purgeUnusedAction);
    m_impl->runLuaScriptAction = m_impl->makeAction(menuText(44), [this] { m_impl->runLuaScript(); });
    addAction(m_impl->runLuaScriptAction);
}

ToolsMenuController::~ToolsMenuController() = default;

// A first request for the camera makes an action with menuText(42) and caches it; a second returns
// the same pointer. Such a late action is not passed to addAction.
noon::Action* ToolsMenuController::createAction(std::uint64_t kind) {
    return m_impl->createAction(kind);
}

noon::Action* ToolsMenuController::purgeUnusedAction() const {
    return m_impl->purgeUnusedAction;
}

noon::Action* ToolsMenuController::runLuaScriptAction() const {
    return m_impl->runLuaScriptAction;
}

} // namespace quorin::dusk
