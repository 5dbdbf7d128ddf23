#pragma once

#include <QSortFilterProxyModel>
#include <QStringList>

namespace quorin::dusk {

// The proxy between a list's item model and its view that keeps the rows matching the words of
// a search line: a row passes when its text, or the text of one of its descendants, holds every
// word, in any order and any case.
class SearchProxyModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit SearchProxyModel(QAbstractItemModel* source, QObject* parent = nullptr);
    ~SearchProxyModel() override;

    [[nodiscard]] const QString& searchText() const { return m_searchText; }
    // Stores the text; the filter runs again only when its words changed.
    void setSearchText(const QString& text);

signals:
    void searchTextChanged();

protected:
    [[nodiscard]] bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    [[nodiscard]] bool matches(const QModelIndex& sourceIndex) const;

    QString m_searchText;
    QStringList m_words;
};

} // namespace quorin::dusk
