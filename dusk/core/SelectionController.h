#pragma once

#include "dusk/core/Controller.h"
#include "dusk/core/ItemRoles.h"

#include "document/SelectionObserver.h"
#include "document/observers/DocumentObserver.h"

#include <QHash>
#include <QVariantList>

#include <cstdint>
#include <map>
#include <vector>

class QItemSelection;
class QItemSelectionModel;

namespace quorin::dusk {

class ModelController;

// The one place where the interface keeps the selection: one stored selection per selection
// context, the current context, the views bound to each context kept in step with it, and the
// six document contexts mirrored both ways with the document's selection manager. Every change
// is announced with `selected`. GUI thread only; all connections are direct.
class SelectionController : public Controller,
                            public dawn::SelectionObserver,
                            public dawn::DocumentObserver {
    Q_OBJECT

public:
    // Below 2^32 an Archetype::Type mask (a document context); above, an interface context.
    using Context = std::int64_t;

    enum Change : std::int32_t {
        Selection = 1,
        CurrentContext = 2,
    };

    // The document contexts the selection manager keeps.
    static constexpr Context EnvironmentContext = 0x8;
    static constexpr Context CameraContext = 0x20;
    static constexpr Context RenderContext = 0x600;
    static constexpr Context SceneGraphContext = 0x7000040;
    static constexpr Context VisibilityConfigContext = 0x10000000;
    static constexpr Context ProjectAssetsContext = 0x403ffbf4;

    // The interface contexts, which never reach the document.
    static constexpr Context LibraryContext = 0x100000001;
    static constexpr Context MediaStoreContext = 0x100000002;
    static constexpr Context EditContext = 0x100000003;
    static constexpr Context ActivityContext = 0x100000004;
    static constexpr Context AuxiliaryContext = 0x100000005;
    static constexpr Context ResourceContext = 0x100000006;
    static constexpr Context InitialContext = 0x100000007;

    SelectionController(dawn::Document* document, QObject* parent = nullptr);
    ~SelectionController() override;

    // What a bound view shows of its context's selection: the row of the last element as its
    // current and only selected row (a view of one choice), or the rows of every element with
    // the last one's row current (a view of several).
    enum class Shown { LastRow, EveryRow };

    [[nodiscard]] static bool isDocumentContext(Context context) { return context < (Context{1} << 32); }

    // Keeps the view of `selectionModel` in step with the context; `modelController` finds the
    // rows of the model the view shows. The user's selection in the view is the view's whole
    // selection, whatever rows a change added or removed.
    void bindSelectionModel(Context context, QItemSelectionModel* selectionModel, ModelController* modelController,
                            Shown shown = Shown::LastRow);

    // Store the selection of the context and announce it, unless it is already stored.
    void select(Context context, const std::vector<dawn::Id>& ids);
    void select(Context context, const std::vector<foundation::Uid>& uids);
    void select(Context context, const std::vector<dawn::Uri>& uris);
    void select(Context context, const std::vector<dawn::MediaId>& ids);
    void clearSelection(Context context);

    void setCurrentContext(Context context);
    [[nodiscard]] Context currentContext() const { return m_currentContext; }

    // The stored selection of the context read as one kind; false when nothing of that kind is
    // stored. They create no entry.
    [[nodiscard]] bool selectedIds(Context context, std::vector<dawn::Id>& out) const;
    [[nodiscard]] bool selectedUids(Context context, std::vector<foundation::Uid>& out) const;
    [[nodiscard]] bool selectedUris(Context context, std::vector<dawn::Uri>& out) const;
    [[nodiscard]] bool selectedMediaIds(Context context, std::vector<dawn::MediaId>& out) const;

    [[nodiscard]] bool hasPushedState() const { return !m_pushedStates.empty(); }
    // Keeps the context with its stored selection, for popState to come back to; called after
    // leaving that context, since every selection or context change empties the stack.
    void pushState(Context context);
    void popState();

    // dawn::SelectionObserver
    void selectionChanged(const std::vector<entt::entity>& selection, std::uint64_t context) override;
    // dawn::DocumentObserver: the content goes, and every context with it; each interface context
    // that held a selection is announced empty (the document announces its own contexts).
    void clearing() override;
    // While an undo or a redo is applied, the document's selection may change once per entity
    // it takes or gives back; only where it ends is stored, announced and shown.
    void historyStepStarting() override;
    void historyStepApplied() override;

signals:
    void statePushed();
    void statePopped();
    void selected(quorin::dusk::SelectionController::Context context, quorin::dusk::SelectionController::Change change,
                  std::vector<quorin::dawn::Id> selection);
    void selected(quorin::dusk::SelectionController::Context context, quorin::dusk::SelectionController::Change change,
                  std::vector<quorin::foundation::Uid> selection);
    void selected(quorin::dusk::SelectionController::Context context, quorin::dusk::SelectionController::Change change,
                  std::vector<quorin::dawn::Uri> selection);
    void selected(quorin::dusk::SelectionController::Context context, quorin::dusk::SelectionController::Change change,
                  std::vector<quorin::dawn::MediaId> selection);
    void highlightSubmesh(quorin::dawn::Id objectDefinitionId, int index);

private:
    using StoredSelection = QVariantList;
    struct PushedState {
        Context context;
        StoredSelection stored;
    };

    template <typename T> void store(Context context, const std::vector<T>& list);
    template <typename T> void announce(Context context, Change change, const std::vector<T>& list);
    template <typename T> void mirror(QItemSelectionModel* selectionModel, ModelController* controller,
                                      const std::vector<T>& list, Shown shown);
    template <typename T> void connectMirror(Context context, QItemSelectionModel* selectionModel,
                                             ModelController* controller, Shown shown);
    void announceEmpty(Context context, Change change);
    // Announces the first kind the stored selection reads as; false when it reads as none.
    bool announceStored(Context context, Change change, const StoredSelection& stored);
    void emptyStack();
    void onViewSelectionChanged(Context context, const QItemSelectionModel& selectionModel,
                                const QItemSelection& deselected);

    QHash<Context, StoredSelection> m_selections;
    Context m_currentContext = InitialContext;
    std::vector<PushedState> m_pushedStates;
    // Set while a selection is being mirrored into a view: the view's own change notifications
    // are then the controller's doing and must not come back as user selections.
    bool m_mirroring = false;
    // How deep the history's steps being applied are nested, and the last selection the document
    // reported meanwhile for each context.
    int m_stepDepth = 0;
    std::map<std::uint64_t, std::vector<dawn::Id>> m_stepSelections;
};

} // namespace quorin::dusk

Q_DECLARE_METATYPE(quorin::dusk::SelectionController::Change)
