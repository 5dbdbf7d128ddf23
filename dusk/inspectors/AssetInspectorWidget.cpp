/*
 * Shows the name and thumbnail of the first selected asset in two stacked sections. Both fields
 * are emptied on every selection change and filled again only if the library knows the asset.
 */
#include "dusk/inspectors/AssetInspectorWidget.h"

#include "dusk/core/AssetHelper.h"
#include "dusk/core/Translate.h"
#include "dusk/inspectors/ThumbnailWidget.h"
#include "dusk/widgets/SectionWidget.h"

#include "asset/AssetLibrary.h"
#include "document/Document.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorin::dusk {

AssetInspectorWidget::AssetInspectorWidget(dawn::Document* document, QWidget* parent)
    : Inspector(parent), m_document(document), m_information(new QLabel(this)),
      m_thumbnail(new ThumbnailWidget(this)) {
    m_thumbnail->setFixedSize(200, 200);
    // The thumbnail serves as a plain picture here and does not react to clicks.
    m_thumbnail->setClickable(false);
    // The wrapper's grid keeps the fixed-size thumbnail centred when the section is wider than 200
    // pixels.
    auto* preview = new QWidget(this);
    auto* grid = new QGridLayout(preview);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_thumbnail, 0, 0, Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(
        new SectionWidget(translate("Sidebar", "TXT_Informations", "Informations"), m_information, this));
    layout->addWidget(new SectionWidget(translate("Sidebar", "TXT_Preview", "Preview"), preview, this));
}

void AssetInspectorWidget::setSelection(const std::vector<dawn::Uri>& uris) {
    setEnabled(!uris.empty());
    // Clearing comes before the early returns, so an empty selection or an unknown asset never
    // leaves the previous one on display.
    m_information->clear();
    m_thumbnail->setPixmap(QPixmap());
    if (uris.empty()) {
        return;
    }
    const dawn::AssetLibrary& library = m_document->assetLibrary();
    // Only the first address is used; further ones in a multiple selection are ignored. An asset
    // without a descriptor leaves the widget enabled but blank.
    const std::optional<dawn::AssetDescriptor> descriptor = library.assetDescriptor(uris.front());
    if (!descriptor) {
        return;
    }
    m_information->setText(QString::fromStdString(descriptor->name));
    m_thumbnail->setPixmap(AssetHelper::framedThumbnailPixmap(library.assetThumbnail(uris.front()), 1.0));
}

} // namespace quorin::dusk
