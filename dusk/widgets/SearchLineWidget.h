#pragma once

#include "noon/widgets/LineEdit.h"

namespace quorin::dusk {

class SearchProxyModel;

// The themed search field above a list: typing hands the whole text to the proxy, and a text
// set on the proxy by anyone shows in the field.
class SearchLineWidget : public noon::LineEdit {
    Q_OBJECT

public:
    explicit SearchLineWidget(SearchProxyModel* proxy, QWidget* parent = nullptr);
    ~SearchLineWidget() override;
};

} // namespace quorin::dusk
