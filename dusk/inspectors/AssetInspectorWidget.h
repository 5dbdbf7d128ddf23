#pragma once

#include "dusk/inspectors/InspectorSidebarWidget.h"

class QLabel;

namespace quorin::dusk {

class ThumbnailWidget;

// An asset of the asset library, chosen by its address: its name and its thumbnail framed on a
// square canvas. It edits nothing.
class AssetInspectorWidget : public InspectorSidebarWidget::Inspector<dawn::Uri> {
    Q_OBJECT

public:
    explicit AssetInspectorWidget(dawn::Document* document, QWidget* parent = nullptr);

    void setSelection(const std::vector<dawn::Uri>& uris) override;

    [[nodiscard]] QLabel* information() const { return m_information; }
    [[nodiscard]] ThumbnailWidget* thumbnail() const { return m_thumbnail; }

private:
    dawn::Document* m_document;
    QLabel* m_information;
    ThumbnailWidget* m_thumbnail;
};

} // namespace quorin::dusk
