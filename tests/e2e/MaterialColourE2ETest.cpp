// A material's colour typed in the colour dialog of the real program, as a user types it:
// a new material, its Diffuse channel's edit button, then a number beyond a box's range typed in
// the dialog and confirmed with OK or Return. The dialog stays open on the box, which says what
// it kept, and the next OK stores that number whole, never one built from part of the keys. The
// pictures and the program's records go to test-output/ui/material-colour.
#include "e2e/support/E2ESession.h"

#include <QImage>

#include <string>

namespace quorin::test {
namespace {

// The Diffuse channel's swatch and edit button of a new realistic material, from the inspector's
// left edge and the editing page's top.
constexpr std::pair<int, int> kDiffuseSwatch = {51, 360};
constexpr std::pair<int, int> kDiffuseEditButton = {51, 415};
// The colour dialog's swatch from its left edge and middle, and its OK button from its
// bottom-right corner.
constexpr int kDialogSwatchX = 50;
constexpr std::pair<int, int> kDialogOkFromBottomRight = {130, 29};
// A new material's diffuse colour, (0.8, 0.6, 0.45).
const QColor kNewDiffuse(204, 153, 115);

class MaterialColourE2E : public E2ESession {
protected:
    MaterialColourE2E() : E2ESession("material-colour") {}

    // Opens the colour dialog with the Diffuse channel's edit button; empty when it does not map.
    std::optional<Window> openColourDialog(const ScreenRect& inspector, const ScreenRect& viewport) {
        ProgramDriver& x = driver();
        EXPECT_TRUE(
            clickAt({inspector.x + kDiffuseEditButton.first, viewport.y + kDiffuseEditButton.second}));
        const std::optional<Window> dialog = x.waitForWindow("^Select Color$", windowDeadline);
        if (!dialog || !x.waitForPainted(*dialog) || !x.focus(*dialog)) {
            ADD_FAILURE() << "the edit button opens no colour dialog";
            return std::nullopt;
        }
        return dialog;
    }

    // Waits until the dialog's swatch shows the colour: the dialog has handled the entry and was
    // still open to draw it.
    bool dialogShows(Window dialog, const QColor& colour) {
        ProgramDriver& x = driver();
        const std::optional<ScreenRect> place = x.geometry(dialog);
        return place && x.waitForPixel(place->x + kDialogSwatchX, place->centreY(),
                                       [&](const QColor& c) { return closeColours(c, colour); });
    }
};

TEST_F(MaterialColourE2E, ANumberBeyondItsBoxIsKeptWholeAndShownBeforeOkStoresIt) {
    ProgramDriver& x = driver();
    const std::optional<Window> main = startWithANewProject();
    ASSERT_TRUE(main);
    const std::optional<ScreenRect> viewport = waitForEditingPage(*main);
    ASSERT_TRUE(viewport);
    runFromPalette(*main, "create material");
    const std::optional<ScreenRect> place = x.geometry(*main);
    ASSERT_TRUE(place);
    const ScreenRect inspector{place->x + place->width - layout::sidebarPage, viewport->y,
                               layout::sidebarPage, viewport->height};
    const std::pair<int, int> swatch = {inspector.x + kDiffuseSwatch.first,
                                        viewport->y + kDiffuseSwatch.second};
    ASSERT_TRUE(x.waitForPixel(swatch.first, swatch.second, [](const QColor& c) {
        return closeColours(c, kNewDiffuse);
    })) << "the inspector shows no new material's Diffuse swatch";
    picture("new-material");

    // Red: "1e3", then OK. The dialog keeps it at 255, says so and stays open; OK again stores it.
    std::optional<Window> dialog = openColourDialog(inspector, *viewport);
    ASSERT_TRUE(dialog);
    // Hue, Sat, Val, then Red.
    ASSERT_TRUE(x.key("Tab Tab Tab"));
    ASSERT_TRUE(x.type("1e3"));
    std::optional<ScreenRect> box = x.geometry(*dialog);
    ASSERT_TRUE(box);
    const std::pair<int, int> ok = {box->x + box->width - kDialogOkFromBottomRight.first,
                                    box->y + box->height - kDialogOkFromBottomRight.second};
    ASSERT_TRUE(clickAt(ok));
    EXPECT_TRUE(dialogShows(*dialog, QColor(255, 153, 115)))
        << "OK closed the dialog on a number kept at 255";
    EXPECT_FALSE(x.waitUntilHidden(*dialog, std::chrono::milliseconds(0)));
    picture("red-kept-at-255");
    ASSERT_TRUE(clickAt(ok));
    EXPECT_TRUE(x.waitUntilHidden(*dialog, windowDeadline)) << "the second OK leaves the dialog open";
    EXPECT_TRUE(x.waitForPixel(swatch.first, swatch.second, [](const QColor& c) {
        return closeColours(c, QColor(255, 153, 115));
    })) << "the material's red is not the 255 the box kept";

    // Green: "300", then Return, which the box keeps to say what it kept; Return again stores it.
    dialog = openColourDialog(inspector, *viewport);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(x.key("Tab Tab Tab Tab"));
    ASSERT_TRUE(x.type("300"));
    picture("green-typed");
    ASSERT_TRUE(x.key("Return"));
    EXPECT_TRUE(dialogShows(*dialog, QColor(255, 255, 115)))
        << "Return closed the dialog on a number kept at 255";
    EXPECT_FALSE(x.waitUntilHidden(*dialog, std::chrono::milliseconds(0)));
    picture("green-kept-at-255");
    ASSERT_TRUE(x.key("Return"));
    EXPECT_TRUE(x.waitUntilHidden(*dialog, windowDeadline)) << "the second Return leaves the dialog open";
    EXPECT_TRUE(x.waitForPixel(swatch.first, swatch.second, [](const QColor& c) {
        return closeColours(c, QColor(255, 255, 115));
    })) << "the material's green is not the 255 the box kept";
    picture("stored");
    for (const std::string& line : errorLines()) {
        ADD_FAILURE() << line;
    }
}

} // namespace
} // namespace quorin::test
