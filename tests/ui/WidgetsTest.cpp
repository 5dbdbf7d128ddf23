// The toolkit's own widgets on the application style: theme-following labels and layout helpers,
// the popover (placement, fading, closing), action and popover buttons, status badges, the
// expander, the item list and segmented control, the switch, the line edit, icon widget, command
// link button, menu conditions and the frameless window. Animations are driven by setting their
// time; input is simulated with QTest or sent events.
#include "noon/style/NoonStyle.h"
#include "noon/style/StyleOptions.h"
#include "noon/theme/Theme.h"
#include "noon/widgets/AbstractItemListWidget.h"
#include "noon/widgets/Action.h"
#include "noon/widgets/ActionButton.h"
#include "noon/widgets/CommandLinkButton.h"
#include "noon/widgets/Expander.h"
#include "noon/widgets/FramelessWindow.h"
#include "noon/widgets/IconWidget.h"
#include "noon/widgets/Label.h"
#include "noon/widgets/LineEdit.h"
#include "noon/widgets/Menu.h"
#include "noon/widgets/Popover.h"
#include "noon/widgets/PopoverButton.h"
#include "noon/widgets/RoundedFocusFrame.h"
#include "noon/widgets/StatusBadge.h"
#include "noon/widgets/Switch.h"
#include "noon/widgets/WindowsTitleBar.h"
#include "support/PaintRecorder.h"
#include "support/TestHome.h"
#include "ui/support/ThemeFiles.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputMethodQueryEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLocale>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

using namespace quorin::noon;

namespace {

using quorin::test::kDark;
using quorin::test::kLight;

bool sameColor(const QColor& a, const QColor& b) { return a.rgba() == b.rgba(); }

// Every case runs under a fresh application style with the light theme; the application's style,
// palette and font are put back afterwards.
class WidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_palette = QApplication::palette();
        m_font = QApplication::font();
        auto* noon = new NoonStyle;
        noon->setAnimationsEnabled(false);
        QApplication::setStyle(noon);
        noon->setTheme(Theme(kLight));
    }
    void TearDown() override {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(m_palette);
        QApplication::setFont(m_font);
        QPixmapCache::clear();
    }

    static NoonStyle& style() { return *qobject_cast<NoonStyle*>(QApplication::style()); }
    static const Theme& theme() { return style().theme(); }
    static int duration() { return theme().animationDuration; }

    // Runs an animation to its end (or to `time`) without waiting.
    static void finish(QVariantAnimation& animation) { animation.setCurrentTime(animation.duration()); }

    static void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

private:
    QPalette m_palette;
    QFont m_font;
};

} // namespace

// --- Labels, separators and helpers ---------------------------------------------------------------

TEST_F(WidgetsTest, LabelsFollowTheirRoleAndTheTheme) {
    Label label(QStringLiteral("Sun"));
    QSignalSpy roleSpy(&label, &Label::roleChanged);
    label.setRole(Theme::H1);
    EXPECT_EQ(roleSpy.count(), 1);
    EXPECT_EQ(label.font().toString(), theme().font(Theme::H1).toString());
    EXPECT_TRUE(sameColor(label.palette().color(QPalette::WindowText), theme().textColor(Theme::H1, MouseState::Normal)));
    label.setRole(Theme::H1);
    EXPECT_EQ(roleSpy.count(), 1);
    label.setRole(Theme::S1);
    EXPECT_EQ(label.font().toString(), theme().font(Theme::S1).toString());
    EXPECT_TRUE(sameColor(label.palette().color(QPalette::WindowText), theme().neutralAlternativeColor));

    // A theme change reaches the label through the application palette alone.
    Label body(QStringLiteral("Body"));
    style().setTheme(Theme(kDark));
    EXPECT_TRUE(sameColor(body.palette().color(QPalette::WindowText), Theme(kDark).neutralColor));
    EXPECT_TRUE(sameColor(label.palette().color(QPalette::WindowText), Theme(kDark).neutralAlternativeColor));

    // Under another style the label keeps what it was given.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    Label plain(QStringLiteral("Plain"));
    plain.setStyle(fusion.get());
    QFont given(QStringLiteral("DejaVu Sans"), 31);
    plain.setFont(given);
    plain.setRole(Theme::H2);
    EXPECT_EQ(plain.role(), Theme::H2);
    EXPECT_EQ(plain.font().toString(), given.toString());
}

TEST_F(WidgetsTest, SeparatorsSpinBoxWheelAndLayoutHelpers) {
    std::unique_ptr<QFrame> loose(createHorizontalSeparator(nullptr));
    EXPECT_EQ(loose->height(), 1);
    EXPECT_EQ(loose->frameShape(), QFrame::HLine);
    QWidget parent;
    QFrame* horizontal = createHorizontalSeparator(&parent, 40);
    EXPECT_EQ(horizontal->parentWidget(), &parent);
    EXPECT_EQ(horizontal->minimumHeight(), theme().borderWidth);
    EXPECT_EQ(horizontal->maximumWidth(), 40);
    EXPECT_EQ(horizontal->sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
    QFrame* vertical = createVerticalSeparator(&parent);
    EXPECT_EQ(vertical->frameShape(), QFrame::VLine);
    EXPECT_EQ(vertical->minimumWidth(), theme().borderWidth);
    EXPECT_EQ(vertical->maximumHeight(), QWIDGETSIZE_MAX);

    DoubleSpinBox spin;
    spin.setRange(0.0, 10.0);
    spin.setSingleStep(0.5);
    spin.setValue(5.0);
    QSignalSpy finished(&spin, &QAbstractSpinBox::editingFinished);
    const auto wheel = [&spin](QPoint delta) {
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), delta, Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&spin, &event);
    };
    wheel(QPoint(0, 120 * 3));
    EXPECT_DOUBLE_EQ(spin.value(), 5.5); // one step, whatever the delta and modifiers
    wheel(QPoint(120, 0));
    EXPECT_DOUBLE_EQ(spin.value(), 5.0); // a horizontal delta only steps down
    EXPECT_EQ(finished.count(), 2);

    EXPECT_EQ(getDpi(nullptr), 72.0);
    EXPECT_EQ(getLayoutMargins(nullptr), QMargins());
    EXPECT_EQ(getLayoutMargins(&style()), QMargins(16, 16, 16, 16));
    EXPECT_EQ(getWindowHandle(nullptr), nullptr);

    // A dialog on its host window: centre on centre, in the host's parent (screen) coordinates.
    QWidget host;
    host.setGeometry(100, 100, 400, 300);
    QWidget dialog(&host, Qt::Dialog);
    dialog.resize(100, 50);
    centerWidget(&dialog);
    EXPECT_EQ(dialog.pos(), QPoint(299 - 49, 249 - 24));
    // Without a host: the middle of the first screen.
    QWidget alone;
    alone.resize(200, 100);
    centerWidget(&alone);
    const QRect screen = QGuiApplication::screens().first()->geometry();
    EXPECT_EQ(alone.pos(), QPoint((screen.width() - 200) / 2, (screen.height() - 100) / 2));
}

// Types into a numeric box of a shown, active window and commits with Return or by moving the focus.
void typeAndCommit(QAbstractSpinBox* box, const QString& typed, bool byFocusOut) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, typed);
    if (byFocusOut) {
        box->clearFocus();
    } else {
        QTest::keyClick(box, Qt::Key_Return);
    }
}

TEST_F(WidgetsTest, NumericBoxesClampAValueTypedBeyondTheRangeWhenCommitted) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* real = new DoubleSpinBox(&window);
    real->setRange(-10.0, 90.0);
    real->setDecimals(2);
    real->setSuffix(QStringLiteral(" m"));
    auto* whole = new SpinBox(&window);
    whole->setRange(1, 100);
    layout->addWidget(real);
    layout->addWidget(whole);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const struct {
        QAbstractSpinBox* box;
        const char* typed;
        double expected;
    } cases[] = {
        {real, "95", 90.0},   {real, "99999", 90.0}, {real, "-50", -10.0}, {real, "45.5", 45.5},
        {real, "abc", 45.5},  {whole, "150", 100.0}, {whole, "0", 1.0},     {whole, "42", 42.0},
        {whole, "99999", 100.0},
    };
    for (const bool byFocusOut : {false, true}) {
        real->setValue(45.5);
        whole->setValue(42);
        for (const auto& typed : cases) {
            SCOPED_TRACE(std::string(typed.typed) + (byFocusOut ? " then focus out" : " then Return"));
            typeAndCommit(typed.box, QString::fromLatin1(typed.typed), byFocusOut);
            const double value = typed.box == real ? real->value() : double(whole->value());
            EXPECT_DOUBLE_EQ(value, typed.expected);
            EXPECT_EQ(typed.box == real ? real->text() : whole->text(),
                      typed.box == real ? real->textFromValue(typed.expected) + QStringLiteral(" m")
                                        : QString::number(int(typed.expected)));
        }
    }
}

// Shows the window and makes it the active one, as the numeric boxes' focus needs.
[[nodiscard]] bool showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// Architects in most of Europe type a comma for the decimal point. Qt drops group separators once
// a box's range reaches 1000, so "1,5" became 15 in every wide box; a narrow box refused the comma
// and took the digits. A box whose locale writes a comma takes a point as its decimal point too.
TEST_F(WidgetsTest, NumericBoxesReadACommaAsTheDecimalPointAndNeverAsAGroupSeparator) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* wide = new DoubleSpinBox(&window);
    wide->setRange(-1.0e7, 1.0e7);
    wide->setDecimals(2);
    wide->setSuffix(QStringLiteral(" m"));
    auto* narrow = new DoubleSpinBox(&window);
    narrow->setRange(0.0, 90.0);
    narrow->setDecimals(3);
    auto* german = new DoubleSpinBox(&window);
    german->setLocale(QLocale(QLocale::German, QLocale::Germany));
    german->setRange(-9999.0, 9999.0);
    german->setDecimals(2);
    auto* whole = new SpinBox(&window);
    whole->setRange(0, 100000);
    for (QWidget* box : {static_cast<QWidget*>(wide), static_cast<QWidget*>(narrow),
                         static_cast<QWidget*>(german), static_cast<QWidget*>(whole)}) {
        layout->addWidget(box);
    }
    ASSERT_TRUE(showActive(window));

    const struct {
        QAbstractSpinBox* box;
        const char* typed;
        double expected;
        const char* shown;
    } cases[] = {
        {wide, "1,5", 1.5, "1.50 m"},
        {wide, "-2,25", -2.25, "-2.25 m"},
        {wide, "1234,56", 1234.56, "1234.56 m"},
        {wide, "0,07", 0.07, "0.07 m"},
        {narrow, "1,5", 1.5, "1.500"},
        {narrow, "45,125", 45.125, "45.125"},
        {german, "1.5", 1.5, "1,50"},
        {german, "2,25", 2.25, "2,25"},
        // A whole-number box takes no fraction: its value from before the typing comes back.
        {whole, "1,5", 42.0, "42"},
        {whole, "1,280", 42.0, "42"},
        {whole, "1.280", 42.0, "42"},
        {whole, "1280", 1280.0, "1280"},
    };
    const auto valueOf = [&](QAbstractSpinBox* box) {
        if (box == whole) {
            return double(whole->value());
        }
        return static_cast<QDoubleSpinBox*>(box)->value();
    };
    for (const bool byFocusOut : {false, true}) {
        for (const auto& typed : cases) {
            SCOPED_TRACE(std::string(typed.typed) + (byFocusOut ? " then focus out" : " then Return"));
            wide->setValue(7.0);
            narrow->setValue(7.0);
            german->setValue(7.0);
            whole->setValue(42);
            typeAndCommit(typed.box, QString::fromLatin1(typed.typed), byFocusOut);
            EXPECT_DOUBLE_EQ(valueOf(typed.box), typed.expected);
            EXPECT_EQ(typed.box->text(), QString::fromLatin1(typed.shown));
        }
    }
}

// An owner's value is kept as it is and only shown rounded; an edit is what the user typed or
// stepped to, compared with that value and not with the rounded one on show.
TEST_F(WidgetsTest, ADoubleSpinBoxReportsOnlyAValueTypedOtherThanTheStoredOne) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* box = new DoubleSpinBox(&window);
    auto* other = new DoubleSpinBox(&window);
    layout->addWidget(box);
    layout->addWidget(other);
    box->setRange(-100.0, 100.0);
    box->setDecimals(2);
    ASSERT_TRUE(showActive(window));

    box->setStoredValue(12.345);
    EXPECT_EQ(box->text(), QStringLiteral("12.35"));
    EXPECT_DOUBLE_EQ(box->storedValue(), 12.345);
    // The focus passing through, and Return on the text shown, change nothing.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    other->setFocus();
    EXPECT_EQ(box->takeEdit(), std::nullopt);
    EXPECT_DOUBLE_EQ(box->storedValue(), 12.345);

    typeAndCommit(box, QStringLiteral("12.35"), false);
    EXPECT_EQ(box->takeEdit(), std::optional<double>(12.35)) << "typed as shown, yet not the stored value";
    EXPECT_DOUBLE_EQ(box->storedValue(), 12.35);
    typeAndCommit(box, QStringLiteral("12.35"), true);
    EXPECT_EQ(box->takeEdit(), std::nullopt) << "now the stored value";

    box->setStoredValue(-0.004);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Up);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->takeEdit(), std::optional<double>(1.0)) << "one step up from the -0.00 shown";
}

TEST_F(WidgetsTest, NumericBoxesLeaveUndoAndRedoToTheWindowOnceCommitted) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* box = new DoubleSpinBox(&window);
    box->setRange(0.0, 100.0);
    layout->addWidget(box);
    QAction undo(&window);
    undo.setShortcut(QKeySequence::Undo);
    QAction redo(&window);
    redo.setShortcut(QKeySequence::Redo);
    window.addAction(&undo);
    window.addAction(&redo);
    QSignalSpy undone(&undo, &QAction::triggered);
    QSignalSpy redone(&redo, &QAction::triggered);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QKeySequence redoKeys = QKeySequence::keyBindings(QKeySequence::Redo).value(0);
    ASSERT_FALSE(redoKeys.isEmpty());
    const auto pressRedo = [&] {
        QTest::keyClick(box, Qt::Key(redoKeys[0] & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(redoKeys[0] & Qt::KeyboardModifierMask));
    };

    box->setFocus();
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undone.count(), 1) << "nothing typed yet: the window's undo";

    typeAndCommit(box, QStringLiteral("7"), false);
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undone.count(), 2) << "committed: the window's undo";
    EXPECT_DOUBLE_EQ(box->value(), 7.0) << "the box's text is left alone";
    pressRedo();
    EXPECT_EQ(redone.count(), 1);
    EXPECT_DOUBLE_EQ(box->value(), 7.0);

    // While the user types, the keys undo the typing, as in any text box.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("8"));
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undone.count(), 2);
    EXPECT_EQ(box->text(), box->textFromValue(7.0)) << "the box's own undo took the typing back";
}

namespace {

// Records the key presses of Escape that reach a widget: the window behind the boxes, where the
// main window clears the selection on Escape.
class EscapeWatcher : public QObject {
public:
    int presses{0};

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) ++presses;
        return false;
    }
};

// A window that sees the Escape its children leave, both as a key press and as a shortcut.
class EscapeWindow : public QWidget {
public:
    EscapeWindow() : escape(this) {
        escape.setShortcut(QKeySequence(Qt::Key_Escape));
        escape.setShortcutContext(Qt::WindowShortcut);
        addAction(&escape);
    }
    int pressesSeen{0};
    QAction escape;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) ++pressesSeen;
        QWidget::keyPressEvent(event);
    }
};

// The numeric value a box of the toolkit holds.
double boxValue(QAbstractSpinBox* box) {
    if (auto* whole = qobject_cast<QSpinBox*>(box)) return whole->value();
    return static_cast<QDoubleSpinBox*>(box)->value();
}

} // namespace

// Escape abandons what was typed or stepped in a box: the box shows again what it showed, its
// owner hears of no change, and the key goes no further (a window's Escape, which clears the
// selection in the main window, is not also taken). Return and the focus leaving still commit.
TEST_F(WidgetsTest, EscapeInANumberOrNameBoxPutsBackWhatItShowedAndStoresNothing) {
    EscapeWindow window;
    auto* layout = new QHBoxLayout(&window);
    auto* real = new DoubleSpinBox(&window);
    real->setRange(0.0, 1.0);
    real->setDecimals(2);
    auto* whole = new SpinBox(&window);
    whole->setRange(0, 100);
    auto* name = new LineEdit(&window);
    name->setCancellable(true);
    auto* search = new LineEdit(&window);
    auto* other = new QPushButton(&window);
    for (QWidget* w : std::initializer_list<QWidget*>{real, whole, name, search, other}) layout->addWidget(w);
    QSignalSpy shortcut(&window.escape, &QAction::triggered);
    ASSERT_TRUE(showActive(window));

    const struct {
        const char* what;
        QAbstractSpinBox* box;
        std::function<void()> edit;
        double shown;
    } cases[] = {
        {"a number typed", real, [&] { QTest::keyClicks(real, QStringLiteral("7")); }, 0.81},
        {"a fraction begun", real, [&] { QTest::keyClicks(real, QStringLiteral("0,3")); }, 0.81},
        {"a step up", real, [&] { QTest::keyClick(real, Qt::Key_Up); }, 0.81},
        {"a count typed", whole, [&] { QTest::keyClicks(whole, QStringLiteral("7")); }, 42.0},
        {"two steps down", whole,
         [&] {
             QTest::keyClick(whole, Qt::Key_Down);
             QTest::keyClick(whole, Qt::Key_Down);
         },
         42.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        real->setStoredValue(0.8123);
        whole->setValue(42);
        whole->behaviour().forgetChange();
        std::vector<double> heard;
        const auto listen = c.box == real
                                ? QObject::connect(real, qOverload<double>(&QDoubleSpinBox::valueChanged),
                                                   [&](double v) { heard.push_back(v); })
                                : QObject::connect(whole, qOverload<int>(&QSpinBox::valueChanged),
                                                   [&](int v) { heard.push_back(v); });
        c.box->setFocus();
        c.box->selectAll();
        c.edit();
        QTest::keyClick(c.box, Qt::Key_Escape);
        EXPECT_DOUBLE_EQ(boxValue(c.box), c.shown);
        EXPECT_EQ(c.box->text(), c.box == real ? QStringLiteral("0.81") : QStringLiteral("42"));
        if (!heard.empty()) {
            EXPECT_DOUBLE_EQ(heard.back(), c.shown)
                << "a listener that followed the typing hears the value back";
        }
        EXPECT_FALSE(NumericBoxBehaviour::of(c.box)->changed());
        EXPECT_EQ(window.pressesSeen, 0) << "the box kept the key";
        EXPECT_EQ(shortcut.count(), 0) << "the window's shortcut did not fire";
        // Leaving the box afterwards commits nothing either.
        other->setFocus();
        EXPECT_EQ(real->takeEdit(), std::nullopt);
        EXPECT_DOUBLE_EQ(real->storedValue(), 0.8123) << "kept unrounded";
        EXPECT_DOUBLE_EQ(boxValue(c.box), c.shown);
        QObject::disconnect(listen);
    }

    // A name box: the name shown comes back, and the focus leaving then finishes on it.
    name->setText(QStringLiteral("Brick"));
    QSignalSpy finished(name, &QLineEdit::editingFinished);
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Plain"));
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_EQ(name->text(), QStringLiteral("Brick"));
    EXPECT_EQ(window.pressesSeen, 0);
    EXPECT_EQ(shortcut.count(), 0);
    other->setFocus();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(name->text(), QStringLiteral("Brick"));
    // A name committed with Return is the one Escape gives back afterwards.
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Plain"));
    QTest::keyClick(name, Qt::Key_Return);
    QTest::keyClicks(name, QStringLiteral(" 2"));
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_EQ(name->text(), QStringLiteral("Plain"));

    // With nothing pending, or in a search field, Escape keeps its other uses.
    const struct {
        const char* what;
        QWidget* focus;
        std::function<void()> before;
    } passing[] = {
        {"a number box after Return", real,
         [&] {
             real->selectAll();
             QTest::keyClicks(real, QStringLiteral("0.5"));
             QTest::keyClick(real, Qt::Key_Return);
         }},
        {"a count box untouched", whole, [] {}},
        {"a name box untouched", name, [] {}},
        {"a search field typed in", search, [&] { QTest::keyClicks(search, QStringLiteral("oak")); }},
    };
    for (const auto& p : passing) {
        SCOPED_TRACE(p.what);
        const int before = shortcut.count();
        p.focus->setFocus();
        p.before();
        QTest::keyClick(p.focus, Qt::Key_Escape);
        EXPECT_EQ(shortcut.count(), before + 1);
    }
    EXPECT_EQ(search->text(), QStringLiteral("oak"));

    // Without a window shortcut the key press itself reaches the window.
    window.removeAction(&window.escape);
    real->setFocus();
    QTest::keyClick(real, Qt::Key_Escape);
    EXPECT_EQ(window.pressesSeen, 1);
}

// A box stores the number the user typed or nothing: a key it cannot read is never dropped to
// make another number of the rest ("1e3" stored 13), the exponent form is a number, and a text
// that is no number is refused whole: the value from before the typing stays, no change is
// reported, and the box says why until the user types again.
TEST_F(WidgetsTest, NumericBoxesStoreTheNumberTypedOrRefuseTheEntryWhole) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* real = new DoubleSpinBox(&window);
    real->setRange(-10000.0, 10000.0);
    real->setDecimals(2);
    real->setSuffix(QStringLiteral(" m"));
    auto* whole = new SpinBox(&window);
    whole->setRange(0, 100000);
    layout->addWidget(real);
    layout->addWidget(whole);
    ASSERT_TRUE(showActive(window));

    const struct {
        QAbstractSpinBox* box;
        const char* typed;
        double expected;
        bool refused;
    } cases[] = {
        {real, "1e3", 1000.0, false},    {real, "2,5e-1", 0.25, false},  {real, "1E2", 100.0, false},
        {real, "-3e1", -30.0, false},    {real, "1e5", 10000.0, false},  {real, "1x3", 7.0, true},
        {real, "1e", 7.0, true},         {real, "-", 7.0, true},         {real, "1,2,3", 7.0, true},
        {real, "1e400", 7.0, true},      {real, "12 3", 7.0, true},      {whole, "1e3", 1000.0, false},
        {whole, "2E2", 200.0, false},    {whole, "1x3", 42.0, true},     {whole, "2e-1", 42.0, true},
        {whole, "1.5", 42.0, true},      {whole, "abc", 42.0, true},
    };
    for (const bool byFocusOut : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (byFocusOut ? " then focus out" : " then Return"));
            real->setStoredValue(7.0);
            whole->setValue(42);
            NumericBoxBehaviour& behaviour = *NumericBoxBehaviour::of(c.box);
            behaviour.forgetChange();
            typeAndCommit(c.box, QString::fromLatin1(c.typed), byFocusOut);
            EXPECT_DOUBLE_EQ(boxValue(c.box), c.expected);
            EXPECT_EQ(behaviour.changed(), !c.refused) << "a refused entry is no change";
            if (c.box == real) {
                EXPECT_EQ(real->takeEdit(), c.refused ? std::nullopt : std::optional<double>(c.expected));
            }
            auto* field = c.box->findChild<LineEdit*>();
            ASSERT_NE(field, nullptr);
            if (c.refused) {
                // Quoted as the box read it, a comma as the decimal point.
                EXPECT_TRUE(behaviour.refusal().contains(QString::fromLatin1(c.typed).replace(',', '.')))
                    << behaviour.refusal().toStdString();
                EXPECT_EQ(field->status(), LineEdit::Error);
                EXPECT_EQ(field->toolTip(), behaviour.refusal());
            } else {
                EXPECT_TRUE(behaviour.refusal().isEmpty()) << behaviour.refusal().toStdString();
                // A number kept at a bound of the range says so; one kept as typed says nothing.
                const bool kept = NumericBoxBehaviour::readNumber(QString::fromLatin1(c.typed), c.box->locale()) !=
                                  std::optional<double>(c.expected);
                EXPECT_EQ(field->status(), kept ? LineEdit::Warning : LineEdit::None);
                EXPECT_EQ(behaviour.notice().isEmpty(), !kept) << behaviour.notice().toStdString();
            }
        }
    }

    // The reason shows until the user types again.
    typeAndCommit(real, QStringLiteral("x"), false);
    ASSERT_FALSE(NumericBoxBehaviour::of(real)->refusal().isEmpty());
    real->selectAll();
    QTest::keyClicks(real, QStringLiteral("5"));
    EXPECT_TRUE(NumericBoxBehaviour::of(real)->refusal().isEmpty());
    EXPECT_EQ(real->findChild<LineEdit*>()->status(), LineEdit::None);
    QTest::keyClick(real, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(real->value(), 5.0);

    // The frame says so in the theme's error colour.
    typeAndCommit(real, QStringLiteral("x"), true);
    auto* field = real->findChild<LineEdit*>();
    QImage picture(field->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    field->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor border(picture.pixel(field->width() / 2, 0));
    const QColor error = theme().statusColorError;
    EXPECT_LE(std::abs(border.red() - error.red()), 40) << border.name().toStdString();
    EXPECT_LE(std::abs(border.green() - error.green()), 40) << border.name().toStdString();
}

// A Return that commits a number the box keeps other than typed stays in the box, which says what
// it kept, so that a dialog's default button does not run on it unseen. The platform's input
// method asks the box about its text (a nested query) while the box handles the Return and selects
// its text; that query once took the commit as its own, and the Return went on to the default
// button.
TEST_F(WidgetsTest, AReturnOnANumberKeptOtherThanTypedStaysInTheBoxThoughTheInputMethodAsksMeanwhile) {
    QDialog dialog;
    auto* layout = new QHBoxLayout(&dialog);
    auto* real = new DoubleSpinBox(&dialog);
    real->setRange(0.0, 1.0);
    real->setDecimals(2);
    auto* whole = new SpinBox(&dialog);
    whole->setRange(0, 255);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(real);
    layout->addWidget(whole);
    layout->addWidget(ok);
    QSignalSpy accepted(&dialog, &QDialog::accepted);

    const struct {
        QAbstractSpinBox* box;
        const char* typed;
        bool kept;
    } cases[] = {
        {whole, "300", true}, {whole, "-1", true}, {real, "1e3", true}, {real, "0.123", true}, {whole, "12", false},
    };
    for (const bool asked : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (asked ? ", the input method asking" : ""));
            ASSERT_TRUE(showActive(dialog));
            QMetaObject::Connection query;
            if (asked) {
                query = QObject::connect(c.box, &QAbstractSpinBox::editingFinished, c.box, [box = c.box] {
                    QInputMethodQueryEvent event(Qt::ImQueryInput);
                    QApplication::sendEvent(box, &event);
                });
            }
            const int before = accepted.count();
            typeAndCommit(c.box, QString::fromLatin1(c.typed), false);
            QObject::disconnect(query);
            const NumericBoxBehaviour& behaviour = *NumericBoxBehaviour::of(c.box);
            EXPECT_EQ(!behaviour.notice().isEmpty(), c.kept) << behaviour.notice().toStdString();
            EXPECT_EQ(accepted.count(), before + (c.kept ? 0 : 1)) << "the default button ran on a number kept unseen";
            EXPECT_EQ(dialog.isVisible(), c.kept);
        }
    }
}

TEST_F(WidgetsTest, ClearLayoutDeletesWidgetsSpacersAndNestedLayouts) {
    QWidget holder;
    auto* layout = new QVBoxLayout(&holder);
    QPointer<QWidget> first = new QWidget;
    layout->addWidget(first);
    layout->addSpacing(10);
    auto* nested = new QHBoxLayout;
    QPointer<QLayout> nestedGuard = nested;
    QPointer<QWidget> second = new QWidget;
    QPointer<QWidget> third = new QWidget;
    nested->addWidget(second);
    nested->addWidget(third);
    layout->addLayout(nested);
    clearLayout(layout);
    EXPECT_EQ(layout->count(), 0);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(third.isNull());
    EXPECT_TRUE(nestedGuard.isNull());
    clearLayout(nullptr);
}

// --- Popover --------------------------------------------------------------------------------------

namespace {

// A window with an anchor button and another button, placed at known spots on the screen.
struct PopoverScene {
    explicit PopoverScene(const QRect& anchorRect) {
        window.setGeometry(QApplication::primaryScreen()->availableVirtualGeometry());
        anchor = new QPushButton(QStringLiteral("Anchor"), &window);
        anchor->setGeometry(anchorRect);
        other = new QPushButton(QStringLiteral("Other"), &window);
        other->setGeometry(400, 500, 80, 30);
        window.show();
        popover = new Popover(&window);
        auto* content = new QWidget;
        content->setFixedSize(120, 80);
        popover->setContentWidget(content);
        popover->setAnchorWidget(anchor);
    }
    QRect frameRect() const { return QRect(popover->frame()->mapToGlobal(QPoint(0, 0)), popover->frame()->size()); }
    QRect anchorRect() const { return QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()); }
    void open() {
        popover->openPopover();
        popover->opacityAnimation().setCurrentTime(popover->opacityAnimation().duration());
    }

    QWidget window;
    QPushButton* anchor;
    QPushButton* other;
    Popover* popover;
};

} // namespace

TEST_F(WidgetsTest, PopoverOpensFadesAndClosesOnce) {
    PopoverScene scene(QRect(300, 200, 80, 30));
    Popover& popover = *scene.popover;
    QSignalSpy openedChanged(&popover, &Popover::openedChanged);
    QSignalSpy aboutToOpen(&popover, &Popover::aboutToOpen);
    QSignalSpy opened(&popover, &Popover::opened);
    QSignalSpy closed(&popover, &Popover::closed);
    popover.openPopover();
    popover.openPopover();
    EXPECT_EQ(aboutToOpen.count(), 1);
    EXPECT_EQ(openedChanged.count(), 1);
    EXPECT_TRUE(popover.isVisible());
    EXPECT_EQ(popover.opacityAnimation().duration(), duration());
    EXPECT_EQ(opened.count(), 0);
    popover.opacityAnimation().setCurrentTime(duration() / 2);
    EXPECT_GT(popover.windowOpacity(), 0.0);
    EXPECT_LT(popover.windowOpacity(), 1.0);
    finish(popover.opacityAnimation());
    EXPECT_EQ(opened.count(), 1);
    EXPECT_DOUBLE_EQ(popover.windowOpacity(), 1.0);

    popover.closePopover();
    popover.closePopover();
    EXPECT_EQ(openedChanged.count(), 2);
    EXPECT_TRUE(popover.isVisible()); // it fades out on screen
    // Opening during the fade-out turns the fade round from where it stands.
    popover.opacityAnimation().setCurrentTime(duration() / 2);
    const double halfway = popover.opacityAnimation().currentValue().toDouble();
    popover.setOpened(true);
    EXPECT_DOUBLE_EQ(popover.opacityAnimation().startValue().toDouble(), halfway);
    popover.setOpened(false);
    finish(popover.opacityAnimation());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(popover.isVisible());
    EXPECT_FALSE(popover.isOpened());
}

TEST_F(WidgetsTest, PopoverPicksTheFirstSideWithRoomAndStaysOnScreen) {
    const QRect screen = QApplication::primaryScreen()->availableVirtualGeometry();
    {
        // Room on the left: the frame ends horizontalSpacing before the anchor.
        PopoverScene scene(QRect(300, 200, 80, 30));
        scene.popover->setHorizontalSpacing(6);
        scene.popover->setVerticalSpacing(3);
        scene.open();
        EXPECT_EQ(scene.frameRect().right() + 1 + 6, scene.anchorRect().left());
        EXPECT_EQ(scene.frameRect().top(), scene.anchorRect().top() + 3);
    }
    {
        // No room on the left: the right side.
        PopoverScene scene(QRect(20, 200, 80, 30));
        scene.popover->setHorizontalSpacing(6);
        scene.open();
        EXPECT_EQ(scene.frameRect().left(), scene.anchorRect().right() + 1 + 6);
    }
    {
        // End alignment below: the frame's right edge horizontalSpacing right of the anchor's.
        PopoverScene scene(QRect(300, 200, 80, 30));
        scene.popover->setPreferredPosition(Popover::Position::Bottom);
        scene.popover->setPreferredAlignment(Popover::Alignment::End);
        scene.popover->setHorizontalSpacing(4);
        scene.popover->setVerticalSpacing(2);
        scene.open();
        EXPECT_EQ(scene.frameRect().right(), scene.anchorRect().right() + 4);
        EXPECT_EQ(scene.frameRect().top(), scene.anchorRect().bottom() + 1 + 2);
        // Moving the anchor's window moves the popover with it.
        const QRect before = scene.frameRect();
        scene.window.move(scene.window.pos() + QPoint(0, 40));
        EXPECT_EQ(scene.frameRect(), before.translated(0, 40));
    }
    {
        // Below an anchor at the right edge: pushed back inside, the right edge kept.
        PopoverScene scene(QRect(screen.width() - 100, 200, 80, 30));
        scene.popover->setPreferredPosition(Popover::Position::Bottom);
        scene.open();
        const QRect available = screen.marginsRemoved(QMargins(10, 10, 10, 10));
        EXPECT_EQ(scene.frameRect().right(), available.right());
        EXPECT_EQ(scene.frameRect().top(), scene.anchorRect().bottom() + 1);
    }
    {
        // An anchor that fills the screen leaves no side: centred in the area less screenPadding.
        PopoverScene scene(QRect(QPoint(0, 0), screen.size()));
        scene.open();
        const QRect available = screen.marginsRemoved(QMargins(10, 10, 10, 10));
        EXPECT_LE(std::abs(scene.frameRect().center().x() - available.center().x()), 1);
        EXPECT_LE(std::abs(scene.frameRect().center().y() - available.center().y()), 1);
    }
    {
        // Without an anchor the frame sits at the top-left of the area less screenPadding.
        PopoverScene scene(QRect(300, 200, 80, 30));
        scene.popover->setAnchorWidget(nullptr);
        scene.popover->setScreenPadding(QMargins(30, 20, 10, 10));
        scene.open();
        EXPECT_EQ(scene.frameRect().topLeft(), screen.topLeft() + QPoint(30, 20));
    }
}

TEST_F(WidgetsTest, PopoverClosesOnEscapeOutsideClicksAndFocusLoss) {
    PopoverScene scene(QRect(300, 200, 80, 30));
    Popover& popover = *scene.popover;
    QAction escapeAction(&scene.window);
    escapeAction.setShortcut(QKeySequence(Qt::Key_Escape));
    scene.window.addAction(&escapeAction);
    QSignalSpy escapeTriggered(&escapeAction, &QAction::triggered);

    scene.open();
    QTest::keyClick(&popover, Qt::Key_Escape);
    EXPECT_FALSE(popover.isOpened());
    EXPECT_EQ(escapeTriggered.count(), 0);
    finish(popover.opacityAnimation());

    // A click outside closes it and reaches the widget under the mouse.
    scene.open();
    QSignalSpy otherPressed(scene.other, &QAbstractButton::pressed);
    const QPoint onOther = popover.mapFromGlobal(scene.other->mapToGlobal(QPoint(10, 10)));
    QTest::mousePress(&popover, Qt::LeftButton, Qt::NoModifier, onOther);
    EXPECT_FALSE(popover.isOpened());
    EXPECT_EQ(otherPressed.count(), 1);
    QTest::mouseRelease(&popover, Qt::LeftButton, Qt::NoModifier, onOther);
    finish(popover.opacityAnimation());

    // A click on the anchor closes it; the anchor's release is swallowed, so it does not reopen
    // it, and the anchor does not stay down.
    QObject::connect(scene.anchor, &QAbstractButton::clicked, &popover, &Popover::openPopover);
    scene.open();
    QSignalSpy anchorClicked(scene.anchor, &QAbstractButton::clicked);
    // (Away from the popover's shadow margins, which take presses as the popover's own.)
    const QPoint onAnchor = popover.mapFromGlobal(scene.anchor->mapToGlobal(QPoint(70, 10)));
    QTest::mousePress(&popover, Qt::LeftButton, Qt::NoModifier, onAnchor);
    EXPECT_FALSE(popover.isOpened());
    QTest::mouseRelease(&popover, Qt::LeftButton, Qt::NoModifier, onAnchor);
    EXPECT_EQ(anchorClicked.count(), 0);
    EXPECT_FALSE(popover.isOpened());
    EXPECT_FALSE(scene.anchor->isDown());
    finish(popover.opacityAnimation());

    // A press inside the frame keeps it open; losing the focus to a widget outside closes it.
    scene.open();
    QTest::mousePress(&popover, Qt::LeftButton, Qt::NoModifier, popover.frame()->geometry().center());
    EXPECT_TRUE(popover.isOpened());
    QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(&popover, &focusOut);
    EXPECT_FALSE(popover.isOpened());
}

// --- Buttons, badges, focus frame and expander ----------------------------------------------------

TEST_F(WidgetsTest, ActionButtonFollowsAndTriggersItsAction) {
    Action action(QStringLiteral("Render"), nullptr);
    action.setCheckable(true);
    int runs = 0;
    action.setOnTriggered([&runs] { ++runs; });
    ActionButton button;
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(button.isDefault());
    button.setAction(&action);
    EXPECT_EQ(button.text(), QStringLiteral("Render"));
    EXPECT_TRUE(button.isCheckable());
    action.setText(QStringLiteral("Bake"));
    action.setEnabled(false);
    EXPECT_EQ(button.text(), QStringLiteral("Bake"));
    EXPECT_FALSE(button.isEnabled());
    action.setEnabled(true);
    action.setChecked(true);
    EXPECT_TRUE(button.isChecked());
    button.click();
    EXPECT_EQ(runs, 1);

    // Rebinding drops the old action's connections.
    Action other(QStringLiteral("Other"), nullptr);
    button.setAction(&other);
    action.setText(QStringLiteral("Gone"));
    EXPECT_EQ(button.text(), QStringLiteral("Other"));
    button.click();
    EXPECT_EQ(runs, 1);
}

// An owner may delete what it handed over (the popover's content, the button's action) and then
// hand over another: the widgets must notice the deletion instead of using or freeing it again.
TEST_F(WidgetsTest, PopoverSurvivesItsContentBeingDeleted) {
    QWidget anchor;
    anchor.setGeometry(400, 300, 80, 24);
    anchor.show();
    Popover popover;
    popover.setAnchorWidget(&anchor);
    auto* first = new Label(QStringLiteral("First"));
    popover.setContentWidget(first);
    delete first;
    EXPECT_EQ(popover.contentWidget(), nullptr);
    auto* second = new Label(QStringLiteral("Second"));
    popover.setContentWidget(second);
    EXPECT_EQ(popover.contentWidget(), second);
    popover.openPopover();
    popover.adjustSize();
    EXPECT_TRUE(popover.frame()->geometry().contains(second->geometry().translated(popover.frame()->pos()).center()));
    // Content deleted while open: closing and a new content still work.
    delete second;
    popover.closePopover();
    popover.setContentWidget(new Label(QStringLiteral("Third")));
    EXPECT_NE(popover.contentWidget(), nullptr);
}

TEST_F(WidgetsTest, ActionButtonSurvivesItsActionBeingDeleted) {
    ActionButton button;
    auto* action = new Action(QStringLiteral("Render"), nullptr);
    button.setAction(action);
    EXPECT_EQ(button.text(), QStringLiteral("Render"));
    delete action;
    EXPECT_EQ(button.action(), nullptr);
    button.click(); // triggers nothing, touches nothing
    Action other(QStringLiteral("Bake"), nullptr);
    int runs = 0;
    other.setOnTriggered([&runs] { ++runs; });
    button.setAction(&other);
    EXPECT_EQ(button.text(), QStringLiteral("Bake"));
    button.click();
    EXPECT_EQ(runs, 1);
}

TEST_F(WidgetsTest, PopoverButtonOpensItsPopoverAndLooksPressedMeanwhile) {
    QWidget window;
    window.resize(300, 200);
    auto* button = new PopoverButton(QStringLiteral("Archetype"), QIcon(), &window);
    button->setGeometry(100, 80, 140, 28);
    auto* content = new QWidget;
    content->setFixedSize(60, 40);
    QSignalSpy contentChanged(button, &PopoverButton::popoverContentWidgetChanged);
    button->popover()->setContentWidget(content);
    EXPECT_EQ(contentChanged.count(), 1);
    window.show();
    const QImage raised = button->grab().toImage();
    QSignalSpy openedChanged(button, &PopoverButton::popoverOpenedChanged);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->popover()->isOpened());
    ASSERT_EQ(openedChanged.count(), 1);
    EXPECT_TRUE(openedChanged.at(0).at(0).toBool());
    EXPECT_FALSE(button->isDown());
    EXPECT_NE(button->grab().toImage(), raised); // sunken while open
    button->setPopoverOpened(false);
    ASSERT_EQ(openedChanged.count(), 2);
    EXPECT_FALSE(openedChanged.at(1).at(0).toBool());
    EXPECT_EQ(button->grab().toImage(), raised);
    // The keyboard opens it too.
    button->popover()->opacityAnimation().setCurrentTime(duration());
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_TRUE(button->popover()->isOpened());
}

TEST_F(WidgetsTest, StatusBadgesSignalSizeAndPaintInTheirColours) {
    StatusBadgeWidget badge;
    QSignalSpy badgeChanged(&badge, &StatusBadgeWidget::badgeChanged);
    badge.setBadge(StatusBadge::Info);
    EXPECT_EQ(badgeChanged.count(), 0);
    badge.setBadge(StatusBadge::Error);
    EXPECT_EQ(badgeChanged.count(), 1);
    EXPECT_EQ(badge.sizeHint(), QSize(24, 24));
    badge.setBadgeSize(StatusBadgeSize::Small);
    EXPECT_EQ(badge.sizeHint(), QSize(16, 16));
    EXPECT_EQ(statusBadgeSizes(StatusBadgeSize::Small, theme()), std::make_pair(QSize(16, 16), QSize(14, 14)));
    EXPECT_EQ(statusBadgeSizes(StatusBadgeSize::Medium, theme()), std::make_pair(QSize(24, 24), QSize(16, 16)));

    const auto render = [](QWidget& widget) {
        widget.resize(widget.sizeHint());
        QImage image(widget.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    // The most opaque pixel's colour, and the sum of all alphas.
    const auto ink = [](const QImage& image, QColor* strongest) {
        int total = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                total += c.alpha();
                if (c.alpha() > strongest->alpha()) *strongest = c;
            }
        }
        return total;
    };
    badge.setBadgeSize(StatusBadgeSize::Medium);
    QColor colour(0, 0, 0, 0);
    const int enabledInk = ink(render(badge), &colour);
    EXPECT_GE(colour.alpha(), 230);
    EXPECT_LE(std::abs(colour.red() - theme().statusColorError.red()), 12);
    EXPECT_LE(std::abs(colour.green() - theme().statusColorError.green()), 12);
    badge.setEnabled(false);
    QColor faded(0, 0, 0, 0);
    const double ratio = static_cast<double>(ink(render(badge), &faded)) / enabledInk;
    EXPECT_GT(ratio, 0.3);
    EXPECT_LT(ratio, 0.42); // opacity 0.35, a little more where strokes cross

    // Under another style the badge paints in the built-in colours, sized by the style's icons.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    StatusBadgeWidget plain;
    plain.setStyle(fusion.get());
    plain.setBadge(StatusBadge::Success);
    EXPECT_EQ(plain.sizeHint().width(), fusion->pixelMetric(QStyle::PM_LargeIconSize));
    QColor success(0, 0, 0, 0);
    ink(render(plain), &success);
    EXPECT_GE(success.alpha(), 200);
    EXPECT_LE(std::abs(success.green() - Theme().statusColorSuccess.green()), 12);
    EXPECT_LE(std::abs(success.red() - Theme().statusColorSuccess.red()), 12);
}

TEST_F(WidgetsTest, RoundedFocusFrameAndExpander) {
    QWidget target;
    RoundedFocusFrame frame(&target);
    QSignalSpy radiiChanged(&frame, &RoundedFocusFrame::radiusesChanged);
    frame.setRadiuses(RadiusesF(0.0));
    EXPECT_EQ(radiiChanged.count(), 0);
    frame.setRadiuses(RadiusesF(4.0));
    EXPECT_EQ(radiiChanged.count(), 1);
    EXPECT_EQ(frame.property("radiuses").value<RadiusesF>(), RadiusesF(4.0));

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* expander = new Expander;
    layout->addWidget(expander);
    auto* content = new QWidget;
    content->setMinimumHeight(50);
    content->setFixedHeight(50);
    expander->setContent(content);
    EXPECT_EQ(expander->height(), 0);
    QSignalSpy expandedChanged(expander, &Expander::expandedChanged);
    // Hidden: takes effect at once.
    expander->setExpanded(true);
    EXPECT_EQ(expandedChanged.count(), 1);
    EXPECT_EQ(expander->heightAnimation().duration(), 0);
    EXPECT_EQ(expander->maximumHeight(), 50);
    window.show();
    expander->setExpanded(false);
    EXPECT_EQ(expander->heightAnimation().duration(), duration());
    expander->heightAnimation().setCurrentTime(duration() / 2);
    EXPECT_GT(expander->maximumHeight(), 0);
    EXPECT_LT(expander->maximumHeight(), 50);
    finish(expander->heightAnimation());
    EXPECT_EQ(expander->maximumHeight(), 0);
    EXPECT_FALSE(content->isVisible());
    expander->setExpanded(false);
    EXPECT_EQ(expandedChanged.count(), 2);
}

// --- Item list and segmented control --------------------------------------------------------------

namespace {

// Counts the key presses that reach a widget.
class KeyCounter : public QObject {
public:
    int presses{0};

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) ++presses;
        return false;
    }
};

} // namespace

TEST_F(WidgetsTest, SegmentedControlAddsSizesAndLaysOutItsItems) {
    QWidget window;
    auto& control = *new SegmentedControl(&window);
    window.show();
    QSignalSpy currentChanged(&control, &AbstractItemListWidget::currentIndexChanged);
    QSignalSpy countChanged(&control, &AbstractItemListWidget::itemCountChanged);
    EXPECT_EQ(control.currentIndex(), -1);
    EXPECT_FALSE(control.currentData().isValid());
    EXPECT_EQ(control.addItem(QStringLiteral("Plan"), {}, {}, 10), 0);
    EXPECT_EQ(control.currentIndex(), 0);
    EXPECT_EQ(control.addItem(QStringLiteral("Section"), {}, {}, 20), 1);
    EXPECT_EQ(control.addItem(QStringLiteral("Elevation"), {}, QStringLiteral("3"), 30), 2);
    EXPECT_EQ(currentChanged.count(), 3); // every call, although the current item stays
    EXPECT_EQ(countChanged.count(), 3);
    EXPECT_EQ(control.currentData().toInt(), 10);

    // Built-in measures: padding 4, item padding (16, 6, 16, 6), spacing 4, content spacing 8.
    // Text widths are the fractional advances rounded up: the text fits its item.
    const QFontMetricsF text(control.font());
    const auto ceiled = [&text](const char* word) {
        return static_cast<int>(std::ceil(text.horizontalAdvance(QString::fromLatin1(word))));
    };
    const int planWidth = 32 + ceiled("Plan");
    const int sectionWidth = 32 + ceiled("Section");
    const QSize hint = control.sizeHint();
    control.resize(hint.width() + 100, hint.height());
    const auto& plan = control.item(0);
    EXPECT_EQ(plan.rect.width(), planWidth);
    EXPECT_EQ(control.item(1).rect.width(), sectionWidth);
    EXPECT_EQ(control.item(1).rect.left(), plan.rect.right() + 1 + 4);
    EXPECT_EQ(plan.rect.left(), 4 + 50); // centred
    EXPECT_EQ(control.backgroundRect().left(), 50);
    EXPECT_EQ(control.backgroundRect().width(), hint.width());
    EXPECT_GE(hint.height(), 4 + 4 + 20);

    // Expanding items share the free width; the background fills the widget.
    control.setItemsShouldExpand(true);
    EXPECT_EQ(control.item(0).rect.width(), planWidth + 100 / 3);
    EXPECT_EQ(control.backgroundRect(), control.rect());
    // Narrower than preferred: equal widths.
    control.setItemsShouldExpand(false);
    control.resize(120, hint.height());
    EXPECT_EQ(control.item(0).rect.width(), control.item(2).rect.width());
    EXPECT_EQ(control.item(0).rect.width(), (112 - 2 * 4) / 3);

    // Selecting by data; unknown and invalid data change nothing.
    control.setCurrentData(30);
    EXPECT_EQ(control.currentIndex(), 2);
    control.setCurrentData(99);
    control.setCurrentData(QVariant());
    EXPECT_EQ(control.currentIndex(), 2);
    control.setCurrentIndex(7);
    EXPECT_EQ(control.currentIndex(), -1);
    control.moveToNextItem();
    EXPECT_EQ(control.currentIndex(), 0);
    control.moveToPreviousItem();
    EXPECT_EQ(control.currentIndex(), 0);
}

TEST_F(WidgetsTest, SegmentedControlHitTestsMouseAndKeyboard) {
    QWidget parent;
    auto* control = new SegmentedControl(&parent);
    for (const char* name : {"One", "Two", "Three"}) control->addItem(QString::fromLatin1(name));
    control->resize(control->sizeHint());
    parent.show();

    // The first item owns the gap to its right; a later gap is split, the left item winning the middle.
    const QRect first = control->item(0).rect;
    const QRect second = control->item(1).rect;
    const QRect third = control->item(2).rect;
    const int y = first.center().y();
    EXPECT_EQ(control->itemAt(QPoint(first.x() + first.width() + 3, y)), 0);
    EXPECT_EQ(control->itemAt(QPoint(second.x() + second.width() + 2, y)), 1);
    EXPECT_EQ(control->itemAt(QPoint(second.x() + second.width() + 3, y)), 2);
    EXPECT_EQ(control->itemAt(QPoint(third.right() + 20, y)), -1);

    // Click selects; pressing one item and releasing on another selects the other.
    QSignalSpy currentChanged(control, &AbstractItemListWidget::currentIndexChanged);
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, third.center());
    EXPECT_EQ(control->currentIndex(), 2);
    sendMouse(control, QEvent::MouseButtonPress, first.center(), Qt::LeftButton);
    EXPECT_EQ(control->pressedIndex(), 0);
    sendMouse(control, QEvent::MouseMove, second.center(), Qt::LeftButton);
    EXPECT_EQ(control->pressedIndex(), 1);
    sendMouse(control, QEvent::MouseButtonRelease, second.center(), Qt::NoButton);
    EXPECT_EQ(control->currentIndex(), 1);
    // Dragging out of every item cancels the press for good.
    sendMouse(control, QEvent::MouseButtonPress, first.center(), Qt::LeftButton);
    sendMouse(control, QEvent::MouseMove, QPoint(third.right() + 20, y), Qt::LeftButton);
    sendMouse(control, QEvent::MouseMove, first.center(), Qt::LeftButton);
    sendMouse(control, QEvent::MouseButtonRelease, first.center(), Qt::NoButton);
    EXPECT_EQ(control->currentIndex(), 1);
    EXPECT_EQ(currentChanged.count(), 2);
    // Releasing outside every item clears the hovered item.
    sendMouse(control, QEvent::MouseButtonRelease, QPoint(third.right() + 20, y), Qt::NoButton);
    EXPECT_EQ(control->hoveredIndex(), -1);

    // Keyboard: focus arrives on the first item; arrows move the focus, not the selection.
    KeyCounter counter;
    parent.installEventFilter(&counter);
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(control, &focusIn);
    control->setCurrentIndex(0);
    EXPECT_EQ(control->focusIndex(), 0);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(control, &left);
    EXPECT_TRUE(left.isAccepted());
    EXPECT_EQ(control->focusIndex(), 0);
    QTest::keyClick(control, Qt::Key_Right);
    QTest::keyClick(control, Qt::Key_Right);
    QTest::keyClick(control, Qt::Key_Right);
    EXPECT_EQ(control->focusIndex(), 2);
    EXPECT_EQ(control->currentIndex(), 0);
    EXPECT_EQ(counter.presses, 0); // arrows are taken
    QTest::keyPress(control, Qt::Key_Space);
    EXPECT_EQ(control->pressedIndex(), 2);
    EXPECT_EQ(counter.presses, 1); // Space goes on to the parent
    QTest::keyRelease(control, Qt::Key_Space);
    EXPECT_EQ(control->pressedIndex(), -1);
    EXPECT_EQ(control->currentIndex(), 2);
    QTest::keyClick(control, Qt::Key_Left);
    QTest::keyClick(control, Qt::Key_Return);
    EXPECT_EQ(control->currentIndex(), 1);

    // The focus ring: the focused item, grown by half the focus margins, moved into the frame.
    FocusFrameOption option;
    control->initFocusFrameOption(option);
    const int h = style().pixelMetric(QStyle::PM_FocusFrameHMargin);
    const int v = style().pixelMetric(QStyle::PM_FocusFrameVMargin);
    EXPECT_EQ(option.rect, second.translated(h, v).adjusted(-(h / 2), -(v / 2), h / 2, v / 2));
    EXPECT_EQ(option.radiuses, RadiusesF(theme().borderRadius));
}

TEST_F(WidgetsTest, SegmentedControlIndicatorSlidesAndColoursFade) {
    QWidget parent;
    auto* control = new SegmentedControl(&parent);
    control->addItem(QStringLiteral("Light"));
    control->addItem(QStringLiteral("Dark"));
    control->resize(control->sizeHint());
    // Before the first show the indicator jumps.
    control->setCurrentIndex(1);
    EXPECT_EQ(control->indicatorRect(), control->item(1).rect);
    // Hidden, the colours change at once.
    EXPECT_TRUE(sameColor(control->item(1).foregroundAnimation->currentValue().value<QColor>(),
                          theme().primaryColorForeground));
    parent.show();
    control->setCurrentIndex(0);
    QVariantAnimation& indicator = control->indicatorAnimation();
    EXPECT_EQ(indicator.duration(), duration());
    EXPECT_EQ(indicator.easingCurve().type(), QEasingCurve::InOutCubic);
    indicator.setCurrentTime(duration() / 2);
    const QRect halfway = control->indicatorRect();
    EXPECT_GT(halfway.left(), control->item(0).rect.left());
    EXPECT_LT(halfway.left(), control->item(1).rect.left());
    finish(indicator);
    EXPECT_EQ(control->indicatorRect(), control->item(0).rect);

    // Selected and unselected foregrounds; disabling fades every item to the Disabled colours.
    const auto settle = [control] {
        for (int i = 0; i < control->itemCount(); ++i) {
            const auto& item = control->item(i);
            for (QVariantAnimation* a : {item.backgroundAnimation, item.foregroundAnimation,
                                         item.badgeBackgroundAnimation, item.badgeForegroundAnimation}) {
                a->setCurrentTime(a->duration());
            }
        }
    };
    settle();
    const auto foreground = [control](int i) {
        return control->item(i).foregroundAnimation->currentValue().value<QColor>();
    };
    EXPECT_TRUE(sameColor(foreground(0), theme().primaryColorForeground));
    EXPECT_TRUE(sameColor(foreground(1), theme().neutralColor));
    control->setEnabled(false);
    EXPECT_EQ(control->item(1).foregroundAnimation->state(), QAbstractAnimation::Running);
    settle();
    EXPECT_TRUE(sameColor(foreground(0), theme().primaryColorForegroundDisabled));
    EXPECT_TRUE(sameColor(foreground(1), theme().neutralColorDisabled));
    control->setEnabled(true);
    settle();
    EXPECT_TRUE(sameColor(foreground(1), theme().neutralColor));

    // Hover fades the item background to adaptativeColor4.
    sendMouse(control, QEvent::MouseMove, control->item(1).rect.center(), Qt::NoButton);
    EXPECT_EQ(control->hoveredIndex(), 1);
    settle();
    EXPECT_TRUE(sameColor(control->item(1).backgroundAnimation->currentValue().value<QColor>(),
                          theme().adaptativeColor4));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(control, &leave);
    EXPECT_EQ(control->hoveredIndex(), -1);
}

// --- Switch ---------------------------------------------------------------------------------------

TEST_F(WidgetsTest, SwitchMeasuresAndAnimatesItsHandleAndColours) {
    QWidget window;
    auto* toggle = new Switch(&window);
    EXPECT_EQ(toggle->sizeHint(), QSize(28, 24));
    EXPECT_EQ(toggle->handleMargin(), 2 * theme().borderWidth);
    toggle->resize(toggle->sizeHint());
    EXPECT_EQ(toggle->grooveRect(), QRect(0, 4, 28, 16));

    // Hidden: the handle stands at the end at once.
    toggle->setChecked(true);
    EXPECT_EQ(toggle->positionAnimation().duration(), 0);
    EXPECT_DOUBLE_EQ(toggle->positionAnimation().currentValue().toDouble(), 1.0);
    toggle->setChecked(false);

    window.show();
    QSignalSpy toggled(toggle, &QAbstractButton::toggled);
    QTest::mouseClick(toggle, Qt::LeftButton, Qt::NoModifier, QPoint(5, 12));
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(toggled.count(), 1);
    QVariantAnimation& position = toggle->positionAnimation();
    EXPECT_EQ(position.duration(), duration());
    EXPECT_EQ(position.easingCurve().type(), QEasingCurve::OutCubic);
    position.setCurrentTime(duration() / 4);
    const double quarter = position.currentValue().toDouble();
    EXPECT_GT(quarter, 0.0);
    EXPECT_LT(quarter, 1.0);
    // Toggling back reverses from where the handle stands.
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_DOUBLE_EQ(position.startValue().toDouble(), quarter);
    EXPECT_DOUBLE_EQ(position.endValue().toDouble(), 0.0);
    finish(position);
    EXPECT_DOUBLE_EQ(position.currentValue().toDouble(), 0.0);

    toggle->setChecked(true);
    finish(position);
    finish(toggle->grooveColorAnimation());
    finish(toggle->handleColorAnimation());
    EXPECT_DOUBLE_EQ(position.currentValue().toDouble(), 1.0);
    EXPECT_TRUE(sameColor(toggle->grooveColorAnimation().currentValue().value<QColor>(), theme().primaryColor));
    // Hover, then disabled: the groove and handle take the matching primary variants.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(toggle, &enter);
    finish(toggle->grooveColorAnimation());
    EXPECT_TRUE(sameColor(toggle->grooveColorAnimation().currentValue().value<QColor>(), theme().primaryColorHovered));
    toggle->setEnabled(false);
    finish(toggle->grooveColorAnimation());
    finish(toggle->handleColorAnimation());
    EXPECT_TRUE(sameColor(toggle->grooveColorAnimation().currentValue().value<QColor>(), theme().primaryColorDisabled));
    EXPECT_TRUE(sameColor(toggle->handleColorAnimation().currentValue().value<QColor>(),
                          theme().primaryColorForegroundDisabled));

    // The focus ring follows the groove's pill.
    FocusFrameOption option;
    toggle->initFocusFrameOption(option);
    const int h = style().pixelMetric(QStyle::PM_FocusFrameHMargin);
    const int v = style().pixelMetric(QStyle::PM_FocusFrameVMargin);
    EXPECT_EQ(option.rect, toggle->grooveRect().adjusted(-(h / 2), -(v / 2), h / 2, v / 2).translated(h, v));
    EXPECT_EQ(option.radiuses, RadiusesF(8.0));
}

TEST_F(WidgetsTest, SwitchTextElidesAndOtherStylesStillWork) {
    Switch toggle;
    toggle.setText(QStringLiteral("Cast shadows from the sun"));
    const QFontMetricsF metrics(toggle.font());
    const int advance = static_cast<int>(std::ceil(metrics.horizontalAdvance(toggle.text())));
    EXPECT_EQ(toggle.sizeHint().width(), 28 + advance + 8);
    const auto render = [&toggle](int width) {
        toggle.resize(width, 24);
        QImage image(toggle.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        toggle.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        int inkRight = -1;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (qAlpha(image.pixel(x, y)) > 40) inkRight = x;
            }
        }
        return inkRight;
    };
    EXPECT_LT(render(90), 90);
    EXPECT_GT(render(90), 28 + 8); // elided text after the groove
    EXPECT_LT(render(30), 28);     // no room: groove and handle only

    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    Switch plain;
    plain.setStyle(fusion.get());
    EXPECT_EQ(plain.grooveRect().size(), QSize(28, 16));
    EXPECT_EQ(plain.sizeHint().height(), std::max(QFontMetrics(plain.font()).height(), 16));
    plain.click();
    EXPECT_TRUE(plain.isChecked());
}

// --- Line edit, icon widget, command link button, menu, frameless window --------------------------

namespace {

QIcon redIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

} // namespace

TEST_F(WidgetsTest, LineEditIconMarginAndStatusBorder) {
    LineEdit edit;
    QSignalSpy statusChanged(&edit, &LineEdit::statusChanged);
    edit.setIcon(redIcon());
    EXPECT_EQ(edit.textMargins().left(), 24);
    edit.setIcon(QIcon());
    EXPECT_EQ(edit.textMargins().left(), 0);
    edit.setStatus(LineEdit::None);
    EXPECT_EQ(statusChanged.count(), 0);

    edit.resize(120, 28);
    const auto border = [&edit] {
        QImage image(edit.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        edit.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return QColor(image.pixel(60, 0));
    };
    const QColor plain = border();
    edit.setStatus(LineEdit::Warning);
    EXPECT_EQ(statusChanged.count(), 1);
    const QColor warning = border();
    const QColor expected = theme().statusColorWarning;
    EXPECT_LE(std::abs(warning.red() - expected.red()), 40);
    EXPECT_LE(std::abs(warning.blue() - expected.blue()), 40);
    EXPECT_NE(warning, plain);
    edit.setStatus(LineEdit::None);
    EXPECT_EQ(border(), plain);

    // The icon is drawn after the spacing, in the text colour.
    edit.setIcon(redIcon());
    QImage image(edit.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    edit.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor icon(image.pixel(8 + 8, 14));
    const QColor text = edit.palette().color(QPalette::Active, QPalette::Text);
    EXPECT_LE(std::abs(icon.red() - text.red()), 6);
    EXPECT_LE(std::abs(icon.green() - text.green()), 6);
}

TEST_F(WidgetsTest, IconWidgetRecoloursItsIconAndKeepsItsSize) {
    IconWidget widget;
    EXPECT_EQ(widget.iconSize(), QSize(16, 16));
    QSignalSpy sizeChanged(&widget, &IconWidget::iconSizeChanged);
    widget.setIconSize(QSize(16, 16));
    EXPECT_EQ(sizeChanged.count(), 0);
    widget.setContentsMargins(2, 3, 4, 5);
    EXPECT_EQ(widget.sizeHint(), QSize(22, 24));
    widget.setContentsMargins(0, 0, 0, 0);
    widget.setIcon(redIcon());
    widget.resize(20, 20);
    const auto centre = [&widget] {
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.pixelColor(10, 10);
    };
    widget.setEnabled(false);
    const QColor disabledText = widget.palette().color(QPalette::Disabled, QPalette::Text);
    const QColor recoloured = centre();
    EXPECT_EQ(recoloured.alpha(), disabledText.alpha());
    setAutoIconColorEnabled(&widget, false);
    const QColor own = centre();
    EXPECT_NE(own.rgba(), recoloured.rgba());
    EXPECT_NE(own.rgba(), QColor(Qt::red).rgba()); // the icon's own disabled pixmap
    widget.setEnabled(true);
    EXPECT_EQ(centre().rgba(), QColor(Qt::red).rgba());
}

TEST_F(WidgetsTest, CommandLinkButtonMenuConditionsAndFramelessWindow) {
    CommandLinkButton link;
    link.setText(QStringLiteral("New project"));
    link.setDescription(QStringLiteral("Start from an empty scene"));
    // At its preferred size the user reads the title and the description whole.
    link.resize(link.sizeHint());
    const QStringList painted = quorin::test::textsPainted(link);
    EXPECT_TRUE(painted.contains(link.text())) << painted.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(painted.contains(link.description())) << painted.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(link.hasHeightForWidth());
    EXPECT_EQ(link.heightForWidth(77), 77);

    Menu menu;
    bool enabled = false;
    menu.setEnabledCondition([&enabled] { return enabled; });
    menu.updateState();
    EXPECT_FALSE(menu.isEnabled());
    enabled = true;
    menu.updateState();
    EXPECT_TRUE(menu.isEnabled());

    // The visible condition shows or hides the menu's entry in its bar; the menu never pops up.
    QWidget holder;
    auto* bar = new QMenuBar(&holder);
    auto* view = new Menu(QStringLiteral("View"), bar);
    bar->addMenu(view);
    holder.resize(300, 40);
    holder.show();
    bool visible = true;
    view->setVisibleCondition([&visible] { return visible; });
    view->updateState();
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(view->menuAction()->isVisible());
    EXPECT_FALSE(bar->actionGeometry(view->menuAction()).isEmpty());
    visible = false;
    view->updateState();
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(view->menuAction()->isVisible());
    EXPECT_TRUE(bar->actionGeometry(view->menuAction()).isEmpty());
    visible = true;
    view->updateState();
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(view->menuAction()->isVisible());
    EXPECT_TRUE(QApplication::activePopupWidget() == nullptr);

    FramelessWindow window;
    window.setCentralWidget(new QWidget);
    window.setGeometry(100, 100, 400, 300);
    // With a frame the window system moves and resizes it: no edges of its own.
    EXPECT_EQ(window.edgesAt(QPoint(1, 150)), Qt::Edges());
    window.setWindowFlags(window.windowFlags() | Qt::FramelessWindowHint);
    window.show();
    EXPECT_EQ(window.edgesAt(QPoint(1, 150)), Qt::LeftEdge);
    EXPECT_EQ(window.edgesAt(QPoint(398, 298)), Qt::RightEdge | Qt::BottomEdge);
    EXPECT_EQ(window.edgesAt(QPoint(200, 150)), Qt::Edges());
    EXPECT_TRUE(window.isMoveArea(QPoint(200, 10)));
    const QRect start = window.geometry();
    const auto drag = [&window](QPoint from, QPoint by) {
        sendMouse(&window, QEvent::MouseButtonPress, from, Qt::LeftButton);
        sendMouse(&window, QEvent::MouseMove, from + by, Qt::LeftButton);
        sendMouse(&window, QEvent::MouseButtonRelease, from + by, Qt::NoButton);
    };
    drag(QPoint(398, 150), QPoint(30, 0));
    EXPECT_EQ(window.geometry(), start.adjusted(0, 0, 30, 0));
    drag(QPoint(1, 150), QPoint(-20, 0));
    EXPECT_EQ(window.geometry(), start.adjusted(-20, 0, 30, 0));
    const QRect resized = window.geometry();
    drag(QPoint(200, 10), QPoint(15, 25));
    EXPECT_EQ(window.geometry(), resized.translated(15, 25));
    // The middle does nothing; the window never shrinks below its minimum size.
    const QRect moved = window.geometry();
    drag(QPoint(200, 150), QPoint(50, 50));
    EXPECT_EQ(window.geometry(), moved);
    window.setMinimumSize(200, 100);
    drag(QPoint(window.width() - 2, window.height() - 2), QPoint(-1000, -1000));
    EXPECT_EQ(window.size(), QSize(200, 100));
    EXPECT_EQ(window.pos(), moved.topLeft());
}

// What the user reads at a widget's own preferred size: every text whole, never elided. Text
// widths are fractional; a size rounded down would cut the last letters off.
TEST_F(WidgetsTest, TextsFitUnelidedAtTheirPreferredSize) {
    const auto whole = [](QWidget& widget, const QStringList& texts) {
        const QStringList painted = quorin::test::textsPainted(widget);
        for (const QString& text : texts) {
            EXPECT_TRUE(painted.contains(text))
                << widget.metaObject()->className() << ": \"" << text.toStdString() << "\" painted as \""
                << painted.join(QLatin1Char('|')).toStdString() << "\"";
        }
    };
    const QStringList words = {QStringLiteral("Name"), QStringLiteral("Render"), QStringLiteral("Lights"),
                               QStringLiteral("Plan"), QStringLiteral("Sun"),    QStringLiteral("3D"),
                               QStringLiteral("Material"), QStringLiteral("Reinforced concrete wall")};
    for (const QString& themePath : {kLight, kDark}) {
        // The program's fonts, as the style gives them to the application and to each widget.
        style().setTheme(Theme(themePath));
        QApplication::setFont(theme().fontRegular);
        for (const QString& word : words) {
            Switch toggle;
            toggle.setText(word);
            toggle.ensurePolished();
            toggle.resize(toggle.sizeHint());
            whole(toggle, {word});

            SegmentedControl control;
            control.addItem(word);
            control.addItem(QStringLiteral("3D"), {}, QStringLiteral("2"));
            control.addItem(QStringLiteral("Sun"));
            control.ensurePolished();
            control.resize(control.sizeHint());
            whole(control, {word, QStringLiteral("3D"), QStringLiteral("Sun")});

            // The same words beside a 16 pixel icon: a short one is not dropped for want of room.
            QPixmap square(16, 16);
            square.fill(Qt::black);
            SegmentedControl withIcons;
            withIcons.setIconSize(QSize(16, 16));
            withIcons.addItem(word, QIcon(square));
            withIcons.addItem(QStringLiteral("Sun"), QIcon(square));
            withIcons.ensurePolished();
            withIcons.resize(withIcons.sizeHint());
            whole(withIcons, {word, QStringLiteral("Sun")});
            if (word == QStringLiteral("Plan")) {
                withIcons.setAutoFillBackground(true);
                const auto path = quorin::test::testOutputDir("ui/toolkit") /
                                  (std::string("segmented-icons-") + (themePath == kLight ? "light" : "dark") + ".png");
                EXPECT_TRUE(withIcons.grab().save(QString::fromStdString(path.string())));
            }
        }

        // Header sections and cells sized to their contents.
        QStandardItemModel model(2, 2);
        model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Kind")});
        model.setItem(0, 0, new QStandardItem(QStringLiteral("Reinforced concrete wall")));
        model.setItem(0, 1, new QStandardItem(QStringLiteral("Mesh")));
        model.setItem(1, 0, new QStandardItem(QStringLiteral("Roof")));
        model.setItem(1, 1, new QStandardItem(QStringLiteral("Lights")));
        QTableView table;
        table.setModel(&model);
        table.resize(600, 200);
        table.show();
        table.resizeColumnsToContents();
        const int cell = QFontMetrics(table.font()).horizontalAdvance(QStringLiteral("Reinforced concrete wall"));
        EXPECT_GE(table.columnWidth(0), cell);
        whole(*table.horizontalHeader(), {QStringLiteral("Name"), QStringLiteral("Kind")});
        whole(*table.viewport(), {QStringLiteral("Reinforced concrete wall"), QStringLiteral("Lights")});

        QTreeView tree;
        tree.setModel(&model);
        tree.resize(600, 200);
        tree.show();
        tree.resizeColumnToContents(0);
        tree.resizeColumnToContents(1);
        tree.header()->resizeSection(1, tree.header()->sectionSizeHint(1));
        whole(*tree.header(), {QStringLiteral("Name"), QStringLiteral("Kind")});
        whole(*tree.viewport(), {QStringLiteral("Reinforced concrete wall"), QStringLiteral("Lights")});
    }
}

TEST_F(WidgetsTest, SwitchAndLabelFollowAThemeOrStyleGivenLater) {
    Switch toggle;
    toggle.setChecked(true);
    finish(toggle.grooveColorAnimation());
    style().setTheme(Theme(kDark));
    finish(toggle.grooveColorAnimation());
    EXPECT_TRUE(sameColor(toggle.grooveColorAnimation().currentValue().value<QColor>(), Theme(kDark).primaryColor));

    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    Switch plain;
    plain.setStyle(fusion.get());
    EXPECT_EQ(plain.handleMargin(), 2);
    plain.setStyle(&style());
    EXPECT_EQ(plain.handleMargin(), 2 * theme().borderWidth);
    finish(plain.handleColorAnimation());
    EXPECT_TRUE(sameColor(plain.handleColorAnimation().currentValue().value<QColor>(),
                          theme().switchHandleColor(MouseState::Normal, ColorRole::Neutral)));

    Label label(QStringLiteral("Later"));
    label.setStyle(fusion.get());
    label.setRole(Theme::H2);
    label.setStyle(&style());
    EXPECT_EQ(label.font().toString(), theme().font(Theme::H2).toString());
}

