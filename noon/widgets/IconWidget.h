#pragma once

#include <QIcon>
#include <QWidget>

namespace quorin::noon {

// A fixed-size widget showing one icon, recoloured to the text colour unless the widget carries
// the property "disableAutoIconColor".
class IconWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QIcon icon READ icon WRITE setIcon NOTIFY iconChanged)
    Q_PROPERTY(QSize iconSize READ iconSize WRITE setIconSize NOTIFY iconSizeChanged)

public:
    explicit IconWidget(QWidget* parent = nullptr);
    ~IconWidget() override;

    [[nodiscard]] const QIcon& icon() const { return m_icon; }
    [[nodiscard]] const QSize& iconSize() const { return m_iconSize; }
    [[nodiscard]] QSize sizeHint() const override;

public slots:
    void setIcon(const QIcon& icon);
    void setIconSize(const QSize& size);

signals:
    void iconChanged();
    void iconSizeChanged();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QSize m_iconSize;
    QIcon m_icon;
};

} // namespace quorin::noon
