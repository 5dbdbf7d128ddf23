#pragma once

#include <QWidget>

#include <vector>

namespace quorin::dusk {

// An inspector page of one element type: entity ids, asset addresses or media ids. The panels
// derive their pages from it; the inspector sidebar shows the page of the current selection.
template <typename T> class Inspector : public QWidget {
public:
    using QWidget::QWidget;
    virtual void setSelection(const std::vector<T>& selection) = 0;
};

} // namespace quorin::dusk
