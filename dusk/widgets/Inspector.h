#pragma once

#include "dusk/widgets/WidgetHelpers.h"

#include <QWidget>

#include <vector>

namespace quorin::dusk {

// An inspector page of one element type: entity ids, asset addresses or media ids. The panels
// derive their pages from it; the inspector sidebar shows the page of the current selection.
template <typename T> class Inspector : public QWidget {
public:
    using QWidget::QWidget;
    // A page's handlers run on its boxes' edits and use the page's own part. Destroying the page's
    // window finishes the edit in progress after that part is gone, so the boxes leave the page
    // first: a value typed into a page's own box and not yet confirmed is dropped.
    ~Inspector() override { disconnectDescendants(this); }

    virtual void setSelection(const std::vector<T>& selection) = 0;
};

} // namespace quorin::dusk
