/*
 * Keeps a search field and its proxy's search text equal in both directions, with the comparisons
 * in the handlers stopping the echo.
 */
#include "dusk/widgets/SearchLineWidget.h"

#include "dusk/core/SearchProxyModel.h"
#include "dusk/core/Translate.h"

#include <QIcon>

namespace quorin::dusk {

SearchLineWidget::SearchLineWidget(SearchProxyModel* proxy, QWidget* parent) : noon::LineEdit(parent) {
    setPlaceholderText(translate("Search", "TXT_Search", "Search\u2026"));
    setClearButtonEnabled(true);
    // Set before the connections exist, so the starting text is not sent back to the proxy.
    setText(proxy->searchText());
    setIcon(QIcon(QStringLiteral(":/dusk/resources/icons/16/Action/Search.svg")));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QLineEdit::textEdited, proxy, &SearchProxyModel::setSearchText);
    // The clear button changes the text without textEdited.
    connect(this, &QLineEdit::textChanged, proxy, [this, proxy](const QString& text) {
        if (text.isEmpty() && !proxy->searchText().isEmpty()) {
            proxy->setSearchText(text);
        }
    });
    connect(proxy, &SearchProxyModel::searchTextChanged, this, [this, proxy] {
        // Typed text returns here through the proxy; setting it again would move the cursor to the
        // end.
        if (text() != proxy->searchText()) {
            setText(proxy->searchText());
        }
    });
}

SearchLineWidget::~SearchLineWidget() = default;

} // namespace quorin::dusk
