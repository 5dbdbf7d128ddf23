/*
 * Filters and sorts a source model by the words of a search text, remembering for each examined
 * source row whether it or a descendant matches. The base class asks filterAcceptsRow, which goes
 * through matches to the answers kept in m_matches. These are keyed by source index and hold for
 * one word list and one state of the source, so new words or a change signal from the source drop
 * them. During a hold, a running count of incoming rows may switch the base's dynamic sorting off
 * until the last release.
 */
#include "dusk/core/SearchProxyModel.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorin::dusk {

SearchProxyModel::SearchProxyModel(QAbstractItemModel* source, QObject* parent) : QSortFilterProxyModel(parent) {
    setFilterRole(Qt::DisplayRole);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    // A virtual call made while constructing runs this class's setSourceModel, even when a
    // subclass overrides it.
    setSourceModel(source);
}

SearchProxyModel::~SearchProxyModel() = default;

void SearchProxyModel::setSourceModel(QAbstractItemModel* source) {
    // Handlers left on the former source would go on dropping matches and counting held rows for a
    // model that is no longer shown.
    for (const QMetaObject::Connection& connection : std::as_const(m_sourceConnections)) {
        disconnect(connection);
    }
    m_sourceConnections.clear();
    forgetMatches();
    // Connected before the base connects its own handlers, so that the kept matches are
    // forgotten before the base filters the changed rows again.
    if (source != nullptr) {
        const auto forget = [this] { forgetMatches(); };
        // Rows 4 to 6 count as 3. The count may turn dynamic sorting off, which has to happen
        // before the base handles the same signal.
        const auto changing = [this](const QModelIndex& first, const QModelIndex& last) {
            forgetMatches();
            suspendOrderIfHeld(last.row() - first.row() + 1);
        };
        // Counted before the insertion, so that the batch which reaches the limit is itself placed
        // without sorting.
        const auto arriving = [this](const QModelIndex& /*parent*/, int first, int last) {
            forgetMatches();
            suspendOrderIfHeld(last - first + 1);
        };
        m_sourceConnections = {
            connect(source, &QAbstractItemModel::dataChanged, this, changing),
            connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, arriving),
            connect(source, &QAbstractItemModel::rowsInserted, this, forget),
            connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget),
            connect(source, &QAbstractItemModel::rowsRemoved, this, forget),
            connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, forget),
            connect(source, &QAbstractItemModel::rowsMoved, this, forget),
            connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this, forget),
            connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this, forget),
            connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, forget),
            connect(source, &QAbstractItemModel::layoutChanged, this, forget),
            connect(source, &QAbstractItemModel::modelAboutToBeReset, this, forget),
            connect(source, &QAbstractItemModel::modelReset, this, forget),
        };
    }
    QSortFilterProxyModel::setSourceModel(source);
}

void SearchProxyModel::setSearchText(const QString& text) {
    if (text == m_searchText) {
        return;
    }
    m_searchText = text;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // "Red  Lamp" gives "red" and "lamp". Typing a blank after "lamp" leaves the word list equal,
    // so the text changes without a new filter run.
    const QStringList words = text.simplified().toLower().split(blanks, Qt::SkipEmptyParts);
    if (words != m_words) {
        m_words = words;
        forgetMatches();
        refilter();
    }
    emit searchTextChanged();
}

void SearchProxyModel::holdOrder() {
    ++m_holds;
}

void SearchProxyModel::releaseOrder() {
    // A release without a hold does nothing, and an inner release only lowers the count.
    if (m_holds == 0 || --m_holds > 0) {
        return;
    }
    m_heldRows = 0;
    if (!m_orderSuspended) {
        return;
    }
    m_orderSuspended = false;
    // Sorts every row in one layout change; rows changed meanwhile were not filtered again.
    setDynamicSortFilter(true);
    if (!m_words.isEmpty()) {
        refilter();
    }
}

// A step that changes a few rows keeps sorting each as it comes: sorting every row once costs
// more than a few rows sorted one at a time.
void SearchProxyModel::suspendOrderIfHeld(int rows) {
    constexpr int kRowsSortedOneByOne = 32;
    // Where dynamic sorting is already off, m_orderSuspended stays false, so the release does not
    // switch on what this hold did not switch off.
    if (m_holds == 0 || m_orderSuspended || !dynamicSortFilter()) {
        return;
    }
    m_heldRows += rows;
    // The count runs over the whole hold: 20 rows and then 12 reach 32 and suspend the order,
    // while 31 in total do not.
    if (m_heldRows < kRowsSortedOneByOne) {
        return;
    }
    m_orderSuspended = true;
    setDynamicSortFilter(false);
}

void SearchProxyModel::refilter() {
    invalidate();
    emit refiltered();
}

bool SearchProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (m_words.isEmpty()) {
        return true;
    }
    return matches(sourceModel()->index(sourceRow, 0, sourceParent));
}

bool SearchProxyModel::matches(const QModelIndex& sourceIndex) const {
    if (sourceIndex.isValid()) {
        if (const auto known = m_matches.constFind(sourceIndex); known != m_matches.cend()) {
            return *known;
        }
    }
    // Both sides are in lower case, and a word may stand inside a longer one: "amp" is found in
    // "Lamp".
    const QString text = sourceIndex.data(filterRole()).toString().toLower();
    bool found =
        std::all_of(m_words.cbegin(), m_words.cend(), [&](const QString& word) { return text.contains(word); });
    if (!found && sourceIndex.isValid()) {
        // A parent stays visible while any of its descendants matches.
        const QAbstractItemModel* model = sourceModel();
        const int children = model->rowCount(sourceIndex);
        for (int row = 0; row < children && !found; ++row) {
            // The recursion keeps an answer for each descendant it visits and stops at the first
            // match, so later siblings are worked out only when the filter asks for them.
            found = matches(model->index(row, 0, sourceIndex));
        }
    }
    if (sourceIndex.isValid()) {
        m_matches.insert(sourceIndex, found);
    }
    return found;
}

} // namespace quorin::dusk
