// The progress and message windows, the list rows, the task manager and the preferences over the
// real shell: an AppController over a System in temporary folders whose engine renders nothing
// but carries a render engine of the test's own, which sends the progress and messages the test
// gives. Animations are driven by setting their time and timers are fired by the test.
#include "dusk/core/ImporterController.h"
#include "dusk/core/MessageStatus.h"
#include "dusk/core/Settings.h"
#include "dusk/core/SystemController.h"
#include "dusk/core/TranslationManager.h"
#include "dusk/shell/AppController.h"
#include "dusk/shell/MenuBarManager.h"
#include "dusk/shell/RenderMenuController.h"
#include "dusk/widgets/ActivityIndicator.h"
#include "dusk/widgets/LabelWidget.h"
#include "dusk/widgets/StatusWidgets.h"
#include "dusk/windows/ActivityMonitorWidget.h"
#include "dusk/windows/ImporterOptionDialog.h"
#include "dusk/windows/ImporterOptionWidget.h"
#include "dusk/windows/ListItemWidget.h"
#include "dusk/windows/ListWidget.h"
#include "dusk/windows/MessageWindow.h"
#include "dusk/windows/PreferencesOpener.h"
#include "dusk/windows/ProgressBarWidget.h"
#include "dusk/windows/ProgressItemWidget.h"
#include "dusk/windows/ProgressMessageWindow.h"
#include "dusk/windows/RenderMessageWindow.h"
#include "dusk/windows/SettingsWindowView.h"
#include "dusk/windows/TaskManagerWidget.h"

#include "asset/AssetLibrary.h"
#include "asset/AssetLibraryImpl.h"
#include "document/DocumentImpl.h"
#include "document/ImporterDescriptor.h"
#include "system/SystemImpl.h"

#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"
#include "noon/theme/ThemeManager.h"
#include "noon/widgets/AbstractItemListWidget.h"
#include "noon/widgets/Label.h"
#include "noon/widgets/LineEdit.h"
#include "noon/widgets/StatusBadge.h"

#include "support/ImageHeaders.h"
#include "support/TempDir.h"
#include "windows/support/Pictures.h"
#include "windows/support/ShellFixture.h"
#include "windows/support/TestRenderEngine.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace quorin::dusk {
namespace {

namespace fs = std::filesystem;
using test::TestRenderEngine;

// Creates the parent folders first, because an output stream does not create them. Binary mode
// keeps every byte as given, which matters for the image data and zero bytes that some tests pass
// in as `text`. The stream is a temporary, so the file is flushed and closed when the statement
// ends and can be imported right after the call.
void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Holds back the message windows' delete timers while a test runs: on a loaded machine their real
// 1.5 s can pass between two steps of a test, which would delete the window under it. The test
// fires them by hand with `fire`, which the hold lets through.
class DeleteTimerHold : public QObject {
public:
    // A filter on the application object sees an event before the object it is meant for does, so
    // one hold covers every message window a test makes, including windows made later by the code
    // under test. The application must therefore exist before the hold is built.
    DeleteTimerHold() { QCoreApplication::instance()->installEventFilter(this); }
    ~DeleteTimerHold() override { QCoreApplication::instance()->removeEventFilter(this); }
    // Copying is ruled out because the registration belongs to one address: a copy would not be
    // registered, yet its destructor would run as if it were.
    DeleteTimerHold(const DeleteTimerHold&) = delete;
    DeleteTimerHold& operator=(const DeleteTimerHold&) = delete;

    // Static, so that the free function `fire` can open the hold without knowing the fixture's
    // instance.
    static inline bool firingByHand = false;

protected:
    // Returning true swallows the event, so the held timer stays active but does not emit its
    // timeout. Three things must hold together: a timer event, no `fire` under way, and a receiver
    // with the delete timer's object name. Other timers, such as the zero-interval ones the tests
    // use, run as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        return event->type() == QEvent::Timer && !firingByHand &&
               watched->objectName() == QLatin1String(MessageWindow::kDeleteTimerName);
    }
};

// Fires a timer as if its interval had passed.
void fire(QTimer* timer) {
    // A QTimer compares the event's id with its own and ignores a mismatch, so the event must
    // carry the id of a timer that is active at this moment. Callers look the timer up by name and
    // assert that it exists first.
    QTimerEvent event(timer->timerId());
    // The flag is up only around this synchronous send. A real timeout of a delete timer that
    // arrives at any other moment is still held back.
    DeleteTimerHold::firingByHand = true;
    QCoreApplication::sendEvent(timer, &event);
    DeleteTimerHold::firingByHand = false;
}

// Handles the pending events until `done` holds; false after a bound of rounds that only ends a
// broken test.
bool processUntil(const std::function<bool()>& done) {
    // The condition is tested before each round, so nothing is processed when it holds already. It
    // is evaluated once more after the loop, so that a condition met in the last round still
    // counts as success.
    for (int round = 0; round < 1000 && !done(); ++round) {
        QCoreApplication::processEvents();
    }
    return done();
}

// Runs the deferred deletions that are due.
void runDeletions() {
    // Objects given up with deleteLater wait for a DeferredDelete event, which processEvents does
    // not handle when it is called outside an event loop. Sending that event type explicitly, with
    // no receiver named, lets a test check right afterwards that an object is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Moves every animation of a progress display to its end.
void finishAnimations(const ProgressBarWidget& bar) {
    for (QVariantAnimation* animation : bar.animations()) {
        // At its full duration an animation holds its end value, so texts and pictures taken
        // afterwards do not depend on how fast the machine ran.
        animation->setCurrentTime(animation->duration());
    }
}

// The shell fixture, with the import outcome codes registered for queued signals.
class WindowsTest : public test::ShellFixture {
protected:
    void SetUp() override {
        // Comes before the base class builds the shell, so the type is known before any controller
        // can queue a signal that carries it.
        registerMessageStatus();
        ShellFixture::SetUp();
    }

    bool picture(QWidget& widget, const QString& name) {
        return test::saveThemedPictures(widget, app->themeManager(), name);
    }

    // As a member of the fixture the hold is in place before SetUp runs and is lifted only after
    // TearDown, so no step of a test is left uncovered.
    DeleteTimerHold deleteTimers;
};

// Rows whose delete function is the default one, or a counted cancel.
ListItemWidget* plainRow(const QString& text, int status = MessageStatus::Success) {
    // The default status makes a finished row, the kind that `ListWidget::clear` removes at once.
    // A row that counts as running is built from a ProgressItemWidget instead.
    return new ListItemWidget(new QLabel(text), status);
}

// An entry a dialog's value box refuses keeps the Return that committed it: the dialog's default
// button does not run with the value from before, the focus stays in the box, which says why, and
// the entry typed next is taken as usual. The import options' Scale box, entered by a click, by
// Tab and over its whole text.
TEST_F(WindowsTest, ARefusedEntryKeepsTheReturnFromTheDialogsDefaultButton) {
    ImporterOptionDialog dialog({{dawn::ImporterOption::Kind::Scale, 1, true, std::nullopt},
                                 {dawn::ImporterOption::Kind::Embedded, 1, true, std::nullopt}},
                                false);
    QDoubleSpinBox* scale = nullptr;
    for (ImporterOptionWidget* widget : dialog.optionWidgets()) {
        // Picks the Scale option by its widget type, since the Embedded option is shown by another
        // kind of widget. The assertion after the loop stops the test if no spin box was found.
        if (auto* option = dynamic_cast<SpinBoxOptionWidget*>(widget)) {
            scale = option->spinBox();
        }
    }
    ASSERT_NE(scale, nullptr);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.open();
    // Key events and `QApplication::focusWidget` depend on the window being active, so the test
    // waits for activation before it types anything or checks the focus.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QPushButton* yes = dialog.buttonBox()->button(QDialogButtonBox::Yes);
    ASSERT_TRUE(yes->isDefault()) << "the dialog has a default button for Return";
    // A spin box keeps its line edit as a child. The cast matters because the checks below read
    // `status` and `refusal`, which a plain QLineEdit does not have.
    auto* line = qobject_cast<noon::LineEdit*>(scale->findChild<QLineEdit*>());
    ASSERT_NE(line, nullptr);

    const auto byClick = [&] {
        // Clicks just inside the right edge at half height. A click only places the cursor, so
        // Ctrl+A then selects the text, which lets the Delete key in the loop empty the box.
        QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, QPoint(line->width() - 4, line->height() / 2));
        QTest::keyClick(scale, Qt::Key_A, Qt::ControlModifier);
    };
    // Focus that arrives by Tab makes a spin box select its text, so this way of entering needs no
    // select-all of its own. The bound of 8 steps ends the loop if the box is never reached.
    const auto byTab = [&] {
        yes->setFocus(Qt::OtherFocusReason);
        // The Scale box is the first stop after the buttons.
        for (int i = 0; i < 8 && QApplication::focusWidget() != scale; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // A failed assertion in a lambda leaves only the lambda, not the test. The focus check in
        // the loop below would then report the same trouble again.
        ASSERT_EQ(QApplication::focusWidget(), scale);
    };
    const auto overTheWholeText = [&] {
        scale->setFocus(Qt::OtherFocusReason);
        scale->selectAll();
    };
    // Pairs an entry the box must refuse with a way of reaching it. "0.5m" and "1,5 m" begin like
    // numbers but must be refused as a whole instead of being read up to the first odd character.
    // The empty string stands for a box that is cleared and then committed.
    struct Case {
        const char* typed;
        std::function<void()> enter;
    } const refused[] = {{"0.5m", byClick}, {"abc", byTab}, {"", overTheWholeText}, {"1,5 m", byTab}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.typed);
        c.enter();
        // Each way of entering leaves the whole text selected, so one Delete empties the box and
        // the typed characters are all it holds. This also removes what the previous round left
        // behind.
        QTest::keyClick(scale, Qt::Key_Delete);
        QTest::keyClicks(scale, QString::fromLatin1(c.typed));
        QTest::keyClick(scale, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible()) << "the default button ran with the scale from before";
        // The spy is not reset between rounds, so zero here means that no round so far has
        // accepted the dialog.
        EXPECT_EQ(accepted.count(), 0);
        EXPECT_EQ(QApplication::focusWidget(), scale) << "the focus left the box that says why";
        EXPECT_EQ(line->status(), noon::LineEdit::Error);
        EXPECT_FALSE(line->refusal().isEmpty());
        // The value stays at the 1.0 the option began with: a refused entry changes the text and
        // the status of the box but not its value.
        EXPECT_DOUBLE_EQ(scale->value(), 1.0);
    }
    picture(dialog, QStringLiteral("import-options-refused"));

    // A scale that reads: Return stores it and then runs the default button.
    overTheWholeText();
    // The whole text is selected, so the first character typed replaces the refused entry left by
    // the last round and no Delete is needed.
    QTest::keyClicks(scale, QStringLiteral("2.5"));
    QTest::keyClick(scale, Qt::Key_Return);
    // One in total: this Return both stored 2.5 and ran the default button, and the four refused
    // ones added nothing.
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_DOUBLE_EQ(scale->value(), 2.5);
}

// Records the list's signals as strings in one vector, so that their order can be compared as well
// as their number. Rows are inserted at index 0, which pushes the earlier ones down: after "c",
// "b" and "a" the list reads a, b, c from the top, so `rows[2]` is at index 0 and `rows[0]` at
// index 2.
TEST_F(WindowsTest, ListWidgetKeepsRowsAndSeparatorsAndTellsOfEveryChange) {
    ListWidget list;
    std::vector<std::string> events;
    QObject::connect(&list, &ListWidget::itemAdded,
                     [&](int i) { events.push_back("added" + std::to_string(i)); });
    QObject::connect(&list, &ListWidget::aboutToBeDeleted,
                     [&](int i) { events.push_back("aboutToBeDeleted" + std::to_string(i)); });
    QObject::connect(&list, &ListWidget::itemDeleted, [&] { events.emplace_back("deleted"); });

    ListItemWidget* rows[3] = {plainRow("c"), plainRow("b"), plainRow("a")};
    for (ListItemWidget* row : rows) {
        list.insertItem(row, 0);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"added0", "added0", "added0"}));
    EXPECT_EQ(list.count(), 3);
    // The layout holds two items for each row and one that stays: 3 rows give 2 * 3 + 1 = 7, 2
    // rows give 5, and the empty list at the end still has 1. Code that turns a row index into a
    // layout index has to allow for this.
    EXPECT_EQ(list.itemLayout()->count(), 7);
    EXPECT_EQ(list.itemAt(0), rows[2]);
    EXPECT_EQ(list.itemAt(2), rows[0]);
    // An index past the end or below zero gives null and not a failure, so callers can probe the
    // list and test the result.
    EXPECT_EQ(list.itemAt(3), nullptr);
    EXPECT_EQ(list.itemAt(-1), nullptr);

    events.clear();
    list.removeItem(rows[1]);
    // The first signal carries the index the row still has, here 1 for the middle row, and comes
    // before the deletion is told. A listener that needs the row must act on that first signal.
    EXPECT_EQ(events, (std::vector<std::string>{"aboutToBeDeleted1", "deleted"}));
    EXPECT_EQ(list.itemLayout()->count(), 5);
    EXPECT_EQ(list.count(), 2);
    // Null is accepted and removes nothing.
    list.removeItem(nullptr);
    EXPECT_EQ(list.count(), 2);

    events.clear();
    ListItemWidget* replacement = plainRow("z", MessageStatus::Error);
    list.replaceItem(rows[0], replacement);
    // `rows[0]` moved from index 2 to index 1 when the middle row went. Replacing is a removal
    // followed by an insertion at the same index, so listeners hear all three signals and the
    // count ends where it was.
    EXPECT_EQ(events, (std::vector<std::string>{"aboutToBeDeleted1", "deleted", "added1"}));
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.itemLayout()->count(), 5);
    EXPECT_EQ(list.itemAt(1), replacement);
    // A row not in the list goes on top, one row more.
    events.clear();
    // Null is in no list, so there is nothing to delete: no deletion signals are sent and the new
    // row goes in at index 0.
    list.replaceItem(nullptr, plainRow("top"));
    EXPECT_EQ(events, (std::vector<std::string>{"added0"}));
    EXPECT_EQ(list.count(), 3);

    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.itemLayout()->count(), 1);
    runDeletions();
}

// Follows one cancel counter through the ways a running row can be asked to go. Two choices of
// Delete in the menu call the cancel function twice and leave the row unmarked. The first `clear`
// calls it a third time and marks the row. After that neither a second `clear` nor
// `deleteFromMenu` calls it again, so the count stays at 3.
TEST_F(WindowsTest, RunningRowsAskTheirTaskToCancelAndStay) {
    ListWidget list;
    int cancels = 0;
    auto* item = new ProgressItemWidget;
    // Captures the counter by reference, so `cancels` must outlive every call the row can make.
    item->setCancelFunction([&] { ++cancels; });
    auto* running = new ListItemWidget(item);
    EXPECT_EQ(running->status(), ListItemWidget::kRunning);
    list.insertItem(plainRow("done"), 0);
    list.insertItem(running, 0);

    // The context menu's Delete, chosen twice, cancels twice: it does not mark the row.
    int menus = 0;
    for (int i = 0; i < 2; ++i) {
        // Must be queued before the signal below is emitted: the menu runs its own event loop
        // inside that emit, so this callback is what acts while the menu is open. With the row as
        // its context, the callback is dropped if the row is deleted first.
        QTimer::singleShot(0, running, [running, &menus] {
            auto* menu = running->findChild<QMenu*>();
            ASSERT_NE(menu, nullptr);
            // Counted after the menu was found. A failed assertion leaves only the lambda, so the
            // check of `menus` after the loop confirms that both rounds got this far.
            ++menus;
            ASSERT_EQ(menu->actions().size(), 1);
            EXPECT_EQ(menu->actions().at(0)->text(), "Delete");
            // Return triggers the menu's active action, so Delete is made active first. Triggering
            // it also closes the menu and lets the emit below return.
            menu->setActiveAction(menu->actions().at(0));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        emit running->customContextMenuRequested(QPoint(4, 4));
    }
    EXPECT_EQ(menus, 2);
    EXPECT_EQ(cancels, 2);
    EXPECT_FALSE(running->isDeleting());
    EXPECT_EQ(list.count(), 2);

    // Clearing removes the finished row at once and marks the running one, which stays.
    list.clear();
    // Two cancels from the menu and one from clearing. The finished row below the running one
    // needed no cancel and is gone already.
    EXPECT_EQ(cancels, 3);
    EXPECT_TRUE(running->isDeleting());
    EXPECT_EQ(list.count(), 1);
    list.clear();
    // The row is marked by now, so asking again through either way leaves the cancel function
    // alone.
    running->deleteFromMenu();
    EXPECT_EQ(cancels, 3);
    runDeletions();
}

// The user right-clicks a running import's row and leaves the menu open; the import ends
// meanwhile. The menu closes, and the row goes only once the menu has returned.
TEST_F(WindowsTest, ARowWhoseImportEndsUnderItsOpenMenuGoesAfterTheMenuCloses) {
    struct Case {
        const char* name;
        // Reports the end of the import to the task manager, in one of the two ways an import can
        // leave the running state here.
        std::function<void(ImporterController&, const foundation::Uid&)> end;
        // A finished import leaves its result in the list, so one row remains. A cancelled one
        // leaves nothing.
        int rowsLeft;
    };
    const Case cases[] = {
        {"finished",
         [](ImporterController& importer, const foundation::Uid& uid) {
             emit importer.importFinished(uid, {MessageStatus::Success, "Import finished", "hall.obj", {}});
         },
         1},
        {"cancelled",
         [](ImporterController& importer, const foundation::Uid& uid) { emit importer.importCancelled(uid); },
         0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        TaskManagerWidget tasks(&app->systemController());
        ImporterController& importer = app->systemController().importerController();
        const foundation::Uid uid = foundation::Uid::generate();
        int cancels = 0;
        emit importer.importStarted(uid, "hall.obj", [&cancels] { ++cancels; });
        // Starting an import puts its row at the top of the list. The QPointer turns null when the
        // row is deleted, so the test can ask about the row later without touching a dead object.
        const QPointer<ListItemWidget> row = tasks.list()->itemAt(0);
        ASSERT_FALSE(row.isNull());

        // Runs inside the menu's own event loop: ends the import once the menu is up. A menu
        // still open many rounds later is closed here only so that a broken build ends.
        bool ended = false;
        int roundsOpenAfterEnd = 0;
        QTimer inside;
        // An interval of zero fires on each pass of whichever event loop is running, including the
        // one the open menu starts, where the rest of this test is blocked.
        inside.setInterval(0);
        QObject::connect(&inside, &QTimer::timeout, [&] {
            QWidget* popup = QApplication::activePopupWidget();
            if (!ended) {
                if (qobject_cast<QMenu*>(popup) != nullptr) {
                    ended = true;
                    each.end(importer, uid);
                }
                // The round that ends the import is not counted. Counting starts with the next
                // timeout, when the menu has had a chance to close.
                return;
            }
            // Only rounds that still find a popup are counted. Round 101 closes it by force and
            // leaves the counter above 100, so the check after the event fails while the test
            // itself still comes to an end.
            if (popup != nullptr && ++roundsOpenAfterEnd > 100) {
                popup->close();
            }
        });
        inside.start();
        QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(4, 4), QPoint(4, 4));
        // Does not return until the menu has closed, so the timer has to be running before this
        // line and can be stopped right after it.
        QCoreApplication::sendEvent(row, &request);
        inside.stop();

        EXPECT_TRUE(ended);
        EXPECT_LE(roundsOpenAfterEnd, 100) << "the menu stayed open over a row that had left its list";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        // The row's deletion is deferred, because the menu's code was still on the call stack when
        // the import ended. It is carried out here, after that code has returned.
        runDeletions();
        EXPECT_TRUE(row.isNull()) << "the row is deleted once its menu has returned";
        EXPECT_EQ(tasks.list()->count(), each.rowsLeft);
        EXPECT_EQ(tasks.statusCount(ListItemWidget::kRunning), 0);
        EXPECT_EQ(cancels, 0) << "a menu closed by the row's removal chooses nothing";
    }
}

// The percentage is cut and not rounded: 0.456 gives 45.6, which shows as "45%". A negative value
// or NaN stands for progress that cannot be given as a number and hides the label instead of
// showing a wrong one. Each case uses a new item, because a hidden label does not come back.
TEST_F(WindowsTest, ProgressRowShowsWholePercentagesSteps) {
    struct Case {
        double progress;
        const char* shown; // null: hidden
    };
    const Case cases[] = {{0.456, "45%"},
                          {1.0, "100%"},
                          {0.0, "0%"},
                          {-1.0, nullptr},
                          {std::numeric_limits<double>::quiet_NaN(), nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        ProgressItemWidget item;
        item.show();
        item.setProgress(c.progress);
        EXPECT_EQ(item.percentLabel()->isVisible(), c.shown != nullptr);
        if (c.shown) {
            EXPECT_EQ(item.percentLabel()->text(), c.shown);
            // Drops the percent sign, so "45%" is compared as 45 with the bar's own value. Label
            // and bar must agree on the same cut number.
            EXPECT_EQ(item.bar()->value(), QString(c.shown).chopped(1).toInt());
        }
    }
    // A percentage hidden once stays hidden.
    ProgressItemWidget item;
    item.show();
    item.setProgress(-1.0);
    item.setProgress(0.5);
    EXPECT_FALSE(item.percentLabel()->isVisible());
    // The bar still follows the value after the label is hidden: 0.5 sets it to 50.
    EXPECT_EQ(item.bar()->value(), 50);
    // The first argument is the step's number and the second the fraction of that step that is
    // done, so 0.4 reads as 40%.
    item.setStep(2, 0.4);
    EXPECT_EQ(item.stepLabel()->text(), "Step 2 (40%)");
    item.setBusy(true);
    // A QProgressBar whose minimum and maximum are both 0 shows a moving busy display. Leaving the
    // busy state has to restore the maximum of 100, or later percentages would have no scale.
    EXPECT_EQ(item.bar()->maximum(), 0);
    item.setBusy(false);
    EXPECT_EQ(item.bar()->maximum(), 100);
}

// Kind 0 shows nothing, 2, 3 and 4 have a badge and colours of their own, and 1 takes Info. Kind 7
// has no entry of its own and falls back to Info while staying visible, so a message of an unknown
// kind is not lost.
TEST_F(WindowsTest, StatusKindsChooseBadgeColoursAndVisibility) {
    struct Case {
        int kind;
        noon::StatusBadge badge;
        bool visible;
    };
    const Case cases[] = {{0, noon::StatusBadge::Info, false},   {1, noon::StatusBadge::Info, true},
                          {2, noon::StatusBadge::Success, true}, {3, noon::StatusBadge::Warning, true},
                          {4, noon::StatusBadge::Error, true},   {7, noon::StatusBadge::Info, true}};
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    std::vector<MessageStatusWidget*> bubbles;
    for (const Case& c : cases) {
        bubbles.push_back(new MessageStatusWidget(
            {c.kind, "Title", "Subject", "Message of kind " + QString::number(c.kind)}));
        layout->addWidget(bubbles.back());
    }
    host.resize(320, 360);
    // A child counts as visible only while its ancestors are shown, so the host is shown before
    // the checks. The bubble of kind 0 stays hidden even then, because it was hidden explicitly.
    host.show();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.kind);
        MessageStatusWidget* bubble = bubbles[i];
        EXPECT_EQ(bubble->isVisible(), c.visible);
        if (!c.visible) {
            continue;
        }
        EXPECT_EQ(bubble->badge()->badge(), c.badge);
        EXPECT_EQ(badgeOf(c.kind), c.badge);
        EXPECT_EQ(bubble->background()->kind(), c.kind);
        const noon::Theme& current = *noon::themeOf(bubble);
        // The expected colours come from the theme the bubble itself uses, so the check does not
        // rest on one theme's values. The text takes the status colour, and the background takes
        // the Disabled shade of the same status.
        const QColor expected = c.kind == 2   ? current.statusColorSuccess
                                : c.kind == 3 ? current.statusColorWarning
                                : c.kind == 4 ? current.statusColorError
                                              : current.statusColorInfo;
        EXPECT_EQ(bubble->textLabel()->palette().color(QPalette::Text), expected);
        const QColor tint = c.kind == 2   ? current.statusColorSuccessDisabled
                            : c.kind == 3 ? current.statusColorWarningDisabled
                            : c.kind == 4 ? current.statusColorErrorDisabled
                                          : current.statusColorInfoDisabled;
        EXPECT_EQ(bubble->background()->tint(), tint);
    }
    // A bubble hidden for kind 0 shows again with a kind.
    auto* again = qobject_cast<MessageStatusWidget*>(layout->itemAt(0)->widget());
    again->setMessageStatus({MessageStatus::Warning, {}, {}, "Careful"});
    EXPECT_TRUE(again->isVisible());
    // Hides the bubble again, so the picture shows the host as the table describes it.
    again->setMessageStatus({MessageStatus::None, {}, {}, {}});
    EXPECT_TRUE(picture(host, "status-bubbles"));
}

// The message row depends on the text and not on the kind: replacing a status that has a message
// by one without must hide the row again. The second half covers a label too narrow for its text,
// where `text` holds the shortened form ending in an ellipsis and the tooltip keeps the whole
// name.
TEST_F(WindowsTest, FeedbackShowsTheMessageRowOnlyWithAMessageAndElidesTheSubject) {
    FeedbackStatusWidget feedback(
        {MessageStatus::Error, "Import failed", "house.obj", "Unsupported format"});
    feedback.resize(300, 120);
    feedback.show();
    EXPECT_EQ(feedback.badge()->badge(), noon::StatusBadge::Error);
    EXPECT_EQ(feedback.titleLabel()->text(), "Import failed");
    EXPECT_TRUE(feedback.messageRow()->isVisible());
    EXPECT_EQ(feedback.messageLabel()->text(), "Unsupported format");
    feedback.setStatus({MessageStatus::Success, "Import finished", "house.obj", {}});
    EXPECT_FALSE(feedback.messageRow()->isVisible());
    EXPECT_EQ(feedback.badge()->badge(), noon::StatusBadge::Success);

    LabelWidget subject;
    subject.resize(60, 20);
    const QString longName = "a-very-long-project-file-name-that-cannot-fit.obj";
    subject.setElidedText(longName);
    EXPECT_LT(subject.text().size(), longName.size());
    EXPECT_TRUE(subject.text().endsWith(QChar(0x2026)));
    EXPECT_EQ(subject.toolTip(), longName);
}

// The display keeps one animation for each value, and the first value also gives the percentage
// text. The test follows those animations through a first set of values, a change in mid-run, a
// shorter list and an empty one. It then compares the size hints of rings and takes pictures of
// both kinds.
TEST_F(WindowsTest, ProgressDisplayAnimatesRetargetsAndHintsItsSize) {
    ProgressBarWidget empty(ProgressBarWidget::Linear);
    EXPECT_EQ(empty.sizeHint(), QSize(10, 10));

    ProgressBarWidget bar(ProgressBarWidget::Linear);
    bar.setValues({1.0 / 3.0, 0.5, 0.25});
    ASSERT_EQ(bar.animations().size(), 3U);
    EXPECT_EQ(bar.animations()[0]->duration(), 192);
    EXPECT_EQ(bar.sizeHint().width(), 150);
    // The text follows the animated value, so the animation has to be at its end before 1/3 reads
    // as "33.3%".
    finishAnimations(bar);
    EXPECT_EQ(bar.percentText(), "33.3%");

    // A change while the animation runs keeps its elapsed time and moves its bounds.
    bar.setValues({0.9, 0.5, 0.25});
    QVariantAnimation* main = bar.animations()[0];
    // 96 is half of the 192 ms duration, a point at which the first value is still between its old
    // and its new target.
    main->setCurrentTime(96);
    const double halfway = main->currentValue().toDouble();
    // The new target arrives with one value fewer, so the third animation goes. The first one is
    // kept as the same object, and `main` stays valid: it starts from the value shown at this
    // moment and ends at 0.6, so the display does not jump.
    bar.setValues({0.6, 0.5});
    EXPECT_EQ(bar.animations().size(), 2U);
    EXPECT_EQ(main->state(), QAbstractAnimation::Running);
    EXPECT_EQ(main->currentTime(), 96);
    EXPECT_DOUBLE_EQ(main->startValue().toDouble(), halfway);
    EXPECT_DOUBLE_EQ(main->endValue().toDouble(), 0.6);

    struct Case {
        double value;
        const char* text;
    };
    for (const Case& c : {Case{1.0, "100.0%"}, Case{0.0, "0.0%"}, Case{0.42, "42.0%"}}) {
        // A single value each time, always written with one decimal, so 1.0 reads "100.0%" and not
        // "100%".
        bar.setValues({c.value});
        finishAnimations(bar);
        EXPECT_EQ(bar.percentText(), c.text);
    }
    bar.setValues({});
    EXPECT_TRUE(bar.animations().empty());
    EXPECT_EQ(bar.sizeHint(), QSize(10, 10));

    // Rings: a square that grows with every secondary value.
    ProgressBarWidget rings(ProgressBarWidget::Circular);
    rings.setValues({0.5});
    const QSize one = rings.sizeHint();
    EXPECT_EQ(one.width(), one.height());
    rings.setValues({0.5, 0.25, 0.75});
    // Two values more than before add 4 * 6 = 24 pixels to the side, 12 for each added value.
    EXPECT_EQ(rings.sizeHint().width(), one.width() + 4 * (2 + 4));

    // Pictures of bars and rings with one and three values.
    for (int count : {1, 3}) {
        for (int kind :
             {static_cast<int>(ProgressBarWidget::Linear), static_cast<int>(ProgressBarWidget::Circular)}) {
            ProgressBarWidget shown(kind);
            std::vector<double> values{0.62, 0.4, 0.8};
            // Keeps the first `count` values: one leaves just 0.62, three keeps them all.
            values.resize(static_cast<std::size_t>(count));
            shown.setValues(values);
            finishAnimations(shown);
            shown.resize(shown.sizeHint() + QSize(16, 0));
            const QString name = QString("progress-%1-%2").arg(kind == 0 ? "bar" : "rings").arg(count);
            EXPECT_TRUE(picture(shown, name));
        }
    }
}

// The animation runs from 0 to 5760 in 16000 ms, which is 16 turns of 360 degrees at 1000 ms each,
// and repeats without end. 250 ms is a quarter turn, so the angle is 90. 16500 ms is 500 ms into
// the second loop, half a turn, so the angle is 180.
TEST_F(WindowsTest, ActivityIndicatorTurnsOncePerSecond) {
    ActivityIndicatorWidget widget(ActivityIndicator::Arcs);
    EXPECT_EQ(widget.sizeHint(), QSize(16, 16));
    widget.setCompact(false);
    EXPECT_EQ(widget.sizeHint(), QSize(56, 56));
    widget.setCompact(true);
    ActivityIndicator& indicator = widget.indicator();
    EXPECT_EQ(indicator.animation().state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(indicator.animation().endValue().toInt(), 5760);
    EXPECT_EQ(indicator.animation().duration(), 16000);
    EXPECT_EQ(indicator.animation().loopCount(), -1);
    QSignalSpy updates(&indicator, &ActivityIndicator::update);
    widget.setRunning(true);
    // Asking twice is allowed and leaves the animation running. A single stop further down is
    // enough to end it.
    widget.setRunning(true);
    EXPECT_EQ(indicator.animation().state(), QAbstractAnimation::Running);
    indicator.animation().setCurrentTime(250);
    EXPECT_EQ(indicator.angle(), 90);
    EXPECT_GE(updates.count(), 1);
    indicator.animation().setCurrentTime(16000 + 500);
    EXPECT_EQ(indicator.angle(), 180);
    widget.setRunning(false);
    EXPECT_EQ(indicator.animation().state(), QAbstractAnimation::Stopped);

    // The spinner kind paints its icon; an unknown kind paints nothing.
    for (int kind : {static_cast<int>(ActivityIndicator::Spinner), 7}) {
        ActivityIndicator other(kind, widget.style());
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        // Starts from a fully transparent image, so a single pixel with some alpha proves that the
        // indicator painted.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        other.paint(&painter, image.rect(), widget.style());
        // The painter has to finish before the image's pixels are read.
        painter.end();
        bool painted = false;
        for (int y = 0; y < image.height() && !painted; ++y) {
            for (int x = 0; x < image.width() && !painted; ++x) {
                painted = qAlpha(image.pixel(x, y)) > 0;
            }
        }
        EXPECT_EQ(painted, kind == ActivityIndicator::Spinner) << kind;
    }
}

TEST_F(WindowsTest, MessageWindowCentresOnItsParentsWindowAndDeletesItselfLater) {
    QWidget parent;
    parent.setGeometry(100, 80, 800, 600);
    parent.show();
    // The window deletes itself in the end. A plain pointer would dangle at the last check, while
    // the QPointer becomes null.
    QPointer<MessageWindow> window = new MessageWindow(&parent);
    QSignalSpy cancels(window.data(), &MessageWindow::cancelClicked);
    window->show();
    // Resized after it is shown, so the check covers a window whose size changes while it is open:
    // its centre must still be that of the parent's frame.
    window->resize(200, 100);
    EXPECT_EQ(window->geometry().center(), parent.frameGeometry().center());
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancels.count(), 1);

    // Asks for the deletion but keeps the window alive until the timer fires. The timer is found
    // by its object name, the same name by which the fixture holds it back.
    window->deleteAfterDelay();
    auto* timer = window->findChild<QTimer*>(MessageWindow::kDeleteTimerName);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 1500);
    EXPECT_TRUE(timer->isActive());
    fire(timer);
    runDeletions();
    EXPECT_TRUE(window.isNull());
}

// Follows one window from registering with the engine to leaving it. Reports below 1.0 update the
// label, the values and the running indicator. The report of 1.0 stops the indicator and starts
// the delete timer, and once that has fired the window is gone and the engine has as many
// observers as before.
TEST_F(WindowsTest, ProgressWindowFollowsTheEngineAndEndsAfterTheFinalNotification) {
    TestRenderEngine& engine = renderEngine();
    // The Render menu's message box listens already.
    const std::size_t listening = engine.observers().size();
    QWidget parent;
    parent.resize(640, 480);
    QPointer<ProgressMessageWindow> window = new ProgressMessageWindow(app.get(), &parent);
    EXPECT_EQ(engine.observers().size(), listening + 1);
    ProgressMessageWidget* content = window->content();
    QSignalSpy cancels(window.data(), &MessageWindow::cancelClicked);

    const double steps[] = {0.0, 0.42};
    for (const double step : steps) {
        // Two values give two animations. The first one makes the text, so 0.42 reads "42.0%"
        // whatever the second is.
        engine.reportProgress(dawn::RenderEngine::Baking, {step, step / 2});
        finishAnimations(*content->progress());
        EXPECT_EQ(content->label()->text(), "Baking...");
        EXPECT_EQ(content->progress()->animations().size(), 2U);
        EXPECT_EQ(content->progress()->percentText(), QString::number(step * 100, 'f', 1) + "%");
        EXPECT_EQ(content->indicator()->indicator().animation().state(), QAbstractAnimation::Running);
        EXPECT_TRUE(picture(*window, QString("progress-window-%1").arg(std::lround(step * 100))));
    }
    engine.reportProgress(dawn::RenderEngine::Rendering, {0.99});
    // The label follows the kind of task in the latest report. 0.99 is not yet the end, so the
    // window goes on.
    EXPECT_EQ(content->label()->text(), "Render...");

    // Cancel only says so; the task goes on until the engine ends it.
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancels.count(), 1);
    EXPECT_TRUE(engine.tasks().empty());
    // The delete timer does not exist until the engine reports an end, so a click on Cancel alone
    // cannot make the window go.
    EXPECT_EQ(window->findChild<QTimer*>(MessageWindow::kDeleteTimerName), nullptr);

    engine.reportProgress(dawn::RenderEngine::Rendering, {1.0});
    EXPECT_EQ(content->indicator()->indicator().animation().state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(content->progress()->animations().size(), 1U);
    finishAnimations(*content->progress());
    EXPECT_TRUE(picture(*window, "progress-window-100"));
    auto* timer = window->findChild<QTimer*>(MessageWindow::kDeleteTimerName);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 1500);
    // No timer has fired yet, so running the due deletions must leave the window standing. It has
    // to stay long enough for the user to see the final state.
    runDeletions();
    EXPECT_FALSE(window.isNull());
    fire(timer);
    runDeletions();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(engine.observers().size(), listening);
}

// The progress window is laid out for its rings before the first report arrives: the report's
// first frame draws "0.0%" whole, with no layout pass between.
TEST_F(WindowsTest, TheProgressWindowsFirstReportNeedsNoNewLayout) {
    TestRenderEngine& engine = renderEngine();
    QWidget parent;
    parent.resize(640, 480);
    QPointer<ProgressMessageWindow> window = new ProgressMessageWindow(app.get(), &parent);
    // Showing the window and handling its events completes the first layout, so the size taken
    // next is the one the window had before any report.
    window->show();
    QApplication::processEvents();
    ProgressBarWidget* rings = window->content()->progress();
    const QSize before = rings->size();
    engine.reportProgress(dawn::RenderEngine::Rendering, {0.0});
    EXPECT_EQ(rings->size(), before) << "no layout pass is needed for the first value";
    EXPECT_EQ(rings->size(), rings->sizeHint());
    const QFontMetrics metrics(noon::themeOf(rings)->font(noon::Theme::H3));
    // The percentage is drawn inside the rings in the H3 font, so their width has to hold the
    // whole text or it would be cut.
    EXPECT_GE(rings->width(), metrics.horizontalAdvance(rings->percentText()));
    EXPECT_TRUE(picture(*window, "progress-window-first-report"));
    // Ends the task before the window is deleted. The deletion is done directly here, since the
    // hold keeps the delete timer from firing on its own.
    engine.reportProgress(dawn::RenderEngine::Rendering, {1.0});
    delete window.data();
}

TEST_F(WindowsTest, ProgressWindowEndsOnACancelledTaskToo) {
    TestRenderEngine& engine = renderEngine();
    QPointer<ProgressMessageWindow> window = new ProgressMessageWindow(app.get());
    engine.reportProgress(dawn::RenderEngine::Baking, {0.3});
    finishAnimations(*window->content()->progress());
    // A report with no values at all means the task was cancelled. It ends the window as a final
    // 1.0 does, but the last values stay on show, which is why the text still reads 30.0% below.
    engine.reportProgress(dawn::RenderEngine::Baking, {});
    auto* timer = window->findChild<QTimer*>(MessageWindow::kDeleteTimerName);
    ASSERT_NE(timer, nullptr);
    // A task started before the window goes has a window of its own: this one stays as it ended.
    engine.reportProgress(dawn::RenderEngine::Rendering, {0.6});
    finishAnimations(*window->content()->progress());
    EXPECT_EQ(window->content()->label()->text(), "Baking...");
    EXPECT_EQ(window->content()->progress()->percentText(), "30.0%");
    EXPECT_EQ(window->content()->indicator()->indicator().animation().state(), QAbstractAnimation::Stopped);
    // Still the same timer: a later task's report neither replaces it nor adds a second one, so
    // the deletion already under way is not put off.
    EXPECT_EQ(window->findChild<QTimer*>(MessageWindow::kDeleteTimerName), timer);
    fire(timer);
    runDeletions();
    EXPECT_TRUE(window.isNull());
}

// Answers every modal message box as it opens, recording its title, text and icon.
class BoxRecorder : public QObject {
public:
    BoxRecorder() {
        // With an interval of zero the timer also fires inside a message box's own event loop.
        // Whoever opened the box is blocked there, so nothing but an event can answer it.
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // When no modal widget is open, or it is no message box, the cast gives null and this
            // round does nothing.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                // Title, text and icon are copied, so the records can be read after their boxes
                // are gone.
                boxes.push_back({box->windowTitle(), box->text(), box->icon()});
                if (pictures) {
                    EXPECT_TRUE(pictures(*box));
                    // Cleared after one use, so only the first box has its picture taken. That
                    // happens before `accept`, while the box is still on screen.
                    pictures = {};
                }
                box->accept();
            }
        });
        m_timer.start();
    }
    struct Box {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };
    std::vector<Box> boxes;
    // Optional: while it is empty, boxes are recorded and answered without a picture.
    std::function<bool(QMessageBox&)> pictures;

private:
    QTimer m_timer;
};

// Covers three rules: which text belongs to which code, that a box opens only after the engine's
// notification has returned, and that a window's waiting messages go with it. An unknown code such
// as 7 has an empty text and therefore gets no box.
TEST_F(WindowsTest, RenderMessagesShowOneBoxEachAfterTheTick) {
    struct Case {
        unsigned code;
        const char* shown;
    };
    const Case cases[] = {{0, "The path /out/a doesn't exist."},
                          {1, "The file extension is not well-formed."},
                          {2, "The file /out/a could not be saved."},
                          {3, "Permission denied: no write access to /out/a."},
                          {7, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(RenderMessageWindow::messageText(c.code, "/out/a"), c.shown) << c.code;
    }

    TestRenderEngine& engine = renderEngine();
    // The one window of the program, owned by the Render menu and listening from the start.
    RenderMessageWindow* owned = app->menuBarManager()->renderMenuController()->renderMessageWindow();
    ASSERT_NE(owned, nullptr);
    RenderMessageWindow& messages = *owned;
    const std::size_t listening = engine.observers().size();
    BoxRecorder recorder;
    recorder.pictures = [this](QMessageBox& box) {
        return picture(box, "render-message");
    };
    engine.reportMessage(2, "/renders/hall.png");
    engine.reportMessage(7, "ignored");
    engine.reportMessage(1, "whatever");
    // Nothing modal runs inside the engine's notification.
    EXPECT_TRUE(recorder.boxes.empty());
    // Three messages were reported but two are waiting: code 7 has no text and was dropped on
    // arrival.
    EXPECT_EQ(messages.pendingCount(), 2U);
    ASSERT_TRUE(processUntil([&] { return recorder.boxes.size() >= 2; }));
    EXPECT_EQ(recorder.boxes[0].title, "Fatal Error");
    EXPECT_EQ(recorder.boxes[0].text, "The file /renders/hall.png could not be saved.");
    EXPECT_EQ(recorder.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(recorder.boxes[1].text, "The file extension is not well-formed.");
    EXPECT_EQ(messages.pendingCount(), 0U);

    // A window gone before its boxes showed takes them with it: one box, from the window that
    // lives.
    {
        // While this second window lives, both windows receive the message. It is destroyed at the
        // closing brace before any event is handled, so its own box cannot open and the total
        // becomes 3, not 4.
        RenderMessageWindow gone(app.get());
        EXPECT_EQ(engine.observers().size(), listening + 1);
        engine.reportMessage(0, "/out");
    }
    EXPECT_EQ(engine.observers().size(), listening);
    ASSERT_TRUE(processUntil([&] { return recorder.boxes.size() >= 3; }));
    // One more pass over the events gives a surplus box the chance to show before the count is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.boxes.size(), 3U);
    EXPECT_EQ(recorder.boxes[2].text, "The path /out doesn't exist.");
}

// A real import whose model names a file it could not read still finishes, and its row says
// which file was left out and why. An import its importer refuses ends on a row titled as failed
// that gives the importer's reason: an OBJ file that holds nothing, one with a malformed number
// (on which line), an image cut short, a media package that is no package (what was wrong).
TEST_F(WindowsTest, AnImportThatLeftAFileOutEndsOnAWarningRowThatNamesIt) {
    TaskManagerWidget tasks(&app->systemController());
    tasks.resize(360, 420);
    // The face uses the material "wood", so the outcome depends on the material library line that
    // the cases put in front of this text.
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nusemtl wood\nf 1/1 2/1 3/1\n";
    const std::vector<std::uint8_t> huge = test::pngHeaderDeclaring(30000, 30000);
    // A PNG of 512 x 512 pixels cut short inside its image data.
    const std::vector<std::uint8_t> stored = test::pngOfStoredPixels(512, 512);
    // Keeps the first 3000 bytes. The header is whole and gives the full size, but the pixel data
    // stops early.
    const std::string cut(stored.begin(), stored.begin() + 3000);
    const struct {
        const char* what;
        std::string obj;
        std::function<void(const fs::path& folder)> make;
        int kind;
        QString message;
        // The file imported, of the folder.
        std::string file = "model.obj";
    } cases[] = {
        {"a missing material file", "mtllib cube.mtl\n" + triangle, [](const fs::path&) {},
         MessageStatus::Warning, "Material file cube.mtl not found"},
        {"the model named as its material file", "mtllib model.obj\n" + triangle, [](const fs::path&) {},
         MessageStatus::Warning, "Material file model.obj is the model file itself"},
        {"the second of two material files missing", "mtllib cube.mtl gone.mtl\n" + triangle,
         [](const fs::path& folder) { writeText(folder / "cube.mtl", "newmtl wood\nKd 1 0 0\n"); },
         MessageStatus::Warning, "Material file gone.mtl not found"},
        {"a material no material file defines", "mtllib cube.mtl\n" + triangle,
         [](const fs::path& folder) { writeText(folder / "cube.mtl", "newmtl stone\nKd 1 0 0\n"); },
         MessageStatus::Warning, "Material wood not found"},
        {"a texture that names a folder", "mtllib cube.mtl\n" + triangle,
         [](const fs::path& folder) {
             writeText(folder / "cube.mtl", "newmtl wood\nmap_Kd maps\n");
             // The material names something that exists but is a folder, which has to be told
             // apart from a missing file.
             fs::create_directories(folder / "maps");
         },
         MessageStatus::Warning, "Texture maps is a folder or a device, not an image file"},
        {"a texture beyond the size limit", "mtllib cube.mtl\n" + triangle,
         [&huge](const fs::path& folder) {
             writeText(folder / "cube.mtl", "newmtl wood\nmap_Kd huge.png\n");
             writeText(folder / "huge.png", std::string(huge.begin(), huge.end()));
         },
         MessageStatus::Warning, "Texture huge.png is left out: its size exceeds the limit"},
        {"a texture cut short", "mtllib cube.mtl\n" + triangle,
         [&cut](const fs::path& folder) {
             writeText(folder / "cube.mtl", "newmtl wood\nmap_Kd cut.png\n");
             writeText(folder / "cut.png", cut);
         },
         MessageStatus::Warning, "Texture cut.png is cut short: its data ends before its last pixel"},
        {"a file of zeros", std::string(512, '\0'), [](const fs::path&) {}, MessageStatus::Error,
         "The file holds no geometry or is not an OBJ file"},
        {"an image cut short, imported itself", "",
         [&cut](const fs::path& folder) { writeText(folder / "cut.png", cut); }, MessageStatus::Error,
         "The image's data ends before its last pixel: the file is cut short", "cut.png"},
        {"a malformed number", "v 0 0 0\nv 1 0 0\nv 0 x 0\nf 1 2 3\n", [](const fs::path&) {},
         MessageStatus::Error, "Malformed number on line 3 of the OBJ file : model.obj"},
        {"a media package of random bytes", "",
         [](const fs::path& folder) {
             // Seeded with a constant, so the 65536 bytes are the same on each run and so is the
             // reason the importer gives.
             std::minstd_rand bytes(7);
             std::string noise(64 * 1024, '\0');
             for (char& byte : noise) {
                 byte = static_cast<char>(bytes() & 0xFFU);
             }
             writeText(folder / "damaged.medx", noise);
         },
         MessageStatus::Error,
         "Damaged media package damaged.medx : Listing chunks failed in 'damaged.medx': file is not a "
         "database",
         "damaged.medx"},
    };
    int number = 0;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        // A folder of its own for each case, so that a cube.mtl or a texture left by an earlier
        // case cannot satisfy a later one.
        const fs::path folder = files.path() / ("import" + std::to_string(++number));
        writeText(folder / "model.obj", each.obj);
        each.make(folder);
        // Taken before the import starts. Without the check for more rows than this, the wait
        // below would end at once, since no row is running until the new import has begun.
        const int rows = tasks.list()->count();
        const fs::path imported = folder / each.file;
        app->document().assetLibrary().import(imported,
                                              dawn::importerOptionsFor(dawn::fileTypeOfPath(imported)));
        ASSERT_TRUE(tickUntil([&] {
            return tasks.list()->count() > rows && tasks.statusCount(ListItemWidget::kRunning) == 0;
        }));
        ASSERT_TRUE(settle());
        ListItemWidget* row = tasks.list()->itemAt(0);
        ASSERT_NE(row, nullptr);
        // While an import runs, its row holds a progress item. The feedback widget takes its place
        // at the end, so a failed cast means the import has not ended.
        auto* feedback = qobject_cast<FeedbackStatusWidget*>(row->content());
        ASSERT_NE(feedback, nullptr) << "the row still runs";
        EXPECT_EQ(feedback->titleLabel()->text().toStdString(),
                  each.kind == MessageStatus::Error ? "Import failed" : "Import finished");
        // Reads the full name, since the text on show may be shortened to the width of the row.
        EXPECT_EQ(feedback->subjectLabel()->fullText(), QString::fromStdString(each.file));
        EXPECT_EQ(feedback->messageLabel()->text().toStdString(), each.message.toStdString());
        EXPECT_EQ(feedback->badge()->badge(), each.kind == MessageStatus::Warning ? noon::StatusBadge::Warning
                                                                                  : noon::StatusBadge::Error);
        EXPECT_EQ(row->status(), each.kind);
    }
    // The imports that left a file out came in; the refused ones did not.
    EXPECT_EQ(app->document().assetLibrary().importerCount(), 7u);
    EXPECT_TRUE(picture(tasks, "task-list-left-out"));
}

// A finished task's reason of three lines, one of them longer than the page is wide, shows whole
// in its row at the width of the sidebar's page in the program, a narrower and a wider one: the
// row grows to the lines the reason takes, and the row below starts under it.
TEST_F(WindowsTest, AFinishedTasksReasonOfSeveralLinesShowsWholeInItsRow) {
    TaskManagerWidget tasks(&app->systemController());
    ImporterController& importer = app->systemController().importerController();
    const foundation::Uid failed = foundation::Uid::generate();
    const foundation::Uid finished = foundation::Uid::generate();
    // The later start goes on top, so "house.obj" is row 0 and "tree.obj" is below it. Finishing
    // changes a row in place and does not move it.
    emit importer.importStarted(finished, "tree.obj", [] {});
    emit importer.importStarted(failed, "house.obj", [] {});
    emit importer.importFinished(finished, {MessageStatus::Success, "Import finished", "tree.obj", {}});
    emit importer.importFinished(
        failed, {MessageStatus::Error, "Import failed", "house.obj",
                 "Malformed number on line 12 of the OBJ file : house.obj\nTexture brick.png is not an image "
                 "that can be read\nand 12 more"});
    ASSERT_EQ(tasks.list()->count(), 2);
    ListItemWidget* row = tasks.list()->itemAt(0);
    ListItemWidget* below = tasks.list()->itemAt(1);
    auto* feedback = qobject_cast<FeedbackStatusWidget*>(row->content());
    ASSERT_NE(feedback, nullptr);
    QLabel* reason = feedback->messageLabel();
    // A narrow page, the sidebar's page in the program and a wider one.
    for (const int width : {256, 338, 420}) {
        SCOPED_TRACE(width);
        tasks.resize(width, 420);
        tasks.show();
        QApplication::processEvents();
        // For a label that wraps its text this is the height its lines take at its present width.
        // The events are handled first, so that the width is the one the layout has given it.
        const int needed = reason->heightForWidth(reason->width());
        // The two line breaks in the reason make three lines already, and wrapping can only add
        // more. This keeps the next check from passing on a text that turned out short.
        EXPECT_GE(needed, 3 * reason->fontMetrics().lineSpacing()) << "the reason takes three lines or more";
        EXPECT_GE(reason->height(), needed) << "the reason's lines are cut off";
        // The label sits inside nested widgets, so its corner is mapped into the row's coordinates
        // before the two rectangles are compared.
        const QRect inRow(reason->mapTo(row, QPoint(0, 0)), reason->size());
        EXPECT_TRUE(row->rect().contains(inRow)) << "the reason runs out of its row";
        EXPECT_GE(below->y(), row->y() + row->height()) << "the next row covers the reason";
        EXPECT_TRUE(picture(tasks, QString("task-list-long-reason-%1").arg(width)));
    }
}

// Drives the list by emitting the importer's signals directly, with no real import behind them.
// Three tasks are started and end in different ways: "tree.obj" succeeds, "roof.skp" fails and
// "hall.obj" is cancelled. The header's count, its wording and its button are checked after each
// change.
TEST_F(WindowsTest, TaskManagerHeaderCountsRunningAndFinishedRows) {
    TaskManagerWidget tasks(&app->systemController());
    ImporterController& importer = app->systemController().importerController();
    QSignalSpy cleared(&tasks, &ActivityMonitorWidget::listCleared);
    EXPECT_EQ(tasks.taskCountLabel()->text(), "No task");
    EXPECT_FALSE(tasks.deleteAllButton()->isEnabled());
    EXPECT_EQ(tasks.pages()->currentIndex(), 0);
    tasks.resize(360, 420);
    EXPECT_TRUE(picture(tasks, "task-list-empty"));

    const foundation::Uid a = foundation::Uid::generate();
    const foundation::Uid b = foundation::Uid::generate();
    const foundation::Uid c = foundation::Uid::generate();
    const foundation::Uid stranger = foundation::Uid::generate();
    int cancelsOfA = 0;
    emit importer.importStarted(a, "hall.obj", [&] { ++cancelsOfA; });
    EXPECT_EQ(tasks.taskCountLabel()->text(), "1 task(s)");
    EXPECT_EQ(tasks.runningLabel()->text(), "Running");
    EXPECT_TRUE(tasks.deleteAllButton()->isEnabled());
    emit importer.importStarted(b, "roof.skp", [] {});
    emit importer.importStarted(c, "tree.obj", [] {});
    emit importer.importProgressed(a, 0.456);
    emit importer.taskProgressed(a, 0.4, 2, "Reading meshes");
    // This uid was never started, so its progress and its result must be ignored. The count of 3
    // further down shows that no row was made for it.
    emit importer.importProgressed(stranger, 0.9);
    emit importer.importFinished(stranger, {MessageStatus::Error, "Import failed", "other", "lost"});
    // "hall.obj" was started first, and the two later starts pushed it down to index 2.
    auto* rowA = tasks.list()->itemAt(2);
    ASSERT_NE(rowA, nullptr);
    auto* itemA = qobject_cast<ProgressItemWidget*>(rowA->content());
    ASSERT_NE(itemA, nullptr);
    EXPECT_EQ(itemA->titleLabel()->fullText(), "Importing hall.obj");
    EXPECT_EQ(itemA->percentLabel()->text(), "45%");
    EXPECT_EQ(itemA->stepLabel()->text(), "Step 2 (40%)");
    EXPECT_EQ(itemA->descriptionLabel()->text(), "Reading meshes");
    EXPECT_EQ(tasks.list()->count(), 3);

    emit importer.importFinished(c, {MessageStatus::Success, "Import finished", "tree.obj", {}});
    EXPECT_EQ(tasks.taskCountLabel()->text(), "3 task(s)");
    // The wording depends on both counts: one running task of one reads "Running", two of three
    // read "2 running", and none running reads "Finished".
    EXPECT_EQ(tasks.runningLabel()->text(), "2 running");
    EXPECT_EQ(tasks.statusCount(ListItemWidget::kRunning), 2);
    EXPECT_EQ(tasks.statusCount(MessageStatus::Success), 1);
    emit importer.importFinished(b,
                                 {MessageStatus::Error, "Import failed", "roof.skp", "Unsupported format"});
    EXPECT_TRUE(picture(tasks, "task-list-error"));

    // Cancelling shows on the row; the row stays until the cancellation is reported.
    emit importer.importCancelling(a);
    // A percentage means little while a task is being cancelled, so the label goes and the bar
    // turns to its busy display, with a maximum of 0.
    EXPECT_FALSE(itemA->percentLabel()->isVisible());
    EXPECT_EQ(itemA->stepLabel()->text(), "Cancelling task...");
    EXPECT_EQ(itemA->bar()->maximum(), 0);
    emit importer.importCancelled(a);
    runDeletions();
    EXPECT_EQ(tasks.list()->count(), 2);
    EXPECT_EQ(tasks.taskCountLabel()->text(), "2 task(s)");
    EXPECT_EQ(tasks.runningLabel()->text(), "Finished");
    EXPECT_EQ(tasks.statusCount(MessageStatus::Error), 1);
    EXPECT_EQ(tasks.statusCount(ListItemWidget::kRunning), 0);

    // The header's button deletes every finished row.
    QTest::mouseClick(tasks.deleteAllButton(), Qt::LeftButton);
    runDeletions();
    EXPECT_EQ(tasks.list()->count(), 0);
    EXPECT_EQ(tasks.taskCountLabel()->text(), "No task");
    // Asks whether the label would be visible if the task manager were shown, so the answer does
    // not depend on the window's own state.
    EXPECT_FALSE(tasks.runningLabel()->isVisibleTo(&tasks));
    EXPECT_FALSE(tasks.deleteAllButton()->isEnabled());
    EXPECT_EQ(tasks.pages()->currentIndex(), 0);
    EXPECT_EQ(cleared.count(), 1);
    // The cancel function is for requests made through the row. A cancellation that the importer
    // reports itself must not call it.
    EXPECT_EQ(cancelsOfA, 0);
}

// The button starts disabled, since the list has no rows. It records that the pointer is over it
// even then, but keeps its resting colour. Enabling it under the pointer lights it up at once,
// without a new enter event.
TEST_F(WindowsTest, DeleteAllButtonLightsUpOnlyWhenEnabled) {
    ActivityMonitorWidget monitor;
    DeleteButton* button = monitor.deleteAllButton();
    const noon::Theme& theme = *noon::themeOf(button);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(button, &enter);
    EXPECT_EQ(button->hoverState(), DeleteButton::Over);
    EXPECT_EQ(button->backgroundColour(), theme.backgroundColorMain2);
    button->setEnabled(true);
    EXPECT_EQ(button->backgroundColour(), theme.adaptativeColor2);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    EXPECT_EQ(button->backgroundColour(), theme.backgroundColorMain2);
}

// One face over three points and no material named, so nothing can be left out and the import ends
// as a success and not as a warning.
const char* const kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

TEST_F(WindowsTest, RealImportsEndAsResultRowsOrLeaveAndClearingCancelsTheRest) {
    TaskManagerWidget tasks(&app->systemController());
    tasks.resize(360, 420);
    dawn::AssetLibrary& library = app->document().assetLibrary();
    ImporterController& importer = app->systemController().importerController();
    // The signal is overloaded, so the spy has to name the signature it listens to.
    QSignalSpy started(&importer, qOverload<foundation::Uid, QString, std::function<void()>>(
                                      &ImporterController::importStarted));
    QSignalSpy finished(&importer, &ImporterController::importFinished);
    QSignalSpy cancelled(&importer, qOverload<foundation::Uid>(&ImporterController::importCancelled));

    const fs::path good = files.path() / "triangle.obj";
    const fs::path broken = files.path() / "broken.obj";
    writeText(good, kTriangle);
    writeText(broken, "v not a number\nf 1 2 3\n");
    library.import(good, dawn::importerOptionsFor(dawn::ImporterType::WavefrontObj));
    // Waits for the first import to end before the second starts, which fixes the order of the
    // rows: "broken.obj" is on top.
    ASSERT_TRUE(tickUntil([&] { return finished.count() >= 1; }));
    library.import(broken, dawn::importerOptionsFor(dawn::ImporterType::WavefrontObj));
    ASSERT_TRUE(
        tickUntil([&] { return started.count() == 2 && tasks.statusCount(ListItemWidget::kRunning) == 0; }));
    ASSERT_TRUE(settle());
    runDeletions();

    // The failed import is an error row, never a row left running.
    EXPECT_EQ(tasks.list()->count(), 2);
    EXPECT_EQ(tasks.statusCount(ListItemWidget::kRunning), 0);
    EXPECT_EQ(tasks.statusCount(MessageStatus::Success), 1);
    EXPECT_EQ(tasks.statusCount(MessageStatus::Error), 1);
    auto* errorRow = tasks.list()->itemAt(0);
    ASSERT_NE(errorRow, nullptr);
    EXPECT_EQ(errorRow->status(), MessageStatus::Error);
    auto* feedback = qobject_cast<FeedbackStatusWidget*>(errorRow->content());
    ASSERT_NE(feedback, nullptr);
    EXPECT_EQ(feedback->subjectLabel()->fullText(), "broken.obj");
    EXPECT_FALSE(feedback->messageLabel()->text().isEmpty());

    // A third import, running when the document is cleared: the finished rows go at once and
    // the running import is asked to cancel, its row leaving once it has.
    const fs::path another = files.path() / "another.obj";
    writeText(another, kTriangle);
    library.import(another, dawn::importerOptionsFor(dawn::ImporterType::WavefrontObj));
    // Stops at the first tick that reports the start, so that the import is still running when the
    // document is cleared.
    ASSERT_TRUE(tickUntil([&] { return started.count() == 3; }));
    ASSERT_EQ(tasks.statusCount(ListItemWidget::kRunning), 1);
    EXPECT_TRUE(picture(tasks, "task-list-busy"));
    emit app->systemController().documentClearing();
    runDeletions();
    // Of three rows the two finished ones are gone. The running one stays, marked, until its
    // cancellation is reported some ticks later.
    EXPECT_EQ(tasks.list()->count(), 1);
    ListItemWidget* running = tasks.list()->itemAt(0);
    ASSERT_NE(running, nullptr);
    EXPECT_TRUE(running->isDeleting());
    ASSERT_TRUE(tickUntil([&] { return cancelled.count() == 1; }));
    ASSERT_TRUE(settle());
    runDeletions();
    EXPECT_EQ(tasks.list()->count(), 0);
    EXPECT_EQ(tasks.taskCountLabel()->text(), "No task");
}

TEST_F(WindowsTest, PreferencesWriteEachChoiceOnceAndFollowTheStoredValues) {
    // Set before the preferences are opened, so that the languages are known when the window fills
    // its language box.
    app->translationManager().setSourceDirectory(SOLVANE_TRANSLATIONS_DIR);
    Settings& settings = app->settings();
    InterfaceSettings& interface = settings.interfaceSettings();
    PreferencesOpener preferences(app.get());
    QSignalSpy opened(&settings, &Settings::settingsWindowOpenedChanged);
    preferences.open();
    SettingsWindowView* window = preferences.window();
    ASSERT_NE(window, nullptr);
    const int afterFirst = opened.count();
    EXPECT_GE(afterFirst, 2); // the window's own show, and the announcement
    preferences.open();
    EXPECT_EQ(preferences.window(), window);
    // Opening again reuses the same window and adds exactly one announcement.
    EXPECT_EQ(opened.count(), afterFirst + 1);
    EXPECT_EQ(window->height(), 500);
    EXPECT_GE(window->width(), 500);
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    // Activation changes are announced, and the window still sees the events.
    QSignalSpy activation(&settings, &Settings::settingsWindowActivationChanged);
    for (const QEvent::Type type : {QEvent::WindowActivate, QEvent::WindowDeactivate}) {
        QEvent event(type);
        // False lets the event go on to the window. The filter only listens: one activation and
        // one deactivation give two announcements.
        EXPECT_FALSE(settings.eventFilter(window, &event));
    }
    EXPECT_EQ(activation.count(), 2);
    const int announced = opened.count();
    QEvent unrelated(QEvent::FontChange);
    QCoreApplication::sendEvent(window, &unrelated);
    EXPECT_EQ(opened.count(), announced);
    EXPECT_EQ(activation.count(), 2);

    QComboBox* theme = window->themeBox();
    ASSERT_EQ(theme->count(), 2);
    EXPECT_EQ(theme->itemText(0), "Light Theme");
    EXPECT_EQ(theme->itemText(1), "Dark Theme");
    // The item's data is the value that is stored, while its text is what the user reads, so the
    // two may differ.
    EXPECT_EQ(theme->currentData().toString(), "Light");
    EXPECT_EQ(window->focalUnitBox()->currentData().value<FocalUnit>(), FocalUnit::Degrees);
    QComboBox* language = window->languageBox();
    ASSERT_GE(language->count(), 1);
    EXPECT_EQ(language->currentData().toString(), "en_US");
    EXPECT_EQ(language->currentText(), TranslationManager::nativeLanguageName("en_US"));
    EXPECT_TRUE(picture(*window, "preferences"));

    QSignalSpy themes(&interface, &InterfaceSettings::themeChanged);
    theme->setCurrentIndex(1);
    EXPECT_EQ(interface.theme(), "Dark");
    EXPECT_EQ(themes.count(), 1);
    // Choosing the entry that is already current is no change, so nothing is written a second
    // time.
    theme->setCurrentIndex(1);
    EXPECT_EQ(themes.count(), 1);
    // Stored elsewhere: the box follows without writing back.
    interface.setTheme("Light");
    // One change for the choice of Dark and one for this call. The box moved back to Light without
    // causing a third.
    EXPECT_EQ(themes.count(), 2);
    EXPECT_EQ(theme->currentData().toString(), "Light");

    QSignalSpy units(&interface, &InterfaceSettings::focalUnitChanged);
    window->focalUnitBox()->setCurrentIndex(1);
    EXPECT_EQ(interface.focalUnit(), FocalUnit::Millimeters);
    EXPECT_EQ(units.count(), 1);

    // One section: the next-section key changes nothing; Escape closes.
    QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier);
    // With a single section the step to the next one comes back to index 0.
    EXPECT_EQ(window->sections()->currentIndex(), 0);
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

} // namespace
} // namespace quorin::dusk
