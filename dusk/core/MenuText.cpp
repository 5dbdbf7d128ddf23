/*
 * Turns menu text ids into labels, and names from data into text a menu can show. The labels come
 * from a constant table whose rows pair an id with a translation key and an English text;
 * menuText() hands that table to the numbered lookup under the context "MenuBar". The second
 * function does not touch the table and works on the given name alone. The two treat "&" in
 * opposite ways: in a table label such as "&File" it marks the shortcut letter, while in a name it
 * is an ordinary character.
 */
#include "dusk/core/MenuText.h"

#include "dusk/core/Translate.h"

#include <array>

namespace quorin::dusk {

namespace {

// Ids are fixed: callers everywhere ask by number. Id 7 has no row. The ellipses are the single
// character U+2026.
constexpr std::array menuTexts = {
    NumberedText{0, "TXT_&File", "&File"},
    NumberedText{1, "TXT_New", "New"},
    NumberedText{2, "TXT_Open", "Open\u2026"},
    NumberedText{3, "TXT_Save", "Save"},
    NumberedText{4, "TXT_SaveAs", "Save as\u2026"},
    NumberedText{5, "TXT_Import", "Import\u2026"},
    NumberedText{6, "TXT_Preferences", "Preferences\u2026"},
    NumberedText{8, "TXT_Quit", "Quit"},
    NumberedText{9, "TXT_RecentFiles", "Recent files"},
    NumberedText{10, "TXT_ClearRecentFiles", "Clear recent files"},
    NumberedText{11, "TXT_ImportDialogTitle", "Import file"},
    NumberedText{12, "TXT_NewerProjectVersion",
                 "This project has been saved by a newer version of the application"},
    NumberedText{13, "TXT_&Edit", "&Edit"},
    NumberedText{14, "TXT_Copy", "Copy"},
    NumberedText{15, "TXT_Paste", "Paste"},
    NumberedText{16, "TXT_Undo", "Undo"},
    NumberedText{17, "TXT_Redo", "Redo"},
    NumberedText{18, "TXT_SelectAll", "Select all"},
    NumberedText{19, "TXT_&ActionMode", "&Actions"},
    NumberedText{20, "TXT_ActionRotate", "Rotate"},
    NumberedText{21, "TXT_ActionRotateToolTip", "Rotate the camera around a point"},
    NumberedText{22, "TXT_ActionPan", "Pan"},
    NumberedText{23, "TXT_ActionPanToolTip", "Pan move for camera"},
    NumberedText{24, "TXT_ActionZoom", "Zoom"},
    NumberedText{25, "TXT_ActionZoomToolTip", "Zoom move for camera"},
    NumberedText{26, "TXT_ActionSelect", "Select"},
    NumberedText{27, "TXT_ActionSelectToolTip", "Select an object into the viewport"},
    NumberedText{28, "TXT_ActionPipette", "Pipette"},
    NumberedText{29, "TXT_ActionPipetteToolTip", "Select a material into the viewport"},
    NumberedText{30, "TXT_ActionOrbit", "Orbit"},
    NumberedText{31, "TXT_ActionOrbitToolTip", "Rotate the camera position"},
    NumberedText{32, "TXT_&View", "&View"},
    NumberedText{33, "TXT_Theme", "Theme"},
    NumberedText{34, "TXT_ToggleTheme", "Toggle theme"},
    NumberedText{35, "TXT_&Tools", "&Tools"},
    NumberedText{36, "TXT_Create", "Create"},
    NumberedText{37, "TXT_CreateVisibilityConfig", "Create visibility config"},
    NumberedText{38, "TXT_CreateGroup", "Create group"},
    NumberedText{39, "TXT_CreateEnvironment", "Create environment"},
    NumberedText{40, "TXT_CreateMaterial", "Create material"},
    NumberedText{41, "TXT_CreateLight", "Create light"},
    NumberedText{42, "TXT_CreateCamera", "Create camera"},
    NumberedText{43, "TXT_PurgeUnused", "Purge unused"},
    NumberedText{44, "TXT_RunLuaScript", "Run Lua script\u2026"},
    NumberedText{45, "TXT_&Help", "&Help"},
    NumberedText{46, "TXT_Help", "Help"},
    NumberedText{47, "TXT_CheckForUpdates", "Check for updates\u2026"},
    NumberedText{48, "TXT_About", "About\u2026"},
    NumberedText{49, "TXT_License", "License"},
    NumberedText{50, "TXT_CommandPalette", "Command palette\u2026"},
    NumberedText{51, "TXT_Links", "Links"},
    NumberedText{52, "TXT_TessaryWebsite", "Tessary website"},
    NumberedText{53, "TXT_&Window", "&Window"},
    NumberedText{54, "TXT_ShowWelcomeWindow", "Show welcome window"},
    NumberedText{55, "TXT_ShowMainWindow", "Show main window"},
    NumberedText{56, "TXT_&Render", "&Render"},
    NumberedText{57, "TXT_Render", "Render"},
    NumberedText{58, "TXT_ShowRenderWindowToolTip", "Show render window"},
    NumberedText{59, "TXT_RenderAddToolTip", "Add render"},
    NumberedText{60, "TXT_RenderDuplicateToolTip", "Duplicate render"},
    NumberedText{61, "TXT_RenderRemoveToolTip", "Remove render"},
    NumberedText{62, "TXT_RenderAll", "Render All"},
    NumberedText{63, "TXT_RenderToolTip", "Launch a quality render process"},
    NumberedText{64, "TXT_RenderAllToolTip", "Launch a quality render process on all render"},
    NumberedText{65, "TXT_CancelAll", "Cancel"},
    NumberedText{66, "TXT_CancelAllToolTip", "Cancel render"},
    NumberedText{67, "TXT_Baking", "Baking"},
    NumberedText{68, "TXT_BakingToolTip", "Precompute GI"},
    NumberedText{69, "TXT_NextCamera", "Next camera"},
    NumberedText{70, "TXT_PreviousCamera", "Previous camera"},
    NumberedText{71, "TXT_NextEnvironment", "Next environment"},
    NumberedText{72, "TXT_PreviousEnvironment", "Previous environment"},
};

} // namespace

// The id is a key and not a position in the table. Because 7 has no row, the two part from there
// on: "Quit" has id 8 but is the element at index 7, and id 72 is at index 71. A new text
// therefore needs an id of its own, and existing rows must keep theirs wherever they stand.
QString menuText(int id) {
    // The lookup gives an optional, and value_or turns a missing result into an empty string, so
    // callers get no separate sign that an id is unknown.
    return translateNumbered("MenuBar", menuTexts, id).value_or(QString());
}

// To be applied once, and to names only. A second pass would double the marks again, turning "R&D"
// into "R&&D" and then "R&&&&D", which a menu shows as "R&&D". A label from menuText() must not go
// through it either: "&File" would become "&&File", lose its shortcut letter and show the "&"
// itself.
QString menuEntryText(const QString& name) {
    // replace() edits the string in place, so it works on a copy and leaves the caller's name
    // alone. It does not look again at the text it has put in, so each "&" becomes exactly two.
    return QString(name).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace quorin::dusk
