#pragma once

#include "online/MediaPackageRecords.h"

#include <QScrollArea>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace quorin::dusk {

class TagButton;

// A scroll area that may shrink below the width of its content.
class CustomScrollArea : public QScrollArea {
    Q_OBJECT

public:
    using QScrollArea::QScrollArea;
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, 0}; }
};

// A single row of media-store tags as chips, scrolling sideways when it is wider than its room.
// A click on a chip is reported with its tag; the owner decides what it means. Hidden and of no
// height while empty.
class TagsWidget : public QWidget {
    Q_OBJECT

public:
    explicit TagsWidget(QWidget* parent = nullptr);
    ~TagsWidget() override;

    // The store language key of the labels of chips added later.
    void setLanguage(std::int32_t key);
    void addTag(const dawn::TagInfo& tag, bool closable);
    void removeTag(const dawn::MediaId& id);
    // Every chip goes, without tagCountChanged.
    void clear();
    [[nodiscard]] int tagCount() const;
    [[nodiscard]] TagButton* chip(int index) const;
    [[nodiscard]] QScrollArea* scrollArea() const;

    [[nodiscard]] QSize sizeHint() const override;

signals:
    void tagClicked(quorin::dawn::TagInfo tag);
    void tagCountChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quorin::dusk
