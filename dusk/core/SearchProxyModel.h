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

    // While held (holds nest), rows the source adds take the end of their parent's rows and rows
    // it changes keep their place; the last release sorts every row once, and filters them again
    // when a search is under way, in one layout change. Sorting each row as it comes or changes
    // makes a layout change each, which a step that adds or names thousands of rows multiplies by
    // the rows shown. A hold in which the source changed only a few rows sorts them as they come.
    void holdOrder();
    void releaseOrder();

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
    // Called as the source is about to add or change `rows` rows: during a hold in which a few
    // dozen rows came or changed, the order stops following the rows until the release.
    void suspendOrderIfHeld(int rows);

    QString m_searchText;
    QStringList m_words;
    // Whether a source row, or one of its descendants, holds every word.
    mutable QHash<QModelIndex, bool> m_matches;
    QList<QMetaObject::Connection> m_sourceConnections;
    int m_holds = 0;
    // The rows the source added or changed during the current hold.
    int m_heldRows = 0;
    // The order stopped following the rows during the current hold.
    bool m_orderSuspended = false;
};

} // namespace quorin::dusk
