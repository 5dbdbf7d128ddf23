/*
 * Holds one selection per context, as a list of identifiers of one kind, and passes it between
 * views, document and listeners. A list from a view or from the document's selection manager goes
 * to select, which stores it and emits selected; the connections made by bindSelectionModel then
 * update the views and write ids of document contexts to the selection manager. Because storing
 * comes before announcing, a non-empty list that comes back unchanged ends at the comparison in
 * select. m_mirroring keeps a view's update from returning as a user's choice, and
 * m_stepSelections holds document reports until a history step ends.
 */
#include "dusk/core/SelectionController.h"

#include "dusk/core/ModelController.h"

#include "document/Document.h"
#include "document/SelectionManager.h"

#include <QItemSelectionModel>
#include <QPointer>

#include <algorithm>
#include <map>
#include <optional>
#include <type_traits>
#include <unordered_set>
#include <utility>

namespace quorin::dusk {

namespace {

using Context = SelectionController::Context;

// The document contexts whose changes come back from the selection manager.
bool isMirroredDocumentContext(std::uint64_t mask) {
    constexpr std::uint64_t contexts[] = {0x8, 0x20, 0x600, 0x7000040, 0x10000000, 0x403ffbf4};
    // The whole mask has to equal an entry: 0x8 and 0x20 pass, but their combination 0x28 does
    // not.
    return std::find(std::begin(contexts), std::end(contexts), mask) != std::end(contexts);
}

// The stored selection read as kind T: empty when it is empty or its first element is not a T;
// otherwise the elements that are valid Ts, in order.
template <typename T> std::optional<std::vector<T>> readAs(const QVariantList& stored) {
    // The first element alone decides the kind. Later elements of another kind are left out below,
    // so a list that starts with a T still reads as a list of Ts.
    if (stored.isEmpty() || !identifierOf<T>(stored.front())) {
        return std::nullopt;
    }
    std::vector<T> list;
    list.reserve(static_cast<std::size_t>(stored.size()));
    for (const QVariant& value : stored) {
        if (std::optional<T> identifier = identifierOf<T>(value)) {
            list.push_back(std::move(*identifier));
        }
    }
    return list;
}

// The identifiers of kind T held in ArchetypeIdRole by the indexes, in order.
template <typename T> std::vector<T> identifiersIn(const QModelIndexList& indexes) {
    std::vector<T> list;
    list.reserve(static_cast<std::size_t>(indexes.size()));
    for (const QModelIndex& index : indexes) {
        if (std::optional<T> identifier = identifierOf<T>(index.data(ArchetypeIdRole))) {
            list.push_back(std::move(*identifier));
        }
    }
    return list;
}

// A text key per identifier, so that "the view shows exactly the list" is one hash lookup per
// selected row instead of a scan of the list.
std::string keyOf(dawn::Id id) {
    return std::to_string(static_cast<std::uint32_t>(id));
}
std::string keyOf(const foundation::Uid& uid) {
    return uid.toString();
}
std::string keyOf(const dawn::Uri& uri) {
    return uri.toString();
}
std::string keyOf(const dawn::MediaId& id) {
    return id.uuid;
}

// Selecting each element in turn with ClearAndSelect leaves only the last one selected and
// current; going straight to it gives the same view without a lookup per element.
template <typename T>
void mirrorLastRow(QItemSelectionModel* selectionModel, const ModelController* controller, const std::vector<T>& list) {
    // Needs a non-empty list, because of back(); mirror handles the empty one before it comes
    // here.
    selectionModel->setCurrentIndex(controller->indexOf(list.back()), QItemSelectionModel::ClearAndSelect);
}

// The valid rows as few ranges: the rows under one parent that follow each other make one.
QItemSelection selectionRangesOfRows(const QModelIndexList& rows) {
    // All valid rows have to belong to one model, since the last one seen builds every range.
    // Without a valid row the map stays empty and the null model is never used.
    const QAbstractItemModel* model = nullptr;
    std::map<QModelIndex, std::vector<int>> byParent;
    for (const QModelIndex& row : rows) {
        if (row.isValid()) {
            model = row.model();
            byParent[row.parent()].push_back(row.row());
        }
    }
    QItemSelection selection;
    for (auto& [parent, numbers] : byParent) {
        std::sort(numbers.begin(), numbers.end());
        // A repeated row number would break the test for consecutive numbers below and split or
        // repeat a range.
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        std::size_t first = 0;
        for (std::size_t i = 1; i <= numbers.size(); ++i) {
            // The extra pass at numbers.size() closes the last range. Rows 2, 3, 4 and 7 give 2 to
            // 4 when i reaches 7, and then 7 alone on the extra pass.
            if (i == numbers.size() || numbers[i] != numbers[i - 1] + 1) {
                selection.append(QItemSelectionRange(model->index(numbers[first], 0, parent),
                                                     model->index(numbers[i - 1], 0, parent)));
                first = i;
            }
        }
    }
    return selection;
}

// The rows of every entity of the list, the last one's row current. Lists of other kinds, which
// no view of several rows shows, get the last row only.
template <typename T>
void mirrorEveryRow(QItemSelectionModel* selectionModel, const ModelController* controller, const std::vector<T>& list) {
    if constexpr (std::is_same_v<T, dawn::Id>) {
        const QModelIndexList found = controller->indexesOf(list);
        // NoUpdate moves the current index without touching the selection; the select call after
        // it then replaces the whole selection in one change and leaves the current index where it
        // is.
        selectionModel->setCurrentIndex(found.back(), QItemSelectionModel::NoUpdate);
        selectionModel->select(selectionRangesOfRows(found), QItemSelectionModel::ClearAndSelect);
    } else {
        mirrorLastRow(selectionModel, controller, list);
    }
}

} // namespace

// The document must not be null: both observer bases are built from it before the body runs.
SelectionController::SelectionController(dawn::Document* document, QObject* parent)
    : Controller(document, parent),
      dawn::SelectionObserver(document->selectionManager()),
      dawn::DocumentObserver(*document) {
    registerItemMetaTypes();
    // Registered under its full name so that a queued connection can find the type of the signal's
    // argument by that name.
    qRegisterMetaType<Change>("quorin::dusk::SelectionController::Change");
}

SelectionController::~SelectionController() {
    m_pushedStates.clear();
    m_selections.clear();
}

// Replaces whatever the context held, of whatever kind. The kind is not stored apart: each
// QVariant carries its own type, from which readAs recovers it.
template <typename T> void SelectionController::store(Context context, const std::vector<T>& list) {
    StoredSelection stored;
    stored.reserve(static_cast<int>(list.size()));
    for (const T& identifier : list) {
        stored.push_back(QVariant::fromValue(identifier));
    }
    m_selections[context] = std::move(stored);
}

template <typename T> void SelectionController::announce(Context context, Change change, const std::vector<T>& list) {
    emit selected(context, change, list);
}

// Emits statePopped even when the stack was already empty, so a listener cannot take the signal as
// proof that an entry was removed.
void SelectionController::emptyStack() {
    m_pushedStates.clear();
    emit statePopped();
}

// The four overloads work alike. The pushed states are dropped even when the list turns out to be
// unchanged. An empty list never compares equal, because readAs gives no value for an empty store,
// so selecting nothing is announced each time; clearSelection, in contrast, stays silent when
// nothing was stored.
void SelectionController::select(Context context, const std::vector<dawn::Id>& ids) {
    emptyStack();
    if (readAs<dawn::Id>(m_selections[context]) == ids) {
        return;
    }
    // Stored before it is announced, so that a listener which reads the selection, or selects the
    // same ids again, already meets the new list.
    store(context, ids);
    announce(context, Selection, ids);
}

void SelectionController::select(Context context, const std::vector<foundation::Uid>& uids) {
    emptyStack();
    if (readAs<foundation::Uid>(m_selections[context]) == uids) {
        return;
    }
    store(context, uids);
    announce(context, Selection, uids);
}

void SelectionController::select(Context context, const std::vector<dawn::Uri>& uris) {
    emptyStack();
    if (readAs<dawn::Uri>(m_selections[context]) == uris) {
        return;
    }
    store(context, uris);
    announce(context, Selection, uris);
}

void SelectionController::select(Context context, const std::vector<dawn::MediaId>& ids) {
    emptyStack();
    if (readAs<dawn::MediaId>(m_selections[context]) == ids) {
        return;
    }
    store(context, ids);
    announce(context, Selection, ids);
}

// An empty selection has no first element to tell its kind, so the listeners of all four kinds are
// told.
void SelectionController::announceEmpty(Context context, Change change) {
    announce(context, change, std::vector<dawn::Id>{});
    announce(context, change, std::vector<foundation::Uid>{});
    announce(context, change, std::vector<dawn::Uri>{});
    announce(context, change, std::vector<dawn::MediaId>{});
}

// Returns false, with nothing emitted, when the list is empty or its first element is of none of
// the four kinds.
bool SelectionController::announceStored(Context context, Change change, const StoredSelection& stored) {
    if (const auto ids = readAs<dawn::Id>(stored)) {
        announce(context, change, *ids);
    } else if (const auto uids = readAs<foundation::Uid>(stored)) {
        announce(context, change, *uids);
    } else if (const auto uris = readAs<dawn::Uri>(stored)) {
        announce(context, change, *uris);
    } else if (const auto media = readAs<dawn::MediaId>(stored)) {
        announce(context, change, *media);
    } else {
        return false;
    }
    return true;
}

void SelectionController::clearSelection(Context context) {
    emptyStack();
    StoredSelection& stored = m_selections[context];
    if (stored.isEmpty()) {
        return;
    }
    // The reference is not used after this: listeners of the announcement may add contexts to
    // m_selections, which can move its entries.
    stored.clear();
    announceEmpty(context, Selection);
}

void SelectionController::setCurrentContext(Context context) {
    emptyStack();
    if (context == m_currentContext) {
        return;
    }
    m_currentContext = context;
    // A copy, since a listener may change m_selections while the list is being announced.
    const StoredSelection stored = m_selections[context];
    if (stored.isEmpty()) {
        // Sent as CurrentContext, which the view connections ignore: they act on Selection alone,
        // so switching contexts does not rewrite a view or the document.
        announceEmpty(context, CurrentContext);
        return;
    }
    static_cast<void>(announceStored(context, CurrentContext, stored));
}

namespace {

// False covers an unknown context, an empty selection and one of another kind alike; in each of
// these cases the output list keeps what it had.
template <typename T>
bool readStored(const QHash<Context, QVariantList>& selections, Context context, std::vector<T>& out) {
    const auto found = selections.constFind(context);
    if (found == selections.cend()) {
        return false;
    }
    std::optional<std::vector<T>> list = readAs<T>(*found);
    if (!list) {
        return false;
    }
    out = std::move(*list);
    return true;
}

} // namespace

bool SelectionController::selectedIds(Context context, std::vector<dawn::Id>& out) const {
    return readStored(m_selections, context, out);
}

bool SelectionController::selectedUids(Context context, std::vector<foundation::Uid>& out) const {
    return readStored(m_selections, context, out);
}

bool SelectionController::selectedUris(Context context, std::vector<dawn::Uri>& out) const {
    return readStored(m_selections, context, out);
}

bool SelectionController::selectedMediaIds(Context context, std::vector<dawn::MediaId>& out) const {
    return readStored(m_selections, context, out);
}

void SelectionController::pushState(Context context) {
    // Only a copy is kept; the selection and the current context stay as they are. A context that
    // was never stored is saved as an empty list.
    m_pushedStates.push_back({context, m_selections.value(context)});
    emit statePushed();
}

void SelectionController::popState() {
    if (m_pushedStates.empty()) {
        return;
    }
    // select and setCurrentContext both empty m_pushedStates, so the entries below the top are
    // kept aside and put back at the end. With A and B pushed, B is restored and A is left on the
    // stack.
    std::vector<PushedState> remaining = m_pushedStates;
    const PushedState top = remaining.back();
    remaining.pop_back();
    if (top.stored.isEmpty()) {
        // One call per kind, so that listeners of each kind hear that the selection is empty; none
        // is skipped, as an empty list never equals the stored one.
        select(top.context, std::vector<dawn::Id>{});
        select(top.context, std::vector<foundation::Uid>{});
        select(top.context, std::vector<dawn::Uri>{});
        select(top.context, std::vector<dawn::MediaId>{});
    } else if (const auto ids = readAs<dawn::Id>(top.stored)) {
        select(top.context, *ids);
    } else if (const auto uids = readAs<foundation::Uid>(top.stored)) {
        select(top.context, *uids);
    } else if (const auto uris = readAs<dawn::Uri>(top.stored)) {
        select(top.context, *uris);
    } else if (const auto media = readAs<dawn::MediaId>(top.stored)) {
        select(top.context, *media);
    }
    setCurrentContext(top.context);
    m_pushedStates = std::move(remaining);
    // The calls above have emitted statePopped too, while the stack was empty. This one comes
    // after the remaining entries are back in place.
    emit statePopped();
}

template <typename T>
void SelectionController::mirror(QItemSelectionModel* selectionModel, ModelController* controller,
                                 const std::vector<T>& list, Shown shown) {
    const QModelIndexList rows = selectionModel->selectedIndexes();
    // Rewriting a view that already shows the list would replace its selection and current row for
    // nothing. The counts are compared first, being cheaper than reading identifiers. With no rows
    // and an empty list the test below holds at once, and the view is left alone.
    if (static_cast<std::size_t>(rows.size()) == list.size()) {
        std::unordered_set<std::string> wanted;
        for (const T& identifier : list) {
            wanted.insert(keyOf(identifier));
        }
        const bool same = std::all_of(rows.cbegin(), rows.cend(), [&](const QModelIndex& index) {
            const std::optional<T> held = identifierOf<T>(index.data(ArchetypeIdRole));
            // An index without an identifier of kind T makes the view count as different.
            return held && wanted.count(keyOf(*held)) != 0;
        });
        if (same) {
            return;
        }
    }
    // The view's own notifications during the update are ours: the guard keeps them from
    // running the view handler, which would push each intermediate row as a user selection.
    const bool wasMirroring = std::exchange(m_mirroring, true);
    if (list.empty()) {
        // The selection model keeps the current index apart from the selected rows, so both have
        // to be cleared.
        selectionModel->clearCurrentIndex();
        selectionModel->clearSelection();
    } else if (shown == Shown::EveryRow) {
        mirrorEveryRow(selectionModel, controller, list);
    } else {
        mirrorLastRow(selectionModel, controller, list);
    }
    // The former value is put back rather than false, so that an update nested in another does not
    // lift the outer one's guard early.
    m_mirroring = wasMirroring;
}

template <typename T>
void SelectionController::connectMirror(Context context, QItemSelectionModel* selectionModel,
                                        ModelController* controller, Shown shown) {
    using Signal = void (SelectionController::*)(Context, Change, std::vector<T>);
    // The row finder may go before the view's selection model: then nothing is mirrored.
    const QPointer<ModelController> finder(controller);
    // The cast picks the overload of selected that carries lists of T. The selection model is the
    // connection's context object: Qt drops the connection when that object is destroyed, so the
    // captured raw pointer is not used afterwards.
    connect(this, static_cast<Signal>(&SelectionController::selected), selectionModel,
            [this, context, selectionModel, finder, shown](Context changed, Change change, const std::vector<T>& list) {
                if (changed == context && change == Selection && finder) {
                    mirror(selectionModel, finder.data(), list, shown);
                }
            });
}

void SelectionController::bindSelectionModel(Context context, QItemSelectionModel* selectionModel,
                                             ModelController* modelController, Shown shown) {
    // Starts from an empty store, so that the select at the end cannot find its list unchanged and
    // skip the announcement that fills the new view.
    m_selections[context] = StoredSelection();
    connect(selectionModel, &QItemSelectionModel::selectionChanged, this,
            [this, context, selectionModel](const QItemSelection& /*selected*/, const QItemSelection& deselected) {
                onViewSelectionChanged(context, *selectionModel, deselected);
            });
    using IdSignal = void (SelectionController::*)(Context, Change, std::vector<dawn::Id>);
    const QPointer<ModelController> finder(modelController);
    // Ids get their own connection instead of connectMirror, because for a document context they
    // also have to reach the selection manager.
    connect(this, static_cast<IdSignal>(&SelectionController::selected), selectionModel,
            [this, context, selectionModel, finder, shown](Context changed, Change change,
                                                           const std::vector<dawn::Id>& ids) {
                if (changed != context || change != Selection) {
                    return;
                }
                // Only the view's update needs the row finder; the document is still told after
                // the finder is gone.
                if (finder) {
                    mirror(selectionModel, finder.data(), ids, shown);
                }
                if (isDocumentContext(context)) {
                    static_cast<void>(document()->selectionManager().select(ids, static_cast<std::uint64_t>(context),
                                                                            dawn::SelectionManager::Replace));
                }
            });
    connectMirror<foundation::Uid>(context, selectionModel, modelController, shown);
    connectMirror<dawn::Uri>(context, selectionModel, modelController, shown);
    connectMirror<dawn::MediaId>(context, selectionModel, modelController, shown);
    if (isDocumentContext(context)) {
        // Comes last, when the connections exist: the announcement made by select is what brings
        // the document's present selection into the view.
        select(context, document()->selectionManager().selection(static_cast<std::uint64_t>(context)));
    }
}

// The view's whole selection is the user's: a change that added rows to a selection of several
// (Shift or Ctrl with a click) keeps the rows selected before it.
void SelectionController::onViewSelectionChanged(Context context, const QItemSelectionModel& selectionModel,
                                                 const QItemSelection& deselected) {
    // The change comes from mirror, not from the user, and the stored selection already holds the
    // list being shown.
    if (m_mirroring) {
        return;
    }
    QModelIndexList indexes = selectionModel.selectedIndexes();
    if (isDocumentContext(context)) {
        const std::vector<dawn::Id> ids = identifiersIn<dawn::Id>(indexes);
        // The document is asked before anything is stored here, because its answer decides which
        // rows are taken below.
        const auto accepted = document()->selectionManager().select(ids, static_cast<std::uint64_t>(context),
                                                                    dawn::SelectionManager::Replace);
        if (!accepted) {
            // The document refused: the rows the user just left are taken back.
            indexes = deselected.indexes();
        }
    }
    // The first index speaks for the whole selection: when it carries no identifier, the context
    // is cleared even if later rows have one.
    if (indexes.isEmpty() || !indexes.front().data(ArchetypeIdRole).isValid()) {
        clearSelection(context);
        return;
    }
    // The first identifier also fixes the kind, and identifiersIn leaves out rows of other kinds.
    // An identifier of none of the four kinds leaves the stored selection as it is.
    const QVariant first = indexes.front().data(ArchetypeIdRole);
    if (identifierOf<dawn::Id>(first)) {
        select(context, identifiersIn<dawn::Id>(indexes));
    } else if (identifierOf<dawn::Uri>(first)) {
        select(context, identifiersIn<dawn::Uri>(indexes));
    } else if (identifierOf<foundation::Uid>(first)) {
        select(context, identifiersIn<foundation::Uid>(indexes));
    } else if (identifierOf<dawn::MediaId>(first)) {
        select(context, identifiersIn<dawn::MediaId>(indexes));
    }
}

void SelectionController::selectionChanged(const std::vector<entt::entity>& selection, std::uint64_t context) {
    if (!isMirroredDocumentContext(context)) {
        return;
    }
    if (m_stepDepth > 0) {
        // Each report replaces the one before it for the same context. If a step reports ids 1,
        // then 1 and 2, then 3, only the list with 3 is selected when the step ends.
        m_stepSelections[context] = selection;
        return;
    }
    select(static_cast<Context>(context), selection);
}

void SelectionController::clearing() {
    // Emptied before anything is announced, so that a listener asking for a selection no longer
    // gets identifiers of the old content. The loop below runs over the detached copy, which
    // listeners cannot change.
    const QHash<Context, StoredSelection> previous = std::exchange(m_selections, {});
    // Reports still waiting name entities of the old content, and the end of the step would
    // otherwise select them.
    m_stepSelections.clear();
    // Checked here because emptyStack emits statePopped even for an empty stack.
    if (!m_pushedStates.empty()) {
        emptyStack();
    }
    // What the replaced content held is selected no more: the views and the inspector hear it.
    // The document's own contexts are told by the selection manager when it empties them; an
    // announcement here would make their views write the emptied selection into the document.
    for (auto stored = previous.cbegin(); stored != previous.cend(); ++stored) {
        if (!stored->isEmpty() && !isDocumentContext(stored.key())) {
            announceEmpty(stored.key(), Selection);
        }
    }
}

void SelectionController::historyStepStarting() {
    // Counted, since steps may nest: reports wait until the outermost step has been applied.
    ++m_stepDepth;
}

void SelectionController::historyStepApplied() {
    // A call without a matching start is ignored and cannot take the depth below zero.
    if (m_stepDepth == 0 || --m_stepDepth > 0) {
        return;
    }
    // Taken out before the loop: the depth is zero by now, so a report caused by one of these
    // selects goes straight to select and leaves the list being walked untouched.
    const auto reported = std::exchange(m_stepSelections, {});
    for (const auto& [context, selection] : reported) {
        select(static_cast<Context>(context), selection);
    }
}

} // namespace quorin::dusk
