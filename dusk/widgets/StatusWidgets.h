#pragma once

#include "dusk/core/MessageStatus.h"

#include <QWidget>

namespace quorin::noon {
class Label;
class StatusBadgeWidget;
enum class StatusBadge : int;
} // namespace quorin::noon

namespace quorin::dusk {

class LabelWidget;
class StatusText;

// The badge of a status kind: success, warning and error have their own, every other kind shows
// information.
[[nodiscard]] noon::StatusBadge badgeOf(int kind);

// The content of a finished task's row: badge, title, subject and an optional message lined up
// with the title.
class FeedbackStatusWidget : public QWidget {
    Q_OBJECT

public:
    explicit FeedbackStatusWidget(const MessageStatus& status, QWidget* parent = nullptr);
    ~FeedbackStatusWidget() override;

    void setStatus(const MessageStatus& status);

    [[nodiscard]] noon::StatusBadgeWidget* badge() const { return m_badge; }
    [[nodiscard]] StatusText* titleLabel() const { return m_title; }
    [[nodiscard]] LabelWidget* subjectLabel() const { return m_subject; }
    [[nodiscard]] noon::Label* messageLabel() const { return m_message; }
    [[nodiscard]] QWidget* messageRow() const { return m_messageRow; }

private:
    noon::StatusBadgeWidget* m_badge;
    StatusText* m_title;
    LabelWidget* m_subject;
    noon::Label* m_message;
    QWidget* m_messageRow;
};

// The tinted background of a status bubble.
class BgMessageWidget : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    void setKind(int kind);
    [[nodiscard]] int kind() const { return m_kind; }
    // The tint of a kind in the widget's theme.
    [[nodiscard]] QColor tint() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_kind = MessageStatus::None;
};

// A tinted status bubble: the message, wrapped to the width, and a badge; hidden for kind 0.
class MessageStatusWidget : public QWidget {
    Q_OBJECT

public:
    explicit MessageStatusWidget(const MessageStatus& status, QWidget* parent = nullptr);
    ~MessageStatusWidget() override;

    void setMessageStatus(const MessageStatus& status);

    [[nodiscard]] LabelWidget* textLabel() const { return m_text; }
    [[nodiscard]] noon::StatusBadgeWidget* badge() const { return m_badge; }
    [[nodiscard]] BgMessageWidget* background() const { return m_background; }

private:
    LabelWidget* m_text;
    noon::StatusBadgeWidget* m_badge;
    BgMessageWidget* m_background;
};

} // namespace quorin::dusk
