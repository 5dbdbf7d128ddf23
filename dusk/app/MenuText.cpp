/*
 * Maps fixed numbers to the texts of the menus, their tooltips and a few related messages. A
 * caller passes a number to the lookup function, which searches a constant table for the row and
 * hands its key and English text to translate(). The translation for the current language wins,
 * and the English text of the row is used when there is none. The table is built at compile time
 * and never changes, so lookups share no mutable state.
 */
#include "dusk/app/MenuText.h"

#include "dusk/app/Translate.h"

#include <array>

namespace quorin::dusk {

namespace {

// One text of the table. The key is what the translation files are searched for, so changing it
// loses the existing translations, while the English text is what users see when no translation is
// found.
struct MenuTextRow {
    // Matched by value, not used as an array index: since 7 is left out, the row with id 8 sits at
    // index 7. A new row therefore needs an id that no other row has, because the search stops at
    // the first match.
    int id;
    const char* key;
    // Read as UTF-8 by translate(), which the ellipsis character needs. An "&" marks the mnemonic
    // letter of a menu title.
    const char* english;
};

// Ids are fixed: callers everywhere ask by number. Id 7 has no row. The ellipses are the single
// character U+2026.
constexpr std::array menuTexts = {
    MenuTextRow{0, "TXT_&File", "&File"},
    MenuTextRow{1, "TXT_New", "New"},
    MenuTextRow{2, "TXT_Open", "Open\u2026"},
    MenuTextRow{3, "TXT_Save", "Save"},
    MenuTextRow{4, "TXT_SaveAs", "Save as\u2026"},
    MenuTextRow{5, "TXT_Import", "Import\u2026"},
    MenuTextRow{6, "TXT_Preferences", "Preferences\u2026"},
    MenuTextRow{8, "TXT_Quit", "Quit"},
    MenuTextRow{9, "TXT_RecentFiles", "Recent files"},
    MenuTextRow{10, "TXT_ClearRecentFiles", "Clear recent files"},
    MenuTextRow{11, "TXT_ImportDialogTitle", "Import file"},
    MenuTextRow{12, "TXT_NewerProjectVersion",
                "This project has been saved by a newer version of the application"},
    MenuTextRow{13, "TXT_&Edit", "&Edit"},
    MenuTextRow{14, "TXT_Copy", "Copy"},
    MenuTextRow{15, "TXT_Paste", "Paste"},
    MenuTextRow{16, "TXT_Undo", "Undo"},
    MenuTextRow{17, "TXT_Redo", "Redo"},
    MenuTextRow{18, "TXT_SelectAll", "Select all"},
    MenuTextRow{19, "TXT_&ActionMode", "&Actions"},
    MenuTextRow{20, "TXT_ActionRotate", "Rotate"},
    MenuTextRow{21, "TXT_ActionRotateToolTip", "Rotate the camera around a point"},
    MenuTextRow{22, "TXT_ActionPan", "Pan"},
    MenuTextRow{23, "TXT_ActionPanToolTip", "Pan move for camera"},
    MenuTextRow{24, "TXT_ActionZoom", "Zoom"},
    MenuTextRow{25, "TXT_ActionZoomToolTip", "Zoom move for camera"},
    MenuTextRow{26, "TXT_ActionSelect", "Select"},
    MenuTextRow{27, "TXT_ActionSelectToolTip", "Select an object into the viewport"},
    MenuTextRow{28, "TXT_ActionPipette", "Pipette"},
    MenuTextRow{29, "TXT_ActionPipetteToolTip", "Select a material into the viewport"},
    MenuTextRow{30, "TXT_ActionOrbit", "Orbit"},
    MenuTextRow{31, "TXT_ActionOrbitToolTip", "Rotate the camera position"},
    MenuTextRow{32, "TXT_&View", "&View"},
    MenuTextRow{33, "TXT_Theme", "Theme"},
    MenuTextRow{34, "TXT_ToggleTheme", "Toggle theme"},
    MenuTextRow{35, "TXT_&Tools", "&Tools"},
    MenuTextRow{36, "TXT_Create", "Create"},
    MenuTextRow{37, "TXT_CreateVisibilityConfig", "Create visibility config"},
    MenuTextRow{38, "TXT_CreateGroup", "Create group"},
    MenuTextRow{39, "TXT_CreateEnvironment", "Create environment"},
    MenuTextRow{40, "TXT_CreateMaterial", "Create material"},
    MenuTextRow{41, "TXT_CreateLight", "Create light"},
    MenuTextRow{42, "TXT_CreateCamera", "Create camera"},
    MenuTextRow{43, "TXT_PurgeUnused", "Purge unused"},
    MenuTextRow{44, "TXT_RunLuaScript", "Run Lua script\u2026"},
    MenuTextRow{45, "TXT_&Help", "&Help"},
    MenuTextRow{46, "TXT_Help", "Help"},
    MenuTextRow{47, "TXT_CheckForUpdates", "Check for updates\u2026"},
    MenuTextRow{48, "TXT_About", "About\u2026"},
    MenuTextRow{49, "TXT_License", "License"},
    MenuTextRow{50, "TXT_CommandPalette", "Command palette\u2026"},
    MenuTextRow{51, "TXT_Links", "Links"},
    MenuTextRow{52, "TXT_TessaryWebsite", "Tessary website"},
    MenuTextRow{53, "TXT_&Window", "&Window"},
    MenuTextRow{54, "TXT_ShowWelcomeWindow", "Show welcome window"},
    MenuTextRow{55, "TXT_ShowMainWindow", "Show main window"},
    MenuTextRow{56, "TXT_&Render", "&Render (to render)"},
    MenuTextRow{57, "TXT_Render", "Render (a render)"},
    MenuTextRow{58, "TXT_ShowRenderWindowToolTip", "Show render window"},
    MenuTextRow{59, "TXT_RenderAddToolTip", "Add render"},
    MenuTextRow{60, "TXT_RenderDuplicateToolTip", "Duplicate render"},
    MenuTextRow{61, "TXT_RenderRemoveToolTip", "Remove render"},
    MenuTextRow{62, "TXT_RenderAll", "Render All (to render all)"},
    MenuTextRow{63, "TXT_RenderToolTip", "Launch a quality render process"},
    MenuTextRow{64, "TXT_RenderAllToolTip", "Launch a quality render process on all render"},
    MenuTextRow{65, "TXT_CancelAll", "Cancel"},
    MenuTextRow{66, "TXT_CancelAllToolTip", "Cancel render"},
    MenuTextRow{67, "TXT_Baking", "Baking"},
    MenuTextRow{68, "TXT_BakingToolTip", "Precompute GI"},
    MenuTextRow{69, "TXT_NextCamera", "Next camera"},
    MenuTextRow{70, "TXT_PreviousCamera", "Previous camera"},
    MenuTextRow{71, "TXT_NextEnvironment", "Next environment"},
    MenuTextRow{72, "TXT_PreviousEnvironment", "Previous environment"},
};

} // namespace

// Goes through the rows in order and translates on each call, so a text asked for after a language
// change comes out in the new language; one that a caller has stored does not change. For example,
// menuText(3) finds the key "TXT_Save" and gives "Save" when that key has no translation.
QString menuText(int id) {
    for (const MenuTextRow& row : menuTexts) {
        if (row.id == id) {
            return translate("MenuBar", row.key, row.english);
        }
    }
    // An id without a row, such as 7 or 73, gives a null QString and no error, so a wrong number
    // shows up only as a missing text.
    return {};
}

} // namespace quorin::dusk
