/*
 * Puts a search field and a sort-order combo in one row, both acting on the same proxy model. The
 * field talks to the proxy by itself; the combo's choice is passed on here as the Qt::SortOrder
 * stored with each item.
 */
#include "dusk/widgets/SearchLineSortedWidget.h"

#include "dusk/core/ArchetypeProxyModel.h"
#include "dusk/core/Translate.h"
#include "dusk/widgets/BrowserPainting.h"
#include "dusk/widgets/SearchLineWidget.h"

#include "noon/theme/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>

namespace quorin::dusk {

SearchLineSortedWidget::SearchLineSortedWidget(ArchetypeProxyModel* proxy, QWidget* parent)
    : QWidget(parent), m_order(new QComboBox(this)) {
    m_order->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_order->setFixedWidth(56);
    m_order->addItem(QIcon(QStringLiteral(":/dusk/resources/icons/16/Display/sort-alph-asc.svg")),
                     translate("Search", "TXT_SortByNameAscending", "Name (A to Z)"),
                     QVariant::fromValue(Qt::AscendingOrder));
    m_order->addItem(QIcon(QStringLiteral(":/dusk/resources/icons/16/Display/sort-alph-desc.svg")),
                     translate("Search", "TXT_SortByNameDescending", "Name (Z to A)"),
                     QVariant::fromValue(Qt::DescendingOrder));
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(8);
    layout->setContentsMargins(16, 14, 16, 14);
    m_searchLine = new SearchLineWidget(proxy, this);
    layout->addWidget(m_searchLine);
    layout->addWidget(m_order);
    // Connected after the items are added: the first item added becomes current and emits
    // currentIndexChanged, which would already set the proxy's order during construction. With the
    // proxy as context, the connection ends when the proxy is destroyed.
    connect(m_order, qOverload<int>(&QComboBox::currentIndexChanged), proxy, [this, proxy](int index) {
        proxy->setSortOrder(m_order->itemData(index).value<Qt::SortOrder>());
    });
}

SearchLineSortedWidget::~SearchLineSortedWidget() = default;

void SearchLineSortedWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // The colour is fetched at each paint rather than stored.
    painter.fillRect(rect(), currentTheme().backgroundColorMain2);
}

} // namespace quorin::dusk
