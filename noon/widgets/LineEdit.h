#pragma once

#include <QIcon>
#include <QLineEdit>

namespace quorin::noon {

// A line edit with an optional leading icon and a validation status that colours its frame (the
// style reads status() when it draws the frame).
class LineEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QIcon icon READ icon WRITE setIcon NOTIFY iconChanged)
    Q_PROPERTY(Status status READ status WRITE setStatus NOTIFY statusChanged)

public:
    enum Status { None = 0, Info = 1, Success = 2, Warning = 3, Error = 4 };
    Q_ENUM(Status)

    explicit LineEdit(QWidget* parent = nullptr);
    ~LineEdit() override;

    [[nodiscard]] const QIcon& icon() const { return m_icon; }
    [[nodiscard]] Status status() const { return m_status; }

public slots:
    void setIcon(const QIcon& icon);
    void setStatus(quorin::noon::LineEdit::Status status);

signals:
    void iconChanged();
    void statusChanged();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QIcon m_icon;
    Status m_status{None};
};

} // namespace quorin::noon
