#include "dusk/widgets/StatusWidgets.h"

#include "dusk/widgets/LabelWidget.h"
#include "dusk/widgets/ThemeLookup.h"

#include "noon/theme/Theme.h"
#include "noon/widgets/Label.h"
#include "noon/widgets/StatusBadge.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorin::dusk {

noon::StatusBadge badgeOf(int kind) {
    switch (kind) {
    case MessageStatus::Success:
        return noon::StatusBadge::Success;
    case MessageStatus::Warning:
        return noon::StatusBadge::Warning;
    case MessageStatus::Error:
        return noon::StatusBadge::Error;
    default:
        return noon::StatusBadge::Info;
    }
}

FeedbackStatusWidget::FeedbackStatusWidget(const MessageStatus& status, QWidget* parent)
    : QWidget(parent), m_badge(new noon::StatusBadgeWidget(this)), m_title(new StatusText(this)),
      m_subject(new LabelWidget(this)), m_message(new noon::Label(this)), m_messageRow(new QWidget(this)) {
    QFont bold = m_subject->font();
    bold.setBold(true);
    bold.setPixelSize(13);
    m_subject->setFont(bold);
    m_message->setWordWrap(true);
    // As wide as the page gives, and as high as the reason needs at that width: a row held at
    // least as wide as its reason's one-line width, or at the height of the lines the reason takes
    // at that width, cut off the lines the reason wraps into in a narrower page.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::NoFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    head->setSpacing(13);
    head->setContentsMargins(0, 0, 0, 0);
    head->addWidget(m_badge);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(m_title);
    texts->addWidget(m_subject);
    head->addLayout(texts);
    layout->addLayout(head);
    auto* messageLayout = new QHBoxLayout(m_messageRow);
    messageLayout->setSpacing(0);
    messageLayout->setContentsMargins(0, 0, 0, 0);
    // The message lines up with the title, right of the badge.
    messageLayout->addSpacing(m_badge->sizeHint().width() + 13);
    messageLayout->addWidget(m_message);
    layout->addWidget(m_messageRow);
    setStatus(status);
}

FeedbackStatusWidget::~FeedbackStatusWidget() = default;

void FeedbackStatusWidget::setStatus(const MessageStatus& status) {
    m_badge->setBadge(badgeOf(status.kind));
    m_subject->setElidedText(status.subject);
    m_title->setText(status.title);
    if (status.message.isEmpty()) {
        m_messageRow->hide();
        return;
    }
    m_message->setText(status.message);
    m_messageRow->show();
}

void BgMessageWidget::setKind(int kind) {
    m_kind = kind;
    update();
}

QColor BgMessageWidget::tint() const {
    const noon::Theme& theme = themeFor(this);
    switch (m_kind) {
    case MessageStatus::Success:
        return theme.statusColorSuccessDisabled;
    case MessageStatus::Warning:
        return theme.statusColorWarningDisabled;
    case MessageStatus::Error:
        return theme.statusColorErrorDisabled;
    default:
        return theme.statusColorInfoDisabled;
    }
}

void BgMessageWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = tint();
    painter.setBrush(colour);
    painter.setPen(QPen(colour, 1.0));
    const double radius = themeFor(this).borderRadius;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

MessageStatusWidget::MessageStatusWidget(const MessageStatus& status, QWidget* parent)
    : QWidget(parent), m_text(new LabelWidget), m_badge(new noon::StatusBadgeWidget),
      m_background(new BgMessageWidget(this)) {
    // As high as the wrapped message needs at the width given: a fixed height would hold the
    // lines the text takes at its preferred width and clip the rest in a narrow sidebar.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(16, 12, 16, 0);
    layout->addWidget(m_background);
    auto* inner = new QHBoxLayout(m_background);
    inner->setSpacing(2);
    inner->setContentsMargins(12, 6, 9, 6);
    // The whole message shows, on several lines when the bubble is narrow: a store failure's
    // text is the only explanation the user gets.
    m_text->setWordWrap(true);
    inner->addWidget(m_text, 1);
    inner->addWidget(m_badge);
    setMessageStatus(status);
}

MessageStatusWidget::~MessageStatusWidget() = default;

void MessageStatusWidget::setMessageStatus(const MessageStatus& status) {
    if (status.kind == MessageStatus::None) {
        hide();
        return;
    }
    // Shown again only after an explicit hide: a bubble not yet placed in a window stays a
    // widget, never a window of its own.
    if (testAttribute(Qt::WA_WState_ExplicitShowHide) && isHidden()) {
        show();
    }
    m_text->setElidedText(status.message);
    const noon::Theme& theme = themeFor(this);
    switch (status.kind) {
    case MessageStatus::Success:
        m_text->setTextColor(theme.statusColorSuccess);
        break;
    case MessageStatus::Warning:
        m_text->setTextColor(theme.statusColorWarning);
        break;
    case MessageStatus::Error:
        m_text->setTextColor(theme.statusColorError);
        break;
    default:
        m_text->setTextColor(theme.statusColorInfo);
        break;
    }
    m_badge->setBadge(badgeOf(status.kind));
    m_background->setKind(status.kind);
}

} // namespace quorin::dusk
