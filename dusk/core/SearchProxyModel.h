#pragma once

#include <QHash>
#include <QModelIndex>
#include <QSortFilterProxyModel>
#include <QStringList>

namespace quorin::dusk {

// The proxy between a list's item model and its view that keeps the rows matching the words of
// a search line: a row passes when its text, or the text of one of its descendants, holds every
// word, in any order and any case.
//
// A change of the words filters the whole model again as one layout change, not as one removal
// or insertion per row: Qt updates every persistent index (a tree's expanded rows, the selection)
// on each removal, which made typing over a large expanded tree cost rows x expanded rows. The
// layout change maps each persistent index once, so a tree keeps its expanded rows and its
// selection where they still pass. Whether a row or a descendant matches is worked out once per
// row and kept until the words or the source model change.
class SearchProxyModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit SearchProxyModel(QAbstractItemModel* source, QObject* parent = nullptr);
    ~SearchProxyModel() override;

    void setSourceModel(QAbstractItemModel* source) override;

    [[nodiscard]] const QString& searchText() const { return m_searchText; }
    // Stores the text; the filter runs again only when its words changed.
    void setSearchText(const QString& text);

signals:
    void searchTextChanged();
    // Every row was filtered again (after the layout change).
    void refiltered();

protected:
    // Filters and sorts every row again in one layout change; for the subclasses' own criteria
    // too.
    void refilter();
    [[nodiscard]] bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    [[nodiscard]] bool matches(const QModelIndex& sourceIndex) const;
    void forgetMatches() { m_matches.clear(); }

    QString m_searchText;
    QStringList m_words;
    // Whether a source row, or one of its descendants, holds every word.
    mutable QHash<QModelIndex, bool> m_matches;
    QList<QMetaObject::Connection> m_sourceConnections;
};

} // namespace quorin::dusk
