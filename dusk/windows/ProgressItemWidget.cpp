/*
 * Lays out one progress entry: title and percentage in a row, the bar below, then the step and
 * description texts. The setters write straight into the child widgets and keep no copy of the
 * progress, so what is shown is whatever the last calls left there.
 */
#include "dusk/windows/ProgressItemWidget.h"

#include "dusk/core/Translate.h"
#include "dusk/widgets/LabelWidget.h"

#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

namespace quorin::dusk {

namespace {

// Rounds down, so 0.999 gives 99 and 100 appears at completion, not before.
int percentOf(double progress) {
    return static_cast<int>(std::floor(progress * 100.0));
}

} // namespace

ProgressItemWidget::ProgressItemWidget(QWidget* parent)
    : QWidget(parent), m_title(new LabelWidget(this)), m_step(new QLabel(QStringLiteral("step"), this)),
      m_description(new QLabel(QStringLiteral("description"), this)),
      m_percent(new ProgressText(QStringLiteral("0%"), this)), m_bar(new QProgressBar(this)) {
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPixelSize(13);
    m_title->setFont(bold);
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->setContentsMargins(0, 0, 0, 8);
    top->addWidget(m_title);
    top->addStretch();
    top->addWidget(m_percent);
    layout->addLayout(top);
    layout->addWidget(m_bar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->setContentsMargins(0, 5, 0, 0);
    texts->addWidget(m_step);
    texts->addWidget(m_description);
    layout->addLayout(texts);
}

ProgressItemWidget::~ProgressItemWidget() {
    // The child widgets still exist here; QWidget's destructor deletes them afterwards.
    m_bar->setValue(0);
    m_percent->setText(QStringLiteral("0%"));
}

QLabel* ProgressItemWidget::percentLabel() const {
    return m_percent;
}

void ProgressItemWidget::setTitle(const QString& text) {
    m_title->setElidedText(text);
}

void ProgressItemWidget::setProgress(double progress) {
    // Not-a-number fails the comparison and hides the percentage like a negative value.
    if (!(progress >= 0.0)) {
        // The bar is left at its last value.
        m_percent->hide();
        return;
    }
    const int percent = percentOf(progress);
    // In the 0 to 100 range QProgressBar ignores values outside it, so progress above 1.0 would
    // change the label but not the bar.
    m_bar->setValue(percent);
    m_percent->setText(QString::number(percent) + QLatin1Char('%'));
}

void ProgressItemWidget::setStep(unsigned step, double progress) {
    // Untranslated, step 3 at 0.459 reads "Step 3 (45%)".
    setStepText(translate("Progress", "TXT_Step", "Step") + QLatin1Char(' ') + QString::number(step) +
                QStringLiteral(" (") + QString::number(percentOf(progress)) + QStringLiteral("%)"));
}

void ProgressItemWidget::setStepText(const QString& text) {
    m_step->setText(text);
    m_step->show();
}

void ProgressItemWidget::setDescription(const QString& text) {
    m_description->setText(text);
    m_description->show();
}

void ProgressItemWidget::setBusy(bool busy) {
    // A range of 0 to 0 is QProgressBar's busy indicator. A non-zero value falls outside it and is
    // reset, so after leaving busy mode the bar needs another setProgress to show a value.
    m_bar->setRange(0, busy ? 0 : 100);
}

} // namespace quorin::dusk
