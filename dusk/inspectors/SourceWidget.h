#pragma once

#include "dusk/core/ItemRoles.h"

#include <QWidget>

class QLabel;

namespace quorin::dawn {
class Document;
}

namespace quorin::dusk {

// Where an asset came from: the imported file and the asset's name in the library, each elided
// in the middle to the label's width with the full text as its tooltip. "-" stands for what is
// not known.
class SourceWidget : public QWidget {
public:
    SourceWidget(dawn::Document* document, QWidget* parent = nullptr);

    void setEntity(dawn::Id entity);
    [[nodiscard]] QLabel* fileLabel() const { return m_file; }
    [[nodiscard]] QLabel* assetLabel() const { return m_asset; }
    [[nodiscard]] const QString& fileText() const { return m_fileText; }
    [[nodiscard]] const QString& assetText() const { return m_assetText; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showTexts(const QString& file, const QString& asset);
    void elide();

    dawn::Document* m_document;
    QLabel* m_file;
    QLabel* m_asset;
    QString m_fileText;
    QString m_assetText;
};

} // namespace quorin::dusk
