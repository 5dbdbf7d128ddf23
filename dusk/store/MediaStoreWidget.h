#pragma once

#include "noon/widgets/LineEdit.h"

#include <QListView>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QCompleter;
class QMenu;
class QStackedWidget;

namespace quorin::dusk {

class CatalogItemDelegate;
class MediaController;
class SelectionController;
class TagsWidget;

// The search line of the store: its completer pops up the store's suggestions but never writes
// into the line by itself; a chosen suggestion reaches the controller through the page.
class CustomLineEdit : public noon::LineEdit {
    Q_OBJECT

public:
    using noon::LineEdit::LineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override;
    // Return on a suggestion the user moved to takes that suggestion only: the line does not
    // also report Return, which would search its own text. Otherwise Return searches the text.
    void keyPressEvent(QKeyEvent* event) override;
};

// The store's result list: catalogue tiles over the controller's proxy, a one-entry context menu
// (Import, Download or Buy), drags of owned materials and objects, and the next page when the
// list is scrolled to its end.
class MediaStoreListWidget : public QListView {
    Q_OBJECT

public:
    MediaStoreListWidget(MediaController* controller, SelectionController* selection, QWidget* parent = nullptr);
    ~MediaStoreListWidget() override;

    [[nodiscard]] CatalogItemDelegate* catalogDelegate() const { return m_delegate; }
    // The menu of the item at a point of the viewport; null when the item offers none.
    [[nodiscard]] std::unique_ptr<QMenu> contextMenuAt(const QPoint& point);

signals:
    void sliderMoved(int value);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void showContextMenu(const QPoint& point);

    MediaController* m_controller;
    SelectionController* m_selection;
    CatalogItemDelegate* m_delegate;
};

// The media store page: search line, type filter, sort order and the active tags above the
// result list, or "No result".
class MediaStoreWidget : public QWidget {
    Q_OBJECT

public:
    MediaStoreWidget(MediaController* controller, SelectionController* selection, QWidget* parent = nullptr);
    ~MediaStoreWidget() override;

    [[nodiscard]] CustomLineEdit* searchLine() const { return m_searchLine; }
    [[nodiscard]] QComboBox* typeCombo() const { return m_typeCombo; }
    [[nodiscard]] QComboBox* sortCombo() const { return m_sortCombo; }
    [[nodiscard]] QCompleter* completer() const { return m_completer; }
    [[nodiscard]] TagsWidget* tagsRow() const { return m_tags; }
    [[nodiscard]] QStackedWidget* resultStack() const { return m_stack; }
    [[nodiscard]] MediaStoreListWidget* list() const { return m_list; }
    // The line that says the store failed the search, with its Retry button; hidden otherwise.
    [[nodiscard]] QWidget* failureBanner() const { return m_failure; }
    [[nodiscard]] QLabel* failureText() const { return m_failureText; }
    [[nodiscard]] QPushButton* retryButton() const { return m_retry; }

private:
    void showStoreFailure();
    void connectController();
    // After a full page: a list that cannot scroll could never reach the next one, so it is
    // asked for at once.
    void askForMoreWhenUnscrollable();

    MediaController* m_controller;
    SelectionController* m_selection;
    CustomLineEdit* m_searchLine = nullptr;
    QComboBox* m_typeCombo = nullptr;
    QComboBox* m_sortCombo = nullptr;
    QCompleter* m_completer = nullptr;
    TagsWidget* m_tags = nullptr;
    QStackedWidget* m_stack = nullptr;
    MediaStoreListWidget* m_list = nullptr;
    QWidget* m_failure = nullptr;
    QLabel* m_failureText = nullptr;
    QPushButton* m_retry = nullptr;
    int m_lastBatch = 0;
};

} // namespace quorin::dusk
