#pragma once

#include <QWidget>

class QComboBox;

namespace quorin::dusk {

class ArchetypeProxyModel;
class SearchLineWidget;

// A search line with a name-order choice beside it, for lists over an ArchetypeProxyModel.
class SearchLineSortedWidget : public QWidget {
    Q_OBJECT

public:
    explicit SearchLineSortedWidget(ArchetypeProxyModel* proxy, QWidget* parent = nullptr);
    ~SearchLineSortedWidget() override;

    [[nodiscard]] SearchLineWidget* searchLine() const { return m_searchLine; }
    [[nodiscard]] QComboBox* orderBox() const { return m_order; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QComboBox* m_order;
    SearchLineWidget* m_searchLine;
};

} // namespace quorin::dusk

Q_DECLARE_METATYPE(Qt::SortOrder)
