#include "dusk/core/SearchProxyModel.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorin::dusk {

SearchProxyModel::SearchProxyModel(QAbstractItemModel* source, QObject* parent) : QSortFilterProxyModel(parent) {
    setFilterRole(Qt::DisplayRole);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    setSourceModel(source);
}

SearchProxyModel::~SearchProxyModel() = default;

void SearchProxyModel::setSearchText(const QString& text) {
    if (text == m_searchText) {
        return;
    }
    m_searchText = text;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = text.simplified().toLower().split(blanks, Qt::SkipEmptyParts);
    if (words != m_words) {
        m_words = words;
        invalidateFilter();
    }
    emit searchTextChanged();
}

bool SearchProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (m_words.isEmpty()) {
        return true;
    }
    return matches(sourceModel()->index(sourceRow, 0, sourceParent));
}

bool SearchProxyModel::matches(const QModelIndex& sourceIndex) const {
    const QString text = sourceIndex.data(filterRole()).toString().toLower();
    const bool holdsEveryWord =
        std::all_of(m_words.cbegin(), m_words.cend(), [&](const QString& word) { return text.contains(word); });
    if (holdsEveryWord) {
        return true;
    }
    if (!sourceIndex.isValid()) {
        return false;
    }
    // A parent stays visible while any of its descendants matches.
    const QAbstractItemModel* model = sourceModel();
    const int children = model->rowCount(sourceIndex);
    for (int row = 0; row < children; ++row) {
        if (matches(model->index(row, 0, sourceIndex))) {
            return true;
        }
    }
    return false;
}

} // namespace quorin::dusk
