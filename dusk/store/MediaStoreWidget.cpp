/*
 * Shows the store as a searchable, filterable grid of items, with a context menu and drags for the
 * items the user owns. User input goes to the shared MediaController, and its signals and
 * MediaStoreModel bring results, tags, suggestions and failures back to the widgets. The list
 * draws the controller's proxy model and can report its selection to a SelectionController.
 * Further pages are requested when the scroll bar reaches its end, or when a full page of rows
 * leaves the list with nothing to scroll. The connections are made last in the constructor, once
 * the widgets exist and hold their initial values.
 */
#include "dusk/store/MediaStoreWidget.h"

#include "dusk/core/DragSeam.h"
#include "dusk/core/ItemRoles.h"
#include "dusk/core/MediaController.h"
#include "dusk/core/MediaStoreModel.h"
#include "dusk/core/MimeFormats.h"
#include "dusk/core/MimePayload.h"
#include "dusk/core/QuorinIdController.h"
#include "dusk/core/SearchProxyModel.h"
#include "dusk/core/SelectionController.h"
#include "dusk/core/StoreTexts.h"
#include "dusk/core/Translate.h"
#include "dusk/store/SignInDialog.h"
#include "dusk/store/TagsWidget.h"
#include "dusk/widgets/CatalogItemDelegate.h"

#include "noon/style/ComboBoxDelegate.h"
#include "noon/widgets/Label.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDrag>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

namespace quorin::dusk {

namespace {

// Each entry is a text key, its English text and an icon path. The order of the entries matters,
// because the controller later receives only the row index of the choice.
void fillCombo(QComboBox* combo, const std::initializer_list<std::tuple<const char*, const char*, const char*>>& entries,
               int iconSize) {
    for (const auto& [key, english, icon] : entries) {
        combo->addItem(QIcon(QString::fromLatin1(icon)), storeText(key, english));
    }
    // The closed box is narrower than its texts: an icon size of 16 gives 2 * 16 + 24 = 56 pixels.
    combo->setFixedWidth(2 * iconSize + 24);
    combo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The popup is widened to its longest entry, so the texts stay readable there. This has to
    // follow the loop, since the hint is measured from the rows present.
    combo->view()->setMinimumWidth(combo->view()->sizeHintForColumn(0));
}

// Whether the store may act for the user; a signed-out user is asked to sign in instead, and
// presses again afterwards.
bool signedInOrAsk(QWidget* from, MediaController* controller) {
    QuorinIdController* account = controller->accountController();
    // Without an account controller there is no sign-in to ask for, so the action goes ahead. This
    // gives the same answer as a valid token.
    if (account == nullptr || account->idManager()->isTokenValid()) {
        return true;
    }
    askToSignIn(from, account);
    return false;
}

} // namespace

// The base call has to come first, because it is what makes the connections removed afterwards. Qt
// makes them again at each focus in, so cutting them once at construction would not last.
void CustomLineEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // The line edit ties its completer to itself on focus in; cut those ties so that no
    // suggestion is ever written into the line.
    if (QCompleter* completer = this->completer()) {
        // Null for signal and slot matches every connection from the completer to this line edit.
        // Connections to other receivers stay, including the one that passes a chosen suggestion
        // to the controller.
        QObject::disconnect(completer, nullptr, this, nullptr);
    }
}

// Decides who handles Return while the suggestion popup is open: the completer, if the user moved
// to a row, or the line, which then searches the typed text. Other keys, and Return without a
// popup, take the normal path.
void CustomLineEdit::keyPressEvent(QKeyEvent* event) {
    // The completer hands the popup's keys to the line first and applies its current row when
    // the line leaves the key alone. The popup's current row is the user's choice only once it
    // is selected, which moving to it does: the completer makes the row of the typed prefix
    // current without showing it, and Return must not take that one.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QCompleter* completer = this->completer();
        QAbstractItemView* popup = completer != nullptr ? completer->popup() : nullptr;
        if (popup != nullptr && popup->isVisible()) {
            const QModelIndex current = popup->currentIndex();
            const bool chosen = current.isValid() && popup->selectionModel() != nullptr &&
                                popup->selectionModel()->isSelected(current);
            if (chosen) {
                // An ignored event tells the completer that the line did not use the key, so it
                // applies the selected row and closes the popup itself. The line emits no
                // returnPressed here, which avoids a second search for the half-typed text.
                event->ignore();
                return;
            }
            // The typed text is searched; the popup closes without applying its current row.
            noon::LineEdit::keyPressEvent(event);
            // QLineEdit leaves Return unaccepted even after emitting returnPressed. Without this
            // call the completer would go on to apply its current row over the typed text.
            event->accept();
            popup->hide();
            return;
        }
    }
    noon::LineEdit::keyPressEvent(event);
}

MediaStoreListWidget::MediaStoreListWidget(MediaController* controller, SelectionController* selection, QWidget* parent)
    : QListView(parent), m_controller(controller), m_selection(selection), m_delegate(new CatalogItemDelegate(this)) {
    setMovement(QListView::Static);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setSpacing(0);
    // Icon mode brings defaults of its own, such as freely movable items, but only for properties
    // not set explicitly. The static movement set above therefore stays in force.
    setViewMode(QListView::IconMode);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setGridSize(CatalogItemDelegate::itemSize(style()));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    m_delegate->setMode(controller, CatalogItemDelegate::MediaStore);
    setItemDelegate(m_delegate);
    // The view gets its selection model from setModel, so the binding below must come after it.
    // Another setModel call would replace the selection model and leave the binding on the old
    // one.
    setModel(controller->proxyModel());
    if (m_selection != nullptr) {
        m_selection->bindSelectionModel(SelectionController::MediaStoreContext, selectionModel(),
                                        controller->modelController());
    }
    // The signal is tied to the bar's value rather than to dragging its handle, so the wheel, the
    // keyboard and scrolling from code count too.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &MediaStoreListWidget::sliderMoved);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &MediaStoreListWidget::showContextMenu);
}

MediaStoreListWidget::~MediaStoreListWidget() = default;

// Starts a drag directly on a left press over a draggable item, clears the selection on a left
// press over empty space, then lets the base class do its usual handling.
void MediaStoreListWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event->pos());
        if (index.isValid()) {
            const std::optional<dawn::MediaId> id = identifierOf<dawn::MediaId>(index.data(ArchetypeIdRole));
            // An index without an identifier gives a default record, and the test on id below then
            // rules out the drag.
            const dawn::MediaInfo record =
                id ? m_controller->mediaStoreModel()->mediaInfo(*id) : dawn::MediaInfo{};
            // Ownership alone is not enough: only materials and objects can be dragged out of the
            // store.
            const bool draggable =
                record.owned && (record.type == dawn::MediaType::Material || record.type == dawn::MediaType::Object);
            if (id && draggable) {
                QPixmap cover = index.data(MediaStoreModel::CoverRole).value<QPixmap>();
                // The drag picture fits in 64 by 64 pixels with its proportions kept: a 200 by 100
                // cover becomes 64 by 32. Covers of at most 64 pixels each way are not enlarged.
                if (cover.width() >= 65 || cover.height() >= 65) {
                    cover = cover.scaled(64, 64, Qt::KeepAspectRatio, Qt::FastTransformation);
                }
                auto* drag = new QDrag(this);
                drag->setMimeData(toMimeData<dawn::MediaId>(QString::fromLatin1(mime::kMediaManager), *id));
                drag->setObjectName(index.data(Qt::DisplayRole).toString());
                drag->setPixmap(cover);
                runDrag(drag, Qt::LinkAction);
            }
        } else if (selectionModel() != nullptr) {
            selectionModel()->clearSelection();
            // The current index is reset separately, because clearing the selection leaves it in
            // place. NoUpdate keeps this step from touching the selection again.
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        }
    }
    if (m_selection != nullptr) {
        // The context is set for any mouse button, and before the base class changes the
        // selection, so that a selection change arrives with the store already current.
        m_selection->setCurrentContext(SelectionController::MediaStoreContext);
    }
    QListView::mousePressEvent(event);
}

// Builds the menu without showing it and hands ownership to the caller. The result is null when
// the point is on no identifiable item, when the item is downloading, or when an item not owned
// has no offer.
std::unique_ptr<QMenu> MediaStoreListWidget::contextMenuAt(const QPoint& point) {
    const QModelIndex index = indexAt(point);
    const std::optional<dawn::MediaId> id =
        index.isValid() ? identifierOf<dawn::MediaId>(index.data(ArchetypeIdRole)) : std::nullopt;
    if (!id || index.data(MediaStoreModel::StateRole).value<MediaStoreModel::State>() == MediaStoreModel::State::Downloading) {
        return nullptr;
    }
    auto menu = std::make_unique<QMenu>(this);
    MediaController* controller = m_controller;
    // The handlers capture this copy by value, since they run after the function has returned.
    const dawn::MediaId media = *id;
    // What the signed-in user owns and holds in their own store is imported, as the inspector and
    // a drag allow it.
    const bool owned = index.data(MediaStoreModel::OwnedRole).toBool();
    if (owned && controller->isMediaDownloaded(media)) {
        connect(menu->addAction(storeText("TXT_Import", "Import")), &QAction::triggered, controller,
                [controller, media] { controller->addMediaToLibrary(media); });
        return menu;
    }
    if (owned) {
        connect(menu->addAction(storeText("TXT_Download", "Download")), &QAction::triggered, this,
                [this, controller, media] {
                    // The sign-in is checked when the entry is chosen, not when the menu is built,
                    // so an expired token is noticed at the moment it matters.
                    if (signedInOrAsk(this, controller)) {
                        controller->downloadMedia(media.uuid);
                    }
                });
        return menu;
    }
    bool isInt = false;
    // toInt returns 0 when the value is not a number, which would look like a price of zero. The
    // flag tells the two apart, and -1 is passed on for a missing price.
    const int price = index.data(MediaStoreModel::PriceRole).toInt(&isInt);
    QAction* purchase = nullptr;
    switch (mediaOfferOf(isInt ? price : -1, index.data(MediaStoreModel::UnlimitedRole).toBool())) {
    case MediaOffer::Priced:
        purchase = menu->addAction(storeText("TXT_Buy", "Buy"));
        connect(purchase, &QAction::triggered, this, [this, controller, media] {
            if (signedInOrAsk(this, controller)) {
                controller->buyMedia(media);
            }
        });
        break;
    case MediaOffer::Free:
        purchase = menu->addAction(storeText("TXT_Download", "Download"));
        connect(purchase, &QAction::triggered, this, [this, controller, media] {
            if (signedInOrAsk(this, controller)) {
                // A free item is not owned yet, so its Download entry goes through the purchase
                // call as well, instead of calling downloadMedia directly.
                controller->buyAndDownloadMedia(media);
            }
        });
        break;
    case MediaOffer::None: break;
    }
    if (purchase == nullptr) {
        // A record without a price cannot be bought.
        return nullptr;
    }
    // A purchase waiting for the store's answer is not sent again.
    purchase->setEnabled(!controller->isPurchasing(media));
    return menu;
}

void MediaStoreListWidget::showContextMenu(const QPoint& point) {
    if (std::unique_ptr<QMenu> menu = contextMenuAt(point)) {
        // exec waits until the menu closes, so the menu outlives the choice and is destroyed on
        // leaving the block.
        menu->exec(mapToGlobal(point));
    }
}

MediaStoreWidget::MediaStoreWidget(MediaController* controller, SelectionController* selection, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_selection(selection) {
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    header->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    header->setFocusPolicy(Qt::NoFocus);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(16, 14, 16, 14);
    headerLayout->setSpacing(0);
    auto* searchRow = new QHBoxLayout();
    searchRow->setSpacing(8);
    searchRow->setContentsMargins(0, 0, 0, 0);

    m_searchLine = new CustomLineEdit(header);
    m_searchLine->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    m_searchLine->setIcon(QIcon(QStringLiteral(":/dusk/resources/icons/16/Action/Search.svg")));
    m_searchLine->setClearButtonEnabled(true);
    m_searchLine->setPlaceholderText(storeText("TXT_Search", "Search"));
    m_completer = new QCompleter(m_searchLine);
    m_completer->setMaxVisibleItems(10);
    // The suggestions are shown as the model holds them, without Qt filtering them again by the
    // typed prefix.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setModel(controller->suggestionModel());
    m_searchLine->setCompleter(m_completer);
    // A view does not own its delegate, so the popup is given as the parent that deletes it.
    m_completer->popup()->setItemDelegate(new noon::ComboBoxDelegate(m_completer->popup()));

    m_typeCombo = new QComboBox(header);
    // The row number is the filter value exchanged with the controller, from 0 for All to 4 for
    // Pack. Reordering the entries would change what each choice means.
    fillCombo(m_typeCombo,
              {{"TXT_All", "All", ":/dusk/resources/icons/16/Display/Filter.svg"},
               {"TXT_Shader", "Shader", ":/dusk/resources/icons/16/Store/Shader.svg"},
               {"TXT_Object", "Object", ":/dusk/resources/icons/16/Store/Objects.svg"},
               {"TXT_Image", "Image", ":/dusk/resources/icons/16/Store/Image.svg"},
               {"TXT_Pack", "Pack", ":/dusk/resources/icons/16/Store/Bundle.svg"}},
              iconSize);
    m_sortCombo = new QComboBox(header);
    fillCombo(m_sortCombo,
              {{"TXT_PriceAsc", "Price ascending", ":/dusk/resources/icons/16/Display/sort-alph-asc.svg"},
               {"TXT_PriceDesc", "Price descending", ":/dusk/resources/icons/16/Display/sort-alph-desc.svg"},
               {"TXT_DateAsc", "Date ascending", ":/dusk/resources/icons/16/Display/sort-time-asc.svg"},
               {"TXT_DateDesc", "Date descending", ":/dusk/resources/icons/16/Display/sort-time-desc.svg"}},
              iconSize);
    // The controller's filter and order are put into the boxes before their signals are connected,
    // so restoring them is not reported back as a user's change.
    m_typeCombo->setCurrentIndex(controller->typeFilter());
    m_sortCombo->setCurrentIndex(3);
    m_sortCombo->setCurrentIndex(controller->sortOrder());
    searchRow->addWidget(m_searchLine, 1);
    searchRow->addWidget(m_typeCombo, 0, Qt::AlignRight);
    searchRow->addWidget(m_sortCombo, 0, Qt::AlignRight);
    headerLayout->addLayout(searchRow);

    m_tags = new TagsWidget(header);
    m_tags->setContentsMargins(0, 10, 0, 0);
    headerLayout->addWidget(m_tags);
    layout->addWidget(header, 1);
    layout->addWidget(noon::createHorizontalSeparator(this));

    m_failure = new QWidget(this);
    auto* failureLayout = new QHBoxLayout(m_failure);
    failureLayout->setContentsMargins(16, 8, 16, 8);
    failureLayout->setSpacing(8);
    m_failureText = new QLabel(m_failure);
    m_failureText->setWordWrap(true);
    m_failureText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_retry = new QPushButton(storeText("TXT_Retry", "Retry"), m_failure);
    m_retry->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    failureLayout->addWidget(m_failureText, 1);
    failureLayout->addWidget(m_retry, 0, Qt::AlignVCenter);
    m_failure->hide();
    layout->addWidget(m_failure);

    m_stack = new QStackedWidget(this);
    m_list = new MediaStoreListWidget(controller, selection, m_stack);
    auto* noResult = new QLabel(storeText("TXT_NoResult", "No result"), m_stack);
    noResult->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_list);
    m_stack->addWidget(noResult);
    // Page 0 is the list and page 1 the "No result" text. The handlers below switch between them
    // by these numbers.
    m_stack->setCurrentIndex(0);
    layout->addWidget(m_stack, 1);
    connectController();
}

MediaStoreWidget::~MediaStoreWidget() = default;

void MediaStoreWidget::connectController() {
    MediaController* controller = m_controller;
    // setText does not emit textEdited, so text coming from the controller is not sent back as
    // typing and asks for no suggestions.
    connect(controller, &MediaController::searchTextChanged, m_searchLine, &QLineEdit::setText);
    connect(m_searchLine, &QLineEdit::textEdited, controller, [controller](const QString& text) {
        // The text is stored first because suggest takes no argument.
        controller->setSearchText(text);
        controller->suggest();
    });
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), controller,
            &MediaController::onSuggestSelected);
    connect(controller, &MediaController::suggestionsReceivedFromServer, this, [this] {
        // Suggestions arrive some time after the typing, when the store page may already be
        // hidden. The popup must not open then.
        if (isVisible()) {
            m_completer->complete();
        }
    });
    connect(controller, qOverload<>(&MediaController::searchDone), this, [this] {
        // An empty model means "No result" only if the store answered. After a failure the list
        // page stays and the failure bar gives the reason.
        const bool nothing = m_controller->mediaStoreModel()->isEmpty() && !m_controller->storeFailure();
        // The page is switched before the check that follows, because that check does nothing
        // while the list is hidden.
        m_stack->setCurrentIndex(nothing ? 1 : 0);
        askForMoreWhenUnscrollable();
    });
    connect(m_searchLine, &QLineEdit::returnPressed, controller, &MediaController::search);
    connect(controller, &MediaController::storeFailureChanged, this, &MediaStoreWidget::showStoreFailure);
    connect(m_retry, &QPushButton::clicked, controller, &MediaController::search);
    connect(m_typeCombo, qOverload<int>(&QComboBox::currentIndexChanged), controller, &MediaController::setTypeFilter);
    connect(m_sortCombo, qOverload<int>(&QComboBox::currentIndexChanged), controller, &MediaController::setSortOrder);
    connect(controller, &MediaController::tagAdded, this, [this](const dawn::TagInfo& tag) {
        // Signals from the tag row are held back while it follows the controller, so the update
        // cannot return as a user's action.
        const QSignalBlocker blocker(m_tags);
        m_tags->setLanguage(m_controller->storeLanguage().key);
        m_tags->addTag(tag, true);
    });
    connect(controller, &MediaController::tagRemoved, this, [this](const dawn::MediaId& id) {
        const QSignalBlocker blocker(m_tags);
        m_tags->removeTag(id);
    });
    connect(m_tags, &TagsWidget::tagClicked, this, [this](const dawn::TagInfo& tag) {
        {
            // The inner block limits the blocking to the row's own change. It has ended by the
            // time the controller is told.
            const QSignalBlocker blocker(m_tags);
            m_tags->removeTag(tag.id);
        }
        m_controller->removeTag(tag.id);
    });
    connect(m_list, &MediaStoreListWidget::sliderMoved, this, [this](int value) {
        // A list too short to scroll, or one whose range shrank to nothing, asks for nothing here.
        const int maximum = m_list->verticalScrollBar()->maximum();
        // Only the very end counts: with a maximum of 1200, a value of 1200 asks for the next page
        // and 1199 does not.
        if (maximum > 0 && value == maximum) {
            m_controller->nextPage();
        }
    });
    MediaStoreModel* model = controller->mediaStoreModel();
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        // Both ends are inclusive, so rows 0 to 19 make a batch of 20.
        m_lastBatch = last - first + 1;
        // The view has not laid out the new rows while this signal is being delivered. The zero
        // timer moves the check to the event loop, and is dropped if this widget is destroyed
        // first.
        QTimer::singleShot(0, this, &MediaStoreWidget::askForMoreWhenUnscrollable);
    });
    // Once rows are removed, the last batch no longer says whether more pages exist, so automatic
    // paging waits for the next insertion.
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { m_lastBatch = 0; });
}

void MediaStoreWidget::showStoreFailure() {
    const std::optional<MediaController::StoreFailure> failure = m_controller->storeFailure();
    // The signal is only a notice, and the state is read from the controller. When the failure is
    // gone, just the bar is hidden; the stack page is left to searchDone.
    if (!failure) {
        m_failure->hide();
        return;
    }
    m_failureText->setText(storeFailureText(failure->error, failure->fault));
    m_failure->show();
    // The list shows the local matches, if any; "No result" would say the store found nothing.
    m_stack->setCurrentIndex(0);
}

// Fills a tall window page by page, since a list that cannot scroll never reaches the end of its
// bar. It may run twice for one page, from searchDone and from the timer; the first request resets
// m_lastBatch, so the second run returns at once.
void MediaStoreWidget::askForMoreWhenUnscrollable() {
    // A batch smaller than a page is taken as the store's last one, so nothing more is requested
    // after it.
    if (m_lastBatch < static_cast<int>(MediaController::kPageSize) || !m_list->isVisible()) {
        return;
    }
    // The layout is forced now because the scroll bar's range may still describe the list before
    // the new rows. A stale maximum of 0 would request a page that is not needed.
    m_list->doItemsLayout();
    if (m_list->verticalScrollBar()->maximum() == 0) {
        // One request per page received: the answer's rows start the next check.
        m_lastBatch = 0;
        m_controller->nextPage();
    }
}

} // namespace quorin::dusk
