#include "dusk/store/MediaInspectorWidget.h"

#include "dusk/core/MediaController.h"
#include "dusk/core/MediaStoreModel.h"
#include "dusk/core/QuorinIdController.h"
#include "dusk/core/StoreTexts.h"
#include "dusk/core/Translate.h"
#include "dusk/store/SignInDialog.h"
#include "dusk/store/TagsWidget.h"
#include "dusk/store/UserWidgets.h"
#include "dusk/widgets/CatalogItemDelegate.h"
#include "dusk/widgets/SectionWidget.h"
#include "dusk/widgets/StatusWidgets.h"
#include "dusk/widgets/WidgetHelpers.h"

#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorin::dusk {

namespace {

// A wrapping label whose words wider than the label break anywhere: a name of one long word
// wraps within the inspector instead of widening it past the sidebar.
class WrapAnywhereLabel : public QLabel {
public:
    using QLabel::QLabel;

    void setWholeText(const QString& text) {
        m_whole = text;
        rewrap();
    }
    [[nodiscard]] QSize minimumSizeHint() const override {
        return {fontMetrics().horizontalAdvance(QStringLiteral("Mm")), QLabel::minimumSizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        rewrap();
    }

private:
    // Words that fit stay whole; a word wider than the label gets a zero-width space between its
    // letters, where a line may break.
    void rewrap() {
        const QFontMetrics metrics = fontMetrics();
        const int room = contentsRect().width();
        QStringList words = m_whole.split(QLatin1Char(' '));
        for (QString& word : words) {
            if (room > 0 && metrics.horizontalAdvance(word) > room) {
                QString broken;
                for (const QChar letter : word) {
                    if (!broken.isEmpty() && !letter.isLowSurrogate()) {
                        broken += QChar(0x200B);
                    }
                    broken += letter;
                }
                word = broken;
            }
        }
        const QString shown = words.join(QLatin1Char(' '));
        if (shown != text()) {
            setText(shown);
        }
    }

    QString m_whole;
};

const char* const kCreditIcon = ":/dusk/resources/icons/16/Store/credit-compact.svg";
const char* const kGiftIcon = ":/dusk/resources/icons/16/Store/Gift.svg";

QPushButton* actionButton(const char* icon, const QString& toolTip, QWidget* parent) {
    auto* button = new QPushButton(QIcon(QString::fromLatin1(icon)), QString(), parent);
    button->setToolTip(toolTip);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setRetainSizeWhenHidden(true);
    button->setSizePolicy(policy);
    return button;
}

} // namespace

MediaInspectorWidget::MediaInspectorWidget(MediaController* controller, QWidget* parent)
    : Inspector<dawn::MediaId>(parent), m_controller(controller) {
    auto* content = new QWidget(this);
    m_nameLabel = new WrapAnywhereLabel(content);
    m_nameLabel->setWordWrap(true);
    m_dateLabel = new QLabel(content);
    setTextColor(m_dateLabel, alternativeTextColour());
    m_descriptionLabel = new QLabel(content);
    m_descriptionLabel->setWordWrap(true);
    m_descriptionLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_actionStack = new QStackedWidget(content);
    m_actionStack->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_buyButton = actionButton(kCreditIcon, storeText("TXT_Buy", "Buy"), m_actionStack);
    m_downloadButton = actionButton(":/dusk/resources/icons/16/Action/Download.svg",
                                    storeText("TXT_Download", "Download"), m_actionStack);
    m_importButton = actionButton(":/dusk/resources/icons/16/Action/Plus.svg", storeText("TXT_Import", "Import"),
                                  m_actionStack);
    m_actionStack->addWidget(m_buyButton);
    m_actionStack->addWidget(m_downloadButton);
    m_actionStack->addWidget(m_importButton);
    m_updateButton = actionButton(":/dusk/resources/icons/16/Action/Update.svg", storeText("TXT_Update", "Update"),
                                  content);
    m_updateButton->setFixedWidth(64);
    m_updateButton->hide();
    m_tagsRow = new TagsWidget(content);

    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    grid->setColumnStretch(0, 1);
    grid->addWidget(m_nameLabel, 0, 0);
    grid->addWidget(m_actionStack, 0, 1);
    grid->addWidget(m_dateLabel, 1, 0);
    grid->addWidget(m_updateButton, 1, 1);
    grid->addWidget(m_descriptionLabel, 2, 0, 1, 2, Qt::AlignTop);
    grid->addWidget(m_tagsRow, 3, 0, 2, 1);

    m_statusWidget = new MessageStatusWidget(MessageStatus{}, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_statusWidget);
    layout->addWidget(new SectionWidget(translate("Sidebar", "TXT_Informations", "Informations"), content, this));
    layout->addStretch();
    connectController();
    setEnabled(false);
}

MediaInspectorWidget::~MediaInspectorWidget() = default;

void MediaInspectorWidget::connectController() {
    MediaController* controller = m_controller;
    connect(controller, qOverload<std::string>(&MediaController::mediaBought), this, [this](const std::string& uuid) {
        m_controller->requestMediaInfo(dawn::MediaId(uuid));
        refreshFor(uuid);
    });
    connect(controller, qOverload<std::string>(&MediaController::mediaDownloaded), this,
            [this](const std::string& uuid) {
                m_controller->requestMediaInfo(dawn::MediaId(uuid));
                refreshFor(uuid);
            });
    connect(controller, &MediaController::mediaBoughtFailed, this,
            [this](foundation::HttpError, const std::string& uuid) { refreshFor(uuid); });
    connect(controller, &MediaController::mediaDownloadFailed, this,
            [this](foundation::HttpError, const std::string& uuid) { refreshFor(uuid); });
    connect(controller, qOverload<std::string>(&MediaController::mediaInfoAvailable), this,
            [this](const std::string& uuid) { refreshFor(uuid); });
    connect(controller, &MediaController::mediaDownloading, this, [this](const std::string& uuid) { refreshFor(uuid); });
    connect(controller, &MediaController::purchaseStarted, this, [this](const std::string& uuid) { refreshFor(uuid); });
    connect(controller, &MediaController::creditsChanged, this, [this](int credits) {
        m_credits = credits;
        if (!m_current.uuid.empty()) {
            showMedia({m_current});
        }
    });
    if (QuorinIdController* account = controller->accountController()) {
        // The credits were the user's who signed out: nothing may be bought with them.
        connect(account, qOverload<>(&QuorinIdController::logOutDone), this, [this] {
            m_credits = -1;
            if (!m_current.uuid.empty()) {
                showMedia({m_current});
            }
        });
    }
    connect(m_updateButton, &QPushButton::clicked, this, [this] {
        if (isSignedIn()) {
            m_controller->downloadMedia(m_current.uuid);
        }
    });
    connect(m_buyButton, &QPushButton::clicked, this, [this] {
        if (isSignedIn() && !m_controller->mediaStoreModel()->mediaInfo(m_current).owned) {
            // The button stays disabled from here to the store's answer (`purchaseStarted`).
            m_controller->buyAndDownloadMedia(m_current);
        }
    });
    connect(m_importButton, &QPushButton::clicked, this, [this] { m_controller->addMediaToLibrary(m_current); });
    connect(m_downloadButton, &QPushButton::clicked, this, [this] {
        if (isSignedIn()) {
            m_controller->downloadMedia(m_current.uuid);
        }
    });
    connect(m_tagsRow, &TagsWidget::tagClicked, controller, &MediaController::addTag);
}

bool MediaInspectorWidget::isSignedIn() {
    QuorinIdController* account = m_controller->accountController();
    if (account == nullptr || account->idManager()->isTokenValid()) {
        return true;
    }
    // The store action is not repeated after the sign-in: the user presses again.
    askToSignIn(this, account);
    return false;
}

void MediaInspectorWidget::refreshFor(const std::string& uuid) {
    if (!m_current.uuid.empty() && uuid == m_current.uuid) {
        showMedia({m_current});
    }
}

void MediaInspectorWidget::setSelection(const std::vector<dawn::MediaId>& selection) {
    showMedia(selection);
    if (!m_current.uuid.empty()) {
        m_controller->requestMediaInfo(m_current);
    }
}

void MediaInspectorWidget::showMedia(const std::vector<dawn::MediaId>& ids) {
    setEnabled(!ids.empty());
    if (ids.empty()) {
        m_current = dawn::MediaId();
        return;
    }
    m_current = ids.front();
    const MediaStoreModel::Item item = m_controller->mediaStoreModel()->item(m_current);
    const std::int32_t language = m_controller->storeLanguage().key;
    const std::string code = storeLanguageCode(language);
    // An item the list no longer holds still shows its id rather than nothing.
    dawn::MediaInfo record = item.info;
    if (record.id.uuid.empty()) {
        record.id = m_current;
    }
    static_cast<WrapAnywhereLabel*>(m_nameLabel)->setWholeText(mediaLabel(record, code));
    m_dateLabel->setText(QString::fromStdString(record.updatedAt));
    m_descriptionLabel->setText(mediaDescription(record, code));
    m_descriptionLabel->adjustSize();
    m_descriptionLabel->setVisible(!m_descriptionLabel->text().isEmpty());
    // The store's failures carry their whole text as the title: the bubble shows that text.
    MessageStatus status = item.status;
    if (status.message.isEmpty()) {
        status.message = status.title;
    }
    m_statusWidget->setMessageStatus(status);
    m_updateButton->hide();
    showAction(record, item.state == MediaStoreModel::State::Downloading);

    m_tagsRow->clear();
    m_tagsRow->setLanguage(language);
    for (const dawn::TagInfo& tag : record.tags) {
        m_tagsRow->addTag(tag, false);
    }
    m_tagsRow->setVisible(m_tagsRow->tagCount() > 0);
    settleLayout();
}

void MediaInspectorWidget::settleLayout() {
    // The parts changed size: the page, and the scroll area that holds it in the sidebar, take
    // the new sizes before the next frame. Left to the event loop, a frame is painted after the
    // page's own layout pass and before the scroll area has grown the page, squeezed into its
    // old height (the price button cut, the date over the name).
    for (int pass = 0; pass < 4; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

void MediaInspectorWidget::showAction(const dawn::MediaInfo& record, bool busy) {
    if (record.owned && m_controller->isMediaDownloaded(m_current)) {
        m_actionStack->setCurrentIndex(Import);
        m_updateButton->setVisible(record.status == dawn::MediaStatus::Outdated);
        m_updateButton->setEnabled(!busy);
        return;
    }
    if (record.owned) {
        m_actionStack->setCurrentIndex(Download);
        m_downloadButton->setEnabled(!busy);
        return;
    }
    m_actionStack->setCurrentIndex(Buy);
    // A purchase waits for the store's answer: a second press would buy the item twice.
    busy = busy || m_controller->isPurchasing(m_current);
    switch (mediaOfferOf(record.price, record.illimited)) {
    case MediaOffer::Priced:
        m_buyButton->setText(QString::number(record.price));
        m_buyButton->setIcon(QIcon(QString::fromLatin1(kCreditIcon)));
        m_buyButton->setEnabled(!busy && m_credits >= record.price);
        break;
    case MediaOffer::Free:
        // Free and unlimited items cost nothing: they need no credits report.
        m_buyButton->setText(QString());
        m_buyButton->setIcon(QIcon(QString::fromLatin1(kGiftIcon)));
        m_buyButton->setEnabled(!busy);
        break;
    case MediaOffer::None:
        // A record without a price can be neither bought nor had for free.
        m_buyButton->setText(QString());
        m_buyButton->setIcon(QIcon(QString::fromLatin1(kCreditIcon)));
        m_buyButton->setEnabled(false);
        break;
    }
}

} // namespace quorin::dusk
