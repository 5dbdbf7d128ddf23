/*
 * Holds the themed text label, the numeric boxes with the editing rules they share, and helpers
 * for separators, centring, layouts and screen measures. In the boxes, typing opens an edit and
 * remembers the value before it; a commit either restores that value and shows a refusal, or takes
 * the number, clamped or rounded, and shows a notice of what was kept. A box's event passes
 * through handleEvent, the Qt base and afterEvent, in that order. The owner collects a user's
 * change with takeEdit and shows its own value with setStoredValue, both of which close the edit.
 */
#include "noon/widgets/Label.h"

#include "noon/style/NoonStyle.h"
#include "noon/widgets/LineEdit.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionSpinBox>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace quorin::noon {

Label::Label(const QString& text, QWidget* parent) : QLabel(text, parent) {
    // A filter on the application sees the events of other objects too, which is how eventFilter
    // learns of palette changes elsewhere. The application object has to exist before the first
    // label is made.
    QCoreApplication::instance()->installEventFilter(this);
}

Label::Label(QWidget* parent) : QLabel(parent) { QCoreApplication::instance()->installEventFilter(this); }

Label::~Label() = default;

void Label::setRole(Theme::TextRole role) {
    if (role == m_role) return;
    m_role = role;
    refresh();
    emit roleChanged();
}

void Label::refresh() {
    const Theme* styled = themeOf(this);
    // Without a theme the label keeps its present look; event() tries again at the next style or
    // palette change.
    if (styled == nullptr) return;
    const Theme& theme = *styled;
    // Setting an unchanged font and palette sends no further palette event, so refreshes settle.
    setFont(theme.font(m_role));
    setPalette(theme.textPalette(m_role));
    updateGeometry();
    update(contentsRect());
}

bool Label::event(QEvent* e) {
    // A label given the toolkit's style after construction follows its role from then on.
    if ((e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange) && !m_refreshing) {
        // setFont and setPalette in refresh send change events back to this label; the flag keeps
        // them from starting another refresh.
        m_refreshing = true;
        refresh();
        m_refreshing = false;
    }
    return QLabel::event(e);
}

bool Label::eventFilter(QObject* watched, QEvent* e) {
    // The label's own palette change is handled by event(); refreshing from it here again would
    // recurse through setPalette.
    if (e->type() == QEvent::PaletteChange && watched != this && !m_refreshing) {
        m_refreshing = true;
        refresh();
        m_refreshing = false;
    }
    // The label only observes: returning true would withhold the event from its receiver.
    return false;
}

// Runs while the box is still being constructed, so it takes just the pointer; attach does the
// rest.
NumericBoxBehaviour::NumericBoxBehaviour(QAbstractSpinBox* box) : m_box(box) {}

void NumericBoxBehaviour::attach() {
    // Call this after setLineEdit, which deletes the line edit it replaces: the search among the
    // box's direct children must find the one that stays.
    m_edit = m_box->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    // The user's typing makes the text the box's own again; a commit hands the keys back. The line
    // edit reports the typing before the box reads the new text, so the value is still the old one.
    m_edited = QObject::connect(m_edit, &QLineEdit::textEdited, m_box, [this] {
        beginEdit();
        m_typing = true;
        m_changed = true;
        showRefusal(QString());
    });
    m_finished = QObject::connect(m_box, &QAbstractSpinBox::editingFinished, m_box, [this] {
        // m_changed stays set, so the owner can still collect the value with takeEdit after the
        // commit.
        m_typing = false;
        m_pending = false;
    });
}

NumericBoxBehaviour::~NumericBoxBehaviour() {
    // The handlers capture this object, which as a member of the box is destroyed before the box's
    // Qt base and its line edit.
    QObject::disconnect(m_edited);
    QObject::disconnect(m_finished);
}

NumericBoxBehaviour* NumericBoxBehaviour::of(QAbstractSpinBox* box) {
    if (auto* real = qobject_cast<DoubleSpinBox*>(box)) return &real->behaviour();
    if (auto* whole = qobject_cast<SpinBox*>(box)) return &whole->behaviour();
    // A plain Qt spin box has no behaviour, so the caller must expect null.
    return nullptr;
}

QValidator::State NumericBoxBehaviour::validateNumber(QString& text, const QLocale& locale, bool whole,
                                                      const Judge& judge, int start, int length) {
    const QChar decimalPoint = locale.decimalPoint();
    const QChar groupSeparator = locale.groupSeparator();
    // A negative length means up to the end of the text.
    const int end = length < 0 ? text.size() : std::min<int>(text.size(), start + length);
    bool fraction = false;
    for (int i = start; i < end; ++i) {
        const QChar c = text.at(i);
        // Tested before the group separator, which in some locales is a comma: in an English
        // locale 1,500 becomes 1.500, one and a half, and not fifteen hundred. The text is changed
        // in place, so the caller sees the locale's own decimal point.
        if (c == QLatin1Char('.') || c == QLatin1Char(',') || c == decimalPoint) {
            text[i] = decimalPoint;
            fraction = true;
        } else if (c == groupSeparator) {
            return QValidator::Invalid;
        }
    }
    if (!fraction || !whole) {
        return judge(text);
    }
    QString withoutPoint = text;
    withoutPoint.remove(decimalPoint);
    // A fraction in a whole-number box is judged without its point, 2.5 as 25, and is at best
    // Intermediate. It can stand while it is typed, and the commit then explains the refusal.
    return judge(withoutPoint) == QValidator::Invalid ? QValidator::Invalid : QValidator::Intermediate;
}

bool NumericBoxBehaviour::holdsFraction(const QString& number, const QLocale& locale) {
    return number.contains(QLatin1Char('.')) || number.contains(QLatin1Char(',')) ||
           number.contains(locale.decimalPoint());
}

std::pair<int, int> NumericBoxBehaviour::numberSpan(const QString& text) const {
    const auto* doubleBox = qobject_cast<const QDoubleSpinBox*>(m_box);
    const auto* wholeBox = qobject_cast<const QSpinBox*>(m_box);
    const QString prefix = doubleBox ? doubleBox->prefix() : wholeBox ? wholeBox->prefix() : QString();
    const QString suffix = doubleBox ? doubleBox->suffix() : wholeBox ? wholeBox->suffix() : QString();
    int start = 0;
    int length = text.size();
    if (!prefix.isEmpty() && text.startsWith(prefix)) {
        start = prefix.size();
        length -= prefix.size();
    }
    // The length test keeps the suffix from overlapping a prefix already taken off.
    if (!suffix.isEmpty() && length >= suffix.size() && text.endsWith(suffix)) {
        length -= suffix.size();
    }
    return {start, length};
}

QValidator::State NumericBoxBehaviour::validate(QString& text, bool whole, const Judge& judge) const {
    const auto [start, length] = numberSpan(text);
    const QValidator::State judged = validateNumber(text, m_box->locale(), whole, judge, start, length);
    // No key is dropped: the text is judged whole at the commit.
    return judged == QValidator::Invalid ? QValidator::Intermediate : judged;
}

bool NumericBoxBehaviour::holdsFraction(const QString& text) const {
    const auto [start, length] = numberSpan(text);
    return holdsFraction(text.mid(start, length), m_box->locale());
}

std::optional<double> NumericBoxBehaviour::readNumber(QString number, const QLocale& locale) {
    number = number.trimmed();
    // A point or a comma is the decimal point here too: the text may not have passed validate.
    const QChar decimalPoint = locale.decimalPoint();
    number.replace(QLatin1Char('.'), decimalPoint).replace(QLatin1Char(','), decimalPoint);
    bool ok = false;
    const double value = locale.toDouble(number, &ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// An empty result means the number can be taken. The range is not judged here, because
// committedValue clamps to it.
std::optional<QString> NumericBoxBehaviour::refusalOfNumber(const QString& typed, const QLocale& locale,
                                                            bool whole) {
    const QString number = typed.trimmed();
    const char* const context = "quorin::noon::NumericBox";
    if (number.isEmpty()) {
        return QCoreApplication::translate(context, "Type a number.");
    }
    const std::optional<double> value = readNumber(number, locale);
    if (!value) {
        return QCoreApplication::translate(context, "\u201c%1\u201d is not a number.").arg(number);
    }
    // The written form counts as well as the value: 3.0 is refused for its point, while 15e-1 has
    // no point and is caught by the trunc test.
    if (whole && (holdsFraction(number, locale) || std::trunc(*value) != *value)) {
        return QCoreApplication::translate(context, "\u201c%1\u201d is not a whole number.").arg(number);
    }
    return std::nullopt;
}

std::optional<double> NumericBoxBehaviour::typedNumber(const QString& text) const {
    const auto [start, length] = numberSpan(text);
    return readNumber(text.mid(start, length), m_box->locale());
}

std::optional<QString> NumericBoxBehaviour::refusalOf(const QString& text, bool whole) const {
    const auto [start, length] = numberSpan(text);
    return refusalOfNumber(text.mid(start, length), m_box->locale(), whole);
}

// Text that cannot be read, or a fraction where a whole number is needed, falls back to the value
// from before the edit. A number outside the range goes to its nearer end: 250 in a box from 0 to
// 100 gives 100.
double NumericBoxBehaviour::committedValue(const QString& text, bool whole, double minimum,
                                           double maximum) const {
    const std::optional<double> number = typedNumber(text);
    if (!number || (whole && (holdsFraction(text) || std::trunc(*number) != *number))) {
        return m_valueBeforeEdit;
    }
    return std::clamp(*number, minimum, maximum);
}

QString NumericBoxBehaviour::readableNumber(double number, const QLocale& locale) {
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    // Twelve significant digits hide binary remainders: 0.1 + 0.2 reads 0.3. Without group
    // separators 1234567 stays as it is, in a form readNumber can take back.
    return plain.toString(number, 'g', 12);
}

// The abstract spin box offers neither range nor value, so this and the next two readers ask the
// concrete type and widen whole numbers to double.
double NumericBoxBehaviour::boxMinimum() const {
    if (const auto* doubleBox = qobject_cast<const QDoubleSpinBox*>(m_box)) {
        return doubleBox->minimum();
    }
    if (const auto* wholeBox = qobject_cast<const QSpinBox*>(m_box)) {
        return wholeBox->minimum();
    }
    return 0.0;
}

double NumericBoxBehaviour::boxMaximum() const {
    if (const auto* doubleBox = qobject_cast<const QDoubleSpinBox*>(m_box)) {
        return doubleBox->maximum();
    }
    if (const auto* wholeBox = qobject_cast<const QSpinBox*>(m_box)) {
        return wholeBox->maximum();
    }
    return 0.0;
}

double NumericBoxBehaviour::boxValue() const {
    if (const auto* doubleBox = qobject_cast<const QDoubleSpinBox*>(m_box)) {
        return doubleBox->value();
    }
    if (const auto* wholeBox = qobject_cast<const QSpinBox*>(m_box)) {
        return wholeBox->value();
    }
    return 0.0;
}

void NumericBoxBehaviour::setBoxValue(double value) {
    // Set even when unchanged: the box then shows the value's text again.
    if (auto* doubleBox = qobject_cast<QDoubleSpinBox*>(m_box)) {
        doubleBox->setValue(value);
    } else if (auto* wholeBox = qobject_cast<QSpinBox*>(m_box)) {
        // Halves go away from zero: 2.5 sets 3.
        wholeBox->setValue(int(std::lround(value)));
    }
}

void NumericBoxBehaviour::beginEdit() {
    // A new edit drops a commit still waiting for the owner's value, as its notice would speak of
    // the older entry.
    m_awaitingShow.reset();
    // Recorded once per edit: typing 12 over 5 reports two keystrokes, yet the value to go back to
    // stays 5.
    if (!m_pending) {
        m_valueBeforeEdit = boxValue();
    }
    m_pending = true;
}

// Has to run before a step or wheel turn alters the value, so that beginEdit records the old one.
// It does not set m_typing, so judgeTyping has no text to refuse.
void NumericBoxBehaviour::noteChange() {
    beginEdit();
    m_changed = true;
    showRefusal(QString());
}

void NumericBoxBehaviour::forgetChange() {
    m_changed = false;
    m_pending = false;
    m_typing = false;
    // The owner showing the value the notice speaks of leaves the notice; any other value ends it.
    if (m_notice && boxValue() == *m_notice) {
        return;
    }
    m_notice.reset();
    showRefusal(QString());
    // The owner stores a commit in its own time (at the document's next turn): the value it then
    // shows is the one it kept.
    if (std::optional<TypedNumber> awaited = std::exchange(m_awaitingShow, std::nullopt)) {
        tellWhatWasKept(*awaited);
    }
}

// Compares the number as typed with the value the box holds now, and returns whether they differ
// and a notice was due.
bool NumericBoxBehaviour::tellWhatWasKept(const TypedNumber& typedNumber) {
    const double typed = typedNumber.value;
    const double kept = boxValue();
    if (kept == typed) {
        return false;
    }
    const auto [start, length] = numberSpan(m_edit->displayText());
    const QString shown = m_edit->displayText().mid(start, length);
    const QString number = typedNumber.text;
    const char* const context = "quorin::noon::NumericBox";
    // The range is named only when the kept value lies at its end: 250 kept at 100 in a box from 0
    // to 100 is the largest, while 2.348 kept at 2.35 counts as rounded.
    const bool high = typed > kept && kept >= boxMaximum();
    const bool low = typed < kept && kept <= boxMinimum();
    const QString what =
        high  ? QCoreApplication::translate(context, "%1 is kept at %2, the largest this box takes.").arg(number, shown)
        : low ? QCoreApplication::translate(context, "%1 is kept at %2, the smallest this box takes.").arg(number, shown)
              : QCoreApplication::translate(context, "%1 is rounded to %2.").arg(number, shown);
    // Lets forgetChange leave the notice standing while the owner shows this same value.
    m_notice = kept;
    if (auto* edit = qobject_cast<LineEdit*>(m_edit)) {
        edit->showNotice(what);
    }
    return true;
}

QString NumericBoxBehaviour::notice() const {
    const auto* edit = qobject_cast<const LineEdit*>(m_edit);
    return edit != nullptr ? edit->notice() : QString();
}

void NumericBoxBehaviour::cancelEdit() {
    const double before = m_valueBeforeEdit;
    // Cleared before the value is set, because the valueChanged that follows runs fitUnit, which
    // does nothing while the user is typing.
    m_typing = false;
    m_pending = false;
    // Emitted with the value from before the edit, which the box's listeners saw last before the
    // typing: a listener that follows the value while it is typed takes it back.
    setBoxValue(before);
    // takeEdit then has nothing to hand out for a cancelled edit.
    m_changed = false;
    if (m_edit != nullptr) {
        m_edit->selectAll();
    }
}

bool NumericBoxBehaviour::judgeTyping(bool whole) {
    if (!m_typing) {
        return false;
    }
    const std::optional<QString> why = refusalOf(m_edit->displayText(), whole);
    if (!why) {
        return false;
    }
    // The value goes back before the reason is shown: a listener that answers the change with
    // setStoredValue would otherwise clear the refusal through forgetChange.
    cancelEdit();
    showRefusal(*why);
    return true;
}

void NumericBoxBehaviour::showRefusal(const QString& why) {
    if (!why.isEmpty()) {
        // A refusal replaces the notice, so forgetChange must no longer spare it.
        m_notice.reset();
    }
    if (auto* edit = qobject_cast<LineEdit*>(m_edit)) {
        edit->showRefusal(why);
    }
}

// Lets the owner turn down a value while storing it. The edit is closed but the number in the box
// is not touched, and afterEvent finds the refusal and adds no notice.
void NumericBoxBehaviour::refuse(const QString& why) {
    m_typing = false;
    m_pending = false;
    m_changed = false;
    showRefusal(why);
}

QString NumericBoxBehaviour::refusal() const {
    const auto* edit = qobject_cast<const LineEdit*>(m_edit);
    return edit != nullptr ? edit->refusal() : QString();
}

// True means the event is used up and the Qt base must not see it. False lets it through, with the
// typed number set aside for afterEvent if this is a commit. Commits are a commit key or the loss
// of focus.
bool NumericBoxBehaviour::handleEvent(QEvent* event, bool whole) {
    if (leavesUndoToTheWindow(event, m_typing)) {
        return true;
    }
    if (cancelsEditOnEscape(event, m_pending, [this] { cancelEdit(); })) {
        return true;
    }
    const bool commitKey = isCommitKey(event);
    if (!commitKey && event->type() != QEvent::FocusOut) {
        return false;
    }
    // Flag and text are read before judgeTyping, which on a refusal clears the one and replaces
    // the other.
    const bool typed = m_typing;
    const QString text = m_edit != nullptr ? m_edit->displayText() : QString();
    const bool refused = judgeTyping(whole);
    // Only the key is held back. A refused entry on focus loss still goes on to the base, which
    // has to finish losing the focus.
    if (refused && commitKey) {
        // The refusal keeps the key: a dialog's default button would run with the value from before.
        event->accept();
        return true;
    }
    if (typed && !refused) {
        if (const std::optional<double> number = typedNumber(text)) {
            const auto [start, length] = numberSpan(text);
            // The box takes its value later, in the base's event handling. The number is kept with
            // its text as typed, so that the notice can quote it.
            m_committing = TypedNumber{*number, text.mid(start, length).trimmed()};
            m_commitEvent = event;
        }
    }
    return false;
}

void NumericBoxBehaviour::afterEvent(QEvent* event) {
    // Other events can be delivered inside the base's handling and pass through here too; only the
    // one that began the commit concludes it.
    if (!m_committing || event != m_commitEvent) {
        return;
    }
    m_commitEvent = nullptr;
    const TypedNumber typed = *std::exchange(m_committing, std::nullopt);
    // The owner may have refused the value as it stored it (refuse): the box says why already.
    const bool refused = !refusal().isEmpty();
    // What the box shows now is what it kept; its owner may keep another value when it stores it.
    const bool changed = boxValue() != m_valueBeforeEdit;
    // If the box kept the number exactly, the owner may still store another, so the check is left
    // to forgetChange. An unchanged value gives the owner nothing to store, and nothing is
    // awaited.
    if (!refused && !tellWhatWasKept(typed) && changed) {
        m_awaitingShow = typed;
    }
    if ((refused || !notice().isEmpty()) && isCommitKey(event)) {
        // The box says what it kept or why it refused instead: the Return is the user's again once
        // they have read it.
        event->accept();
    }
}

DoubleSpinBox::DoubleSpinBox(QWidget* parent) : QDoubleSpinBox(parent), m_behaviour(this) {
    // The toolkit's line edit, which can show a refused entry.
    setLineEdit(new LineEdit(this));
    m_behaviour.attach();
    // After the behaviour's own handler, which ends the typing.
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { fitUnit(); });
    connect(this, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this] { fitUnit(); });
}

QSize DoubleSpinBox::sizeHint() const {
    const QSize hint = QDoubleSpinBox::sizeHint();
    // Keeps the hint from shrinking when fitUnit drops the unit, which would leave it no room to
    // come back.
    if (m_unit.isEmpty() || suffix() == m_unit) {
        return hint;
    }
    // The base measures the range's ends followed by the suffix and a space: with the unit dropped,
    // the unit is added as if it were the suffix.
    const QFontMetrics metrics = fontMetrics();
    const auto widest = [this, &metrics](const QString& tail) {
        return std::max(metrics.horizontalAdvance(prefix() + textFromValue(minimum()) + tail),
                        metrics.horizontalAdvance(prefix() + textFromValue(maximum()) + tail));
    };
    const QString space(QLatin1Char(' '));
    // The difference is what the unit alone adds, since prefix, number and space are measured on
    // both sides.
    return {hint.width() + widest(m_unit + space) - widest(space), hint.height()};
}

void DoubleSpinBox::setUnit(const QString& unit) {
    m_unit = unit;
    // Set here directly, because fitUnit returns at once for an empty unit and would leave the old
    // suffix.
    setSuffix(unit);
    fitUnit();
}

// Works out the pixels left for text in a box of the given width by asking the style about a
// rectangle of that size, without resizing the box.
int DoubleSpinBox::textRoom(int width) const {
    QStyleOptionSpinBox box;
    initStyleOption(&box);
    box.rect = QRect(0, 0, width, height());
    box.subControls = QStyle::SC_SpinBoxEditField;
    const QRect field = style()->subControlRect(QStyle::CC_SpinBox, &box, QStyle::SC_SpinBoxEditField, this);
    // The line edit lies on the edit field and draws its text inside the style's contents of a
    // line edit, less its text margins and 2 pixels a side, with a pixel left for the cursor.
    const QLineEdit* edit = lineEdit();
    QStyleOptionFrame frame;
    frame.initFrom(edit);
    frame.rect = QRect(QPoint(0, 0), field.size());
    frame.lineWidth =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edit) : 0;
    frame.midLineWidth = 0;
    frame.state |= QStyle::State_Sunken;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &frame, edit);
    const QMargins margins = edit->textMargins();
    constexpr int kLineEditMargin = 2;
    return contents.width() - margins.left() - margins.right() - 2 * kLineEditMargin - 1;
}

int DoubleSpinBox::widthShowing(const QString& text) const {
    constexpr int kProbeWidth = 400;
    const int textWidth = int(std::ceil(QFontMetricsF(lineEdit()->font()).horizontalAdvance(text)));
    // The probe yields what frame and buttons take: if 400 pixels leave 360 for text, they take
    // 40, and a text of 50 needs 90. This holds as long as that share does not vary with the
    // width.
    return textWidth + kProbeWidth - textRoom(kProbeWidth);
}

void DoubleSpinBox::fitUnit() {
    // Changing the suffix rewrites the text, which must not happen under the user's cursor.
    if (m_unit.isEmpty() || m_behaviour.typing()) {
        return;
    }
    // Measured with the unit whether or not it is shown now, so the outcome does not depend on the
    // present suffix and cannot flip back and forth.
    const QString whole = prefix() + textFromValue(value()) + m_unit;
    const bool room = widthShowing(whole) <= width();
    const QString shown = room ? m_unit : QString();
    if (suffix() != shown) {
        setSuffix(shown);
    }
    // With the unit dropped, the tool tip still tells the whole value.
    setToolTip(room ? QString() : whole);
}

void DoubleSpinBox::resizeEvent(QResizeEvent* event) {
    QDoubleSpinBox::resizeEvent(event);
    fitUnit();
}

void DoubleSpinBox::changeEvent(QEvent* event) {
    QDoubleSpinBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        fitUnit();
    }
}

QValidator::State DoubleSpinBox::validate(QString& text, int& position) const {
    // The base judges a copy: where it would drop a character it cannot read, the text is kept.
    return m_behaviour.validate(text, false, [this, position](QString& number) {
        QString judged = number;
        int at = position;
        return QDoubleSpinBox::validate(judged, at);
    });
}

// Qt calls this at the commit for text that validate did not accept. Since validate reports
// unreadable text as Intermediate, such text ends here and is replaced by that of the committed
// value.
void DoubleSpinBox::fixup(QString& text) const {
    text = prefix() + textFromValue(m_behaviour.committedValue(text, false, minimum(), maximum())) + suffix();
}

void DoubleSpinBox::stepBy(int steps) {
    m_behaviour.noteChange();
    QDoubleSpinBox::stepBy(steps);
}

void DoubleSpinBox::setStoredValue(double value) {
    {
        // Blocked so that the owner's own value does not come back to it as a change. valueChanged
        // then does not run fitUnit either, hence the call below.
        const QSignalBlocker blocker(this);
        setValue(value);
    }
    m_stored = value;
    m_behaviour.forgetChange();
    fitUnit();
}

// Hands out a user's change once: the flag is cleared, so a second call gives nothing. A change
// that ends on the stored value, such as 5 to 6 and back to 5, gives nothing either.
std::optional<double> DoubleSpinBox::takeEdit() {
    if (!m_behaviour.changed()) {
        return std::nullopt;
    }
    m_behaviour.forgetChange();
    const double committed = value();
    if (committed == m_stored) {
        return std::nullopt;
    }
    m_stored = committed;
    return committed;
}

bool DoubleSpinBox::event(QEvent* event) {
    if (m_behaviour.handleEvent(event, false)) {
        return true;
    }
    const bool handled = QDoubleSpinBox::event(event);
    m_behaviour.afterEvent(event);
    return handled;
}

SpinBox::SpinBox(QWidget* parent) : QSpinBox(parent), m_behaviour(this) {
    setLineEdit(new LineEdit(this));
    m_behaviour.attach();
}

QValidator::State SpinBox::validate(QString& text, int& position) const {
    return m_behaviour.validate(text, true, [this, position](QString& number) {
        QString judged = number;
        int at = position;
        return QSpinBox::validate(judged, at);
    });
}

void SpinBox::fixup(QString& text) const {
    const double committed = m_behaviour.committedValue(text, true, minimum(), maximum());
    text = prefix() + textFromValue(int(std::lround(committed))) + suffix();
}

void SpinBox::stepBy(int steps) {
    m_behaviour.noteChange();
    QSpinBox::stepBy(steps);
}

bool SpinBox::event(QEvent* event) {
    if (m_behaviour.handleEvent(event, true)) {
        return true;
    }
    const bool handled = QSpinBox::event(event);
    m_behaviour.afterEvent(event);
    return handled;
}

void DoubleSpinBox::wheelEvent(QWheelEvent* event) {
    m_behaviour.noteChange();
    const double step = singleStep();
    setValue(event->angleDelta().y() > 0 ? value() + step : value() - step);
    // A wheel turn involves no commit key or loss of focus, so the end of the edit is announced
    // here.
    emit editingFinished();
    // Keeps the turn from also scrolling an area around the box.
    event->accept();
}

namespace {

int separatorThickness(const QWidget* parent) {
    const Theme* theme = themeOf(parent);
    return theme != nullptr ? theme->borderWidth : 1;
}

} // namespace

QFrame* createHorizontalSeparator(QWidget* parent, int maximumWidth) {
    auto* frame = new QFrame(parent);
    frame->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    frame->setFixedHeight(separatorThickness(parent));
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Plain);
    // A negative maximum means no limit.
    if (maximumWidth >= 0) frame->setMaximumWidth(maximumWidth);
    return frame;
}

QFrame* createVerticalSeparator(QWidget* parent, int maximumHeight) {
    auto* frame = new QFrame(parent);
    frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    frame->setFixedWidth(separatorThickness(parent));
    frame->setFrameShape(QFrame::VLine);
    frame->setFrameShadow(QFrame::Plain);
    if (maximumHeight >= 0) frame->setMaximumHeight(maximumHeight);
    return frame;
}

void centerWidget(QWidget* widget, QWidget* host) {
    if (widget == nullptr) return;
    if (host == nullptr) host = widget->parentWidget();
    if (host != nullptr) {
        widget->move(host->geometry().center() - widget->rect().center());
        return;
    }
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Without any screen there is nothing to centre on: the widget stays where it is.
    if (screens.isEmpty()) return;
    const QRect screen = screens.first()->geometry();
    widget->move((screen.width() - widget->width()) / 2, (screen.height() - widget->height()) / 2);
}

void clearLayout(QLayout* layout) {
    if (layout == nullptr) return;
    // takeAt removes the item and passes its ownership on, so the loop ends once the layout is
    // empty.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* nested = item->layout()) {
            clearLayout(nested);
            delete nested; // the nested layout is the item itself
            continue;
        }
        // Null for a spacer, where delete does nothing. Widgets are deleted at once, so this must
        // not run from a handler of one of them.
        delete item->widget();
        delete item;
    }
}

QMargins getLayoutMargins(const QStyle* style) {
    if (style == nullptr) return {};
    return {style->pixelMetric(QStyle::PM_LayoutLeftMargin), style->pixelMetric(QStyle::PM_LayoutTopMargin),
            style->pixelMetric(QStyle::PM_LayoutRightMargin), style->pixelMetric(QStyle::PM_LayoutBottomMargin)};
}

double getDpi(const QWidget* widget) {
    if (widget == nullptr) return 72.0;
    const QScreen* screen = widget->screen();
    return screen != nullptr ? screen->logicalDotsPerInch() : 72.0;
}

QWindow* getWindowHandle(const QWidget* widget) {
    if (widget == nullptr) return nullptr;
    // Asks the top-level widget, as a child often has no native window of its own. The handle is
    // null until that window has been created.
    const QWidget* window = widget->window();
    return window != nullptr ? window->windowHandle() : nullptr;
}

} // namespace quorin::noon
