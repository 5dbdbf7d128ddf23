<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The English texts of the interface: every key ("TXT_...") with its English text, which is also
     the key's disambiguation in the code. lrelease compiles it into translations/en_US.qm. -->
<TS version="2.1" language="en_US">
<context>
    <name>Account</name>
    <message>
        <source>TXT_SignInTitle</source>
        <comment>Sign in</comment>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>TXT_SignInTo-%1</source>
        <comment>Sign in to %1</comment>
        <translation>Sign in to %1</translation>
    </message>
    <message>
        <source>TXT_EmailAddress</source>
        <comment>E-mail address</comment>
        <translation>E-mail address</translation>
    </message>
    <message>
        <source>TXT_Password</source>
        <comment>Password</comment>
        <translation>Password</translation>
    </message>
    <message>
        <source>TXT_Cancel</source>
        <comment>Cancel</comment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>TXT_SignIn</source>
        <comment>Sign in</comment>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>TXT_SignInRefused</source>
        <comment>The e-mail address or the password is not right.</comment>
        <translation>The e-mail address or the password is not right.</translation>
    </message>
    <message>
        <source>TXT_ServerUnreachable</source>
        <comment>The server cannot be reached. Check the connection to the internet.</comment>
        <translation>The server cannot be reached. Check the connection to the internet.</translation>
    </message>
    <message>
        <source>TXT_ServerError-%1</source>
        <comment>The server reported an error: %1.</comment>
        <translation>The server reported an error: %1.</translation>
    </message>
    <message>
        <source>TXT_OnlineNotSetUp</source>
        <comment>Online services are not set up for this installation.</comment>
        <translation>Online services are not set up for this installation.</translation>
    </message>
</context>
<context>
    <name>AssetHelper</name>
    <message>
        <source>TXT_Grayscale</source>
        <comment>Grayscale</comment>
        <translation>Grayscale</translation>
    </message>
</context>
<context>
    <name>Common</name>
    <message>
        <source>TXT_CriticalDialogTitle</source>
        <comment>Fatal Error</comment>
        <translation>Fatal Error</translation>
    </message>
    <message>
        <source>TXT_ExportFailed</source>
        <comment>Export failed</comment>
        <translation>Export failed</translation>
    </message>
    <message>
        <source>TXT_ExportFailedDetails</source>
        <comment>The package could not be written to this file.</comment>
        <translation>The package could not be written to this file.</translation>
    </message>
    <message>
        <source>TXT_FileExtensionNotFound</source>
        <comment>The file extension is not well-formed.</comment>
        <translation>The file extension is not well-formed.</translation>
    </message>
    <message>
        <source>TXT_Locked</source>
        <comment>Locked</comment>
        <translation>Locked</translation>
    </message>
    <message>
        <source>TXT_PathNotExists-%1</source>
        <comment>The path %1 doesn't exist.</comment>
        <translation>The path %1 doesn't exist.</translation>
    </message>
    <message>
        <source>TXT_SaveFileFailed-%1</source>
        <comment>The file %1 could not be saved.</comment>
        <translation>The file %1 could not be saved.</translation>
    </message>
    <message>
        <source>TXT_Unlocked</source>
        <comment>Unlocked</comment>
        <translation>Unlocked</translation>
    </message>
    <message>
        <source>TXT_WarningDialogTitle</source>
        <comment>Warning</comment>
        <translation>Warning</translation>
    </message>
    <message>
        <source>TXT_AddToSearch</source>
        <comment>Add to search</comment>
        <translation>Add to search</translation>
    </message>
    <message>
        <source>TXT_MissingFiles-%1</source>
        <comment>The model refers to files that are not beside it, %1 first. Search a folder for them, or leave every missing file of this import out: the files not found are listed when the import ends.</comment>
        <translation>The model refers to files that are not beside it, %1 first. Search a folder for them, or leave every missing file of this import out: the files not found are listed when the import ends.</translation>
    </message>
    <message>
        <source>TXT_SearchFolder</source>
        <comment>Search a Folder...</comment>
        <translation>Search a Folder...</translation>
    </message>
    <message>
        <source>TXT_LeaveOutMissing</source>
        <comment>Leave Out Missing Files</comment>
        <translation>Leave Out Missing Files</translation>
    </message>
    <message>
        <source>TXT_NotFound-%1</source>
        <comment>'%1' not found</comment>
        <translation>'%1' not found</translation>
    </message>
    <message>
        <source>TXT_Open</source>
        <comment>Open</comment>
        <translation>Open</translation>
    </message>
    <message>
        <source>TXT_SaveAs</source>
        <comment>Save As...</comment>
        <translation>Save As...</translation>
    </message>
    <message>
        <source>TXT_ProjectFilter</source>
        <comment>Project</comment>
        <translation>Project</translation>
    </message>
    <message>
        <source>TXT_Pin</source>
        <comment>Pin</comment>
        <translation>Pin</translation>
    </message>
    <message>
        <source>TXT_Unpin</source>
        <comment>Unpin</comment>
        <translation>Unpin</translation>
    </message>
</context>
<context>
    <name>ImporterOption</name>
    <message>
        <source>TXT_DialogTitle</source>
        <comment>Options</comment>
        <translation>Options</translation>
    </message>
    <message>
        <source>TXT_Embedded</source>
        <comment>Embedded</comment>
        <translation>Embedded</translation>
    </message>
    <message>
        <source>TXT_Up</source>
        <comment>Up</comment>
        <translation>Up</translation>
    </message>
    <message>
        <source>TXT_Scale</source>
        <comment>Scale</comment>
        <translation>Scale</translation>
    </message>
    <message>
        <source>TXT_Hierarchy</source>
        <comment>Hierarchy</comment>
        <translation>Hierarchy</translation>
    </message>
    <message>
        <source>TXT_Keep</source>
        <comment>Keep</comment>
        <translation>Keep</translation>
    </message>
    <message>
        <source>TXT_CollapseByMaterial</source>
        <comment>Collapse by material</comment>
        <translation>Collapse by material</translation>
    </message>
    <message>
        <source>TXT_CollapseAll</source>
        <comment>Collapse all</comment>
        <translation>Collapse all</translation>
    </message>
    <message>
        <source>TXT_Views</source>
        <comment>Views</comment>
        <translation>Views</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>TXT_DocumentLoadFailedMessage</source>
        <comment>An error occurred while loading the file.</comment>
        <translation>An error occurred while loading the file.</translation>
    </message>
    <message>
        <source>TXT_DocumentPartsLeftOutMessage</source>
        <comment>The project was opened, but some of its parts could not be read.</comment>
        <translation>The project was opened, but some of its parts could not be read.</translation>
    </message>
    <message>
        <source>TXT_HasBackupMessage</source>
        <comment>A backup file has been found.</comment>
        <translation>A backup file has been found.</translation>
    </message>
    <message>
        <source>TXT_HasBackupQuestion</source>
        <comment>Do you want to load it?</comment>
        <translation>Do you want to load it?</translation>
    </message>
    <message>
        <source>TXT_TaskCancellingMessage</source>
        <comment>Tasks are currently cancelling.</comment>
        <translation>Tasks are currently cancelling.</translation>
    </message>
    <message>
        <source>TXT_TaskCancellingWarning</source>
        <comment>Please wait a few seconds to continue.</comment>
        <translation>Please wait a few seconds to continue.</translation>
    </message>
    <message>
        <source>TXT_TaskRunningMessage</source>
        <comment>Tasks are still processing.</comment>
        <translation>Tasks are still processing.</translation>
    </message>
    <message>
        <source>TXT_TaskRunningWarning</source>
        <comment>Please stop all the running tasks before continuing.</comment>
        <translation>Please stop all the running tasks before continuing.</translation>
    </message>
    <message>
        <source>TXT_TaskRunningQuestion</source>
        <comment>Do you want to quit anyway?</comment>
        <translation>Do you want to quit anyway?</translation>
    </message>
    <message>
        <source>TXT_PendingChangesMessage</source>
        <comment>The document has been modified.</comment>
        <translation>The document has been modified.</translation>
    </message>
    <message>
        <source>TXT_PendingChangesQuestion</source>
        <comment>Do you want to save your changes?</comment>
        <translation>Do you want to save your changes?</translation>
    </message>
    <message>
        <source>TXT_FileExistsMessage-%1</source>
        <comment>%1 already exists.</comment>
        <translation>%1 already exists.</translation>
    </message>
    <message>
        <source>TXT_FileExistsQuestion</source>
        <comment>Do you want to replace it?</comment>
        <translation>Do you want to replace it?</translation>
    </message>
    <message>
        <source>TXT_SaveFailedMessage-%1</source>
        <comment>The project %1 could not be saved.</comment>
        <translation>The project %1 could not be saved.</translation>
    </message>
    <message>
        <source>TXT_SaveFailedNameTooLong</source>
        <comment>The file name is too long.</comment>
        <translation>The file name is too long.</translation>
    </message>
    <message>
        <source>TXT_SaveFailedDiskFull</source>
        <comment>The disk is full.</comment>
        <translation>The disk is full.</translation>
    </message>
    <message>
        <source>TXT_SaveFailedPermission</source>
        <comment>You have no permission to write in this folder.</comment>
        <translation>You have no permission to write in this folder.</translation>
    </message>
    <message>
        <source>TXT_SaveFailedNoFolder</source>
        <comment>The folder does not exist.</comment>
        <translation>The folder does not exist.</translation>
    </message>
    <message>
        <source>TXT_SaveFailedOther</source>
        <comment>The file could not be written.</comment>
        <translation>The file could not be written.</translation>
    </message>
</context>
<context>
    <name>MediaStore</name>
    <message>
        <source>TXT_MediaBuyCreditsShort</source>
        <comment>The credits do not cover the price.</comment>
        <translation>The credits do not cover the price.</translation>
    </message>
    <message>
        <source>TXT_Credits-%1</source>
        <comment>%1 credit(s)</comment>
        <translation>%1 credit(s)</translation>
    </message>
    <message>
        <source>TXT_Logout</source>
        <comment>Logout</comment>
        <translation>Logout</translation>
    </message>
    <message>
        <source>TXT_MediaBuyFailed</source>
        <comment>The purchase couldn't be completed</comment>
        <translation>The purchase couldn't be completed</translation>
    </message>
    <message>
        <source>TXT_MediaDownloadFailed</source>
        <comment>Something wrong happened. No media downloaded.</comment>
        <translation>Something wrong happened. No media downloaded.</translation>
    </message>
</context>
<context>
    <name>MenuBar</name>
    <message>
        <source>TXT_RenderWindowTitle</source>
        <comment>Renders</comment>
        <translation>Renders</translation>
    </message>
    <message>
        <source>TXT_MessageFileExistsText</source>
        <comment>Render file already exists, do you want to overwrite ?</comment>
        <translation>Render file already exists, do you want to overwrite ?</translation>
    </message>
    <message>
        <source>TXT_MessageFileExistsTitle</source>
        <comment>File already exists</comment>
        <translation>File already exists</translation>
    </message>
    <message>
        <source>TXT_&amp;File</source>
        <comment>&amp;File</comment>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>TXT_New</source>
        <comment>New</comment>
        <translation>New</translation>
    </message>
    <message>
        <source>TXT_Open</source>
        <comment>Open…</comment>
        <translation>Open…</translation>
    </message>
    <message>
        <source>TXT_Save</source>
        <comment>Save</comment>
        <translation>Save</translation>
    </message>
    <message>
        <source>TXT_SaveAs</source>
        <comment>Save as…</comment>
        <translation>Save as…</translation>
    </message>
    <message>
        <source>TXT_Import</source>
        <comment>Import…</comment>
        <translation>Import…</translation>
    </message>
    <message>
        <source>TXT_Preferences</source>
        <comment>Preferences…</comment>
        <translation>Preferences…</translation>
    </message>
    <message>
        <source>TXT_Quit</source>
        <comment>Quit</comment>
        <translation>Quit</translation>
    </message>
    <message>
        <source>TXT_RecentFiles</source>
        <comment>Recent files</comment>
        <translation>Recent files</translation>
    </message>
    <message>
        <source>TXT_ClearRecentFiles</source>
        <comment>Clear recent files</comment>
        <translation>Clear recent files</translation>
    </message>
    <message>
        <source>TXT_ImportDialogTitle</source>
        <comment>Import file</comment>
        <translation>Import file</translation>
    </message>
    <message>
        <source>TXT_NewerProjectVersion</source>
        <comment>This project has been saved by a newer version of the application</comment>
        <translation>This project has been saved by a newer version of the application</translation>
    </message>
    <message>
        <source>TXT_&amp;Edit</source>
        <comment>&amp;Edit</comment>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>TXT_Copy</source>
        <comment>Copy</comment>
        <translation>Copy</translation>
    </message>
    <message>
        <source>TXT_Paste</source>
        <comment>Paste</comment>
        <translation>Paste</translation>
    </message>
    <message>
        <source>TXT_Undo</source>
        <comment>Undo</comment>
        <translation>Undo</translation>
    </message>
    <message>
        <source>TXT_Redo</source>
        <comment>Redo</comment>
        <translation>Redo</translation>
    </message>
    <message>
        <source>TXT_SelectAll</source>
        <comment>Select all</comment>
        <translation>Select all</translation>
    </message>
    <message>
        <source>TXT_&amp;ActionMode</source>
        <comment>&amp;Actions</comment>
        <translation>&amp;Actions</translation>
    </message>
    <message>
        <source>TXT_ActionRotate</source>
        <comment>Rotate</comment>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>TXT_ActionRotateToolTip</source>
        <comment>Rotate the camera around a point</comment>
        <translation>Rotate the camera around a point</translation>
    </message>
    <message>
        <source>TXT_ActionPan</source>
        <comment>Pan</comment>
        <translation>Pan</translation>
    </message>
    <message>
        <source>TXT_ActionPanToolTip</source>
        <comment>Pan move for camera</comment>
        <translation>Pan move for camera</translation>
    </message>
    <message>
        <source>TXT_ActionZoom</source>
        <comment>Zoom</comment>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>TXT_ActionZoomToolTip</source>
        <comment>Zoom move for camera</comment>
        <translation>Zoom move for camera</translation>
    </message>
    <message>
        <source>TXT_ActionSelect</source>
        <comment>Select</comment>
        <translation>Select</translation>
    </message>
    <message>
        <source>TXT_ActionSelectToolTip</source>
        <comment>Select an object into the viewport</comment>
        <translation>Select an object into the viewport</translation>
    </message>
    <message>
        <source>TXT_ActionPipette</source>
        <comment>Pipette</comment>
        <translation>Pipette</translation>
    </message>
    <message>
        <source>TXT_ActionPipetteToolTip</source>
        <comment>Select a material into the viewport</comment>
        <translation>Select a material into the viewport</translation>
    </message>
    <message>
        <source>TXT_ActionOrbit</source>
        <comment>Orbit</comment>
        <translation>Orbit</translation>
    </message>
    <message>
        <source>TXT_ActionOrbitToolTip</source>
        <comment>Rotate the camera position</comment>
        <translation>Rotate the camera position</translation>
    </message>
    <message>
        <source>TXT_&amp;View</source>
        <comment>&amp;View</comment>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>TXT_Theme</source>
        <comment>Theme</comment>
        <translation>Theme</translation>
    </message>
    <message>
        <source>TXT_ToggleTheme</source>
        <comment>Toggle theme</comment>
        <translation>Toggle theme</translation>
    </message>
    <message>
        <source>TXT_&amp;Tools</source>
        <comment>&amp;Tools</comment>
        <translation>&amp;Tools</translation>
    </message>
    <message>
        <source>TXT_Create</source>
        <comment>Create</comment>
        <translation>Create</translation>
    </message>
    <message>
        <source>TXT_CreateVisibilityConfig</source>
        <comment>Create visibility config</comment>
        <translation>Create visibility config</translation>
    </message>
    <message>
        <source>TXT_CreateGroup</source>
        <comment>Create group</comment>
        <translation>Create group</translation>
    </message>
    <message>
        <source>TXT_CreateEnvironment</source>
        <comment>Create environment</comment>
        <translation>Create environment</translation>
    </message>
    <message>
        <source>TXT_CreateMaterial</source>
        <comment>Create material</comment>
        <translation>Create material</translation>
    </message>
    <message>
        <source>TXT_CreateLight</source>
        <comment>Create light</comment>
        <translation>Create light</translation>
    </message>
    <message>
        <source>TXT_CreateCamera</source>
        <comment>Create camera</comment>
        <translation>Create camera</translation>
    </message>
    <message>
        <source>TXT_PurgeUnused</source>
        <comment>Purge unused</comment>
        <translation>Purge unused</translation>
    </message>
    <message>
        <source>TXT_RunLuaScript</source>
        <comment>Run Lua script…</comment>
        <translation>Run Lua script…</translation>
    </message>
    <message>
        <source>TXT_&amp;Help</source>
        <comment>&amp;Help</comment>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>TXT_Help</source>
        <comment>Help</comment>
        <translation>Help</translation>
    </message>
    <message>
        <source>TXT_CheckForUpdates</source>
        <comment>Check for updates…</comment>
        <translation>Check for updates…</translation>
    </message>
    <message>
        <source>TXT_About</source>
        <comment>About…</comment>
        <translation>About…</translation>
    </message>
    <message>
        <source>TXT_License</source>
        <comment>License</comment>
        <translation>License</translation>
    </message>
    <message>
        <source>TXT_CommandPalette</source>
        <comment>Command palette…</comment>
        <translation>Command palette…</translation>
    </message>
    <message>
        <source>TXT_Links</source>
        <comment>Links</comment>
        <translation>Links</translation>
    </message>
    <message>
        <source>TXT_TessaryWebsite</source>
        <comment>Tessary website</comment>
        <translation>Tessary website</translation>
    </message>
    <message>
        <source>TXT_&amp;Window</source>
        <comment>&amp;Window</comment>
        <translation>&amp;Window</translation>
    </message>
    <message>
        <source>TXT_ShowWelcomeWindow</source>
        <comment>Show welcome window</comment>
        <translation>Show welcome window</translation>
    </message>
    <message>
        <source>TXT_ShowMainWindow</source>
        <comment>Show main window</comment>
        <translation>Show main window</translation>
    </message>
    <message>
        <source>TXT_&amp;Render</source>
        <comment>&amp;Render</comment>
        <extracomment>The verb: the menu of rendering pictures</extracomment>
        <translation>&amp;Render</translation>
    </message>
    <message>
        <source>TXT_Render</source>
        <comment>Render</comment>
        <extracomment>The noun: one render of the project</extracomment>
        <translation>Render</translation>
    </message>
    <message>
        <source>TXT_ShowRenderWindowToolTip</source>
        <comment>Show render window</comment>
        <translation>Show render window</translation>
    </message>
    <message>
        <source>TXT_RenderAddToolTip</source>
        <comment>Add render</comment>
        <translation>Add render</translation>
    </message>
    <message>
        <source>TXT_RenderDuplicateToolTip</source>
        <comment>Duplicate render</comment>
        <translation>Duplicate render</translation>
    </message>
    <message>
        <source>TXT_RenderRemoveToolTip</source>
        <comment>Remove render</comment>
        <translation>Remove render</translation>
    </message>
    <message>
        <source>TXT_RenderAll</source>
        <comment>Render All</comment>
        <extracomment>The verb: render every render of the project</extracomment>
        <translation>Render All</translation>
    </message>
    <message>
        <source>TXT_RenderToolTip</source>
        <comment>Launch a quality render process</comment>
        <translation>Launch a quality render process</translation>
    </message>
    <message>
        <source>TXT_RenderAllToolTip</source>
        <comment>Launch a quality render process on all render</comment>
        <translation>Launch a quality render process on all render</translation>
    </message>
    <message>
        <source>TXT_CancelAll</source>
        <comment>Cancel</comment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>TXT_CancelAllToolTip</source>
        <comment>Cancel render</comment>
        <translation>Cancel render</translation>
    </message>
    <message>
        <source>TXT_Baking</source>
        <comment>Baking</comment>
        <translation>Baking</translation>
    </message>
    <message>
        <source>TXT_BakingToolTip</source>
        <comment>Precompute GI</comment>
        <translation>Precompute GI</translation>
    </message>
    <message>
        <source>TXT_NextCamera</source>
        <comment>Next camera</comment>
        <translation>Next camera</translation>
    </message>
    <message>
        <source>TXT_PreviousCamera</source>
        <comment>Previous camera</comment>
        <translation>Previous camera</translation>
    </message>
    <message>
        <source>TXT_NextEnvironment</source>
        <comment>Next environment</comment>
        <translation>Next environment</translation>
    </message>
    <message>
        <source>TXT_PreviousEnvironment</source>
        <comment>Previous environment</comment>
        <translation>Previous environment</translation>
    </message>
</context>
<context>
    <name>Notification</name>
    <message>
        <source>TXT_ConfigEmpty</source>
        <comment>No transformation matrix found or created</comment>
        <translation>No transformation matrix found or created</translation>
    </message>
    <message>
        <source>TXT_CreateImporterFailed</source>
        <comment>Something went wrong during the import process</comment>
        <translation>Something went wrong during the import process</translation>
    </message>
    <message>
        <source>TXT_ImportExist</source>
        <comment>Already imported into the application</comment>
        <translation>Already imported into the application</translation>
    </message>
    <message>
        <source>TXT_ImageTooLarge</source>
        <comment>The image's size exceeds the limit</comment>
        <translation>The image's size exceeds the limit</translation>
    </message>
    <message>
        <source>TXT_NoGeometry</source>
        <comment>The file holds no geometry or is not an OBJ file</comment>
        <translation>The file holds no geometry or is not an OBJ file</translation>
    </message>
    <message>
        <source>TXT_NotAFile</source>
        <comment>The file is a device or a FIFO, not a file that can be imported</comment>
        <translation>The file is a device or a FIFO, not a file that can be imported</translation>
    </message>
    <message>
        <source>TXT_MaterialFileMissing-%1</source>
        <comment>Material file %1 not found</comment>
        <translation>Material file %1 not found</translation>
    </message>
    <message>
        <source>TXT_MaterialFileNotAFile-%1</source>
        <comment>Material file %1 is a folder or a device, not a file</comment>
        <translation>Material file %1 is a folder or a device, not a file</translation>
    </message>
    <message>
        <source>TXT_MaterialFileTooLarge-%1</source>
        <comment>Material file %1 is larger than 64 MB</comment>
        <translation>Material file %1 is larger than 64 MB</translation>
    </message>
    <message>
        <source>TXT_MaterialFileUnreadable-%1</source>
        <comment>Material file %1 cannot be read</comment>
        <translation>Material file %1 cannot be read</translation>
    </message>
    <message>
        <source>TXT_MaterialFileIsTheModel-%1</source>
        <comment>Material file %1 is the model file itself</comment>
        <translation>Material file %1 is the model file itself</translation>
    </message>
    <message>
        <source>TXT_TextureNotAFile-%1</source>
        <comment>Texture %1 is a folder or a device, not an image file</comment>
        <translation>Texture %1 is a folder or a device, not an image file</translation>
    </message>
    <message>
        <source>TXT_TextureTooLarge-%1</source>
        <comment>Texture %1 is left out: its size exceeds the limit</comment>
        <translation>Texture %1 is left out: its size exceeds the limit</translation>
    </message>
    <message>
        <source>TXT_TextureUnreadable-%1</source>
        <comment>Texture %1 is not an image that can be read</comment>
        <translation>Texture %1 is not an image that can be read</translation>
    </message>
    <message>
        <source>TXT_TextureNotWritten-%1</source>
        <comment>Texture %1 could not be written out of the model</comment>
        <translation>Texture %1 could not be written out of the model</translation>
    </message>
    <message>
        <source>TXT_TextureMissing-%1</source>
        <comment>Texture %1 not found</comment>
        <translation>Texture %1 not found</translation>
    </message>
    <message>
        <source>TXT_ReferencedFileMissing-%1</source>
        <comment>Referenced file %1 not found</comment>
        <translation>Referenced file %1 not found</translation>
    </message>
    <message>
        <source>TXT_ReferencedFileNotLoaded-%1</source>
        <comment>Referenced file %1 could not be loaded</comment>
        <translation>Referenced file %1 could not be loaded</translation>
    </message>
    <message>
        <source>TXT_MaterialsOverLimit-%1</source>
        <comment>%1 materials beyond the first 1,000 are left out: their faces take the default material</comment>
        <translation>%1 materials beyond the first 1,000 are left out: their faces take the default material</translation>
    </message>
    <message>
        <source>TXT_LeftOut-%1</source>
        <comment>%1 is left out</comment>
        <translation>%1 is left out</translation>
    </message>
    <message>
        <source>TXT_ImportRunning-%1</source>
        <comment>%1 is being imported.</comment>
        <translation>%1 is being imported.</translation>
    </message>
    <message>
        <source>TXT_ImportedAlready-%1</source>
        <comment>%1 is already imported.</comment>
        <translation>%1 is already imported.</translation>
    </message>
    <message>
        <source>TXT_ImportInUse</source>
        <comment>Objects of the scene use it: remove them to import the file again.</comment>
        <translation>Objects of the scene use it: remove them to import the file again.</translation>
    </message>
    <message>
        <source>TXT_ReplaceImport</source>
        <comment>Replace the earlier import with the file as it is now?</comment>
        <translation>Replace the earlier import with the file as it is now?</translation>
    </message>
    <message>
        <source>TXT_Replace</source>
        <comment>Replace</comment>
        <translation>Replace</translation>
    </message>
    <message>
        <source>TXT_AndMoreLeftOut-%1</source>
        <comment>and %1 more</comment>
        <translation>and %1 more</translation>
    </message>
    <message>
        <source>TXT_ImportFailed</source>
        <comment>Import failed</comment>
        <translation>Import failed</translation>
    </message>
    <message>
        <source>TXT_ImportFinished</source>
        <comment>Import finished</comment>
        <translation>Import finished</translation>
    </message>
    <message>
        <source>TXT_InitFileFailed</source>
        <comment>Something went wrong during the parsing of the file.
Maybe the file is corrupted</comment>
        <translation>Something went wrong during the parsing of the file.
Maybe the file is corrupted</translation>
    </message>
    <message>
        <source>TXT_LoadFail</source>
        <comment>An error occurred during the loading progress</comment>
        <translation>An error occurred during the loading progress</translation>
    </message>
    <message>
        <source>TXT_LoadTextureFailed</source>
        <comment>The texture(s) couldn't be imported</comment>
        <translation>The texture(s) couldn't be imported</translation>
    </message>
    <message>
        <source>TXT_ObjDefEmpty</source>
        <comment>No object definitions found</comment>
        <translation>No object definitions found</translation>
    </message>
    <message>
        <source>TXT_PersViewEmpty</source>
        <comment>No perspective views found</comment>
        <translation>No perspective views found</translation>
    </message>
    <message>
        <source>TXT_SceneEmpty</source>
        <comment>No scenes found</comment>
        <translation>No scenes found</translation>
    </message>
    <message>
        <source>TXT_UnknownFileError</source>
        <comment>An unknown error has been detected</comment>
        <translation>An unknown error has been detected</translation>
    </message>
    <message>
        <source>TXT_UnsupportedFormat</source>
        <comment>Unsupported format</comment>
        <translation>Unsupported format</translation>
    </message>
    <message>
        <source>TXT_WrongGeometry</source>
        <comment>Unexpected geometry</comment>
        <translation>Unexpected geometry</translation>
    </message>
</context>
<context>
    <name>Progress</name>
    <message>
        <source>TXT_Baking</source>
        <comment>Baking...</comment>
        <translation>Baking...</translation>
    </message>
    <message>
        <source>TXT_Cancel</source>
        <comment>Cancel</comment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>TXT_CancellingTask</source>
        <comment>Cancelling task...</comment>
        <translation>Cancelling task...</translation>
    </message>
    <message>
        <source>TXT_Importing</source>
        <comment>Importing</comment>
        <translation>Importing</translation>
    </message>
    <message>
        <source>TXT_Render</source>
        <comment>Render...</comment>
        <translation>Render...</translation>
    </message>
    <message>
        <source>TXT_Step</source>
        <comment>Step</comment>
        <translation>Step</translation>
    </message>
    <message>
        <source>TXT_TakeFewMinutes</source>
        <comment>This operation may take a few minutes</comment>
        <translation>This operation may take a few minutes</translation>
    </message>
    <message>
        <source>TXT_Clean</source>
        <comment>Finalization</comment>
        <translation>Finalization</translation>
    </message>
    <message>
        <source>TXT_ProcessFile</source>
        <comment>Processing file</comment>
        <translation>Processing file</translation>
    </message>
    <message>
        <source>TXT_ProcessPanoView</source>
        <comment>Processing panorama views</comment>
        <translation>Processing panorama views</translation>
    </message>
    <message>
        <source>TXT_ProcessPersView</source>
        <comment>Processing perspective views</comment>
        <translation>Processing perspective views</translation>
    </message>
    <message>
        <source>TXT_ReadHeliodon</source>
        <comment>Reading heliodons</comment>
        <translation>Reading heliodons</translation>
    </message>
    <message>
        <source>TXT_ReadLayer</source>
        <comment>Reading layers</comment>
        <translation>Reading layers</translation>
    </message>
    <message>
        <source>TXT_ReadLight</source>
        <comment>Reading lights</comment>
        <translation>Reading lights</translation>
    </message>
    <message>
        <source>TXT_ReadMaterial</source>
        <comment>Reading materials</comment>
        <translation>Reading materials</translation>
    </message>
    <message>
        <source>TXT_ReadMesh</source>
        <comment>Reading meshes</comment>
        <translation>Reading meshes</translation>
    </message>
    <message>
        <source>TXT_ReadObj</source>
        <comment>Reading object definitions</comment>
        <translation>Reading object definitions</translation>
    </message>
    <message>
        <source>TXT_ReadPanoView</source>
        <comment>Reading panorama views</comment>
        <translation>Reading panorama views</translation>
    </message>
    <message>
        <source>TXT_ReadPersView</source>
        <comment>Reading perspective views</comment>
        <translation>Reading perspective views</translation>
    </message>
    <message>
        <source>TXT_ReadTexture</source>
        <comment>Reading textures</comment>
        <translation>Reading textures</translation>
    </message>
</context>
<context>
    <name>Camera</name>
    <message>
        <source>TXT_Exposure</source>
        <comment>Exposure correction</comment>
        <translation>Exposure correction</translation>
    </message>
    <message>
        <source>TXT_Focal</source>
        <comment>Focal</comment>
        <translation>Focal</translation>
    </message>
    <message>
        <source>TXT_Fov</source>
        <comment>Field of view</comment>
        <translation>Field of view</translation>
    </message>
    <message>
        <source>TXT_Large_2_1</source>
        <comment>Large - 2:1</comment>
        <translation>Large - 2:1</translation>
    </message>
    <message>
        <source>TXT_Portrait_9_16</source>
        <comment>Portrait - 9:16</comment>
        <translation>Portrait - 9:16</translation>
    </message>
    <message>
        <source>TXT_Position</source>
        <comment>Position</comment>
        <translation>Position</translation>
    </message>
    <message>
        <source>TXT_Ratio</source>
        <comment>Ratio</comment>
        <translation>Ratio</translation>
    </message>
    <message>
        <source>TXT_Screen_4_3</source>
        <comment>Screen - 4:3</comment>
        <translation>Screen - 4:3</translation>
    </message>
    <message>
        <source>TXT_Square_1_1</source>
        <comment>Square - 1:1</comment>
        <translation>Square - 1:1</translation>
    </message>
    <message>
        <source>TXT_Standard_16_9</source>
        <comment>Standard - 16:9</comment>
        <translation>Standard - 16:9</translation>
    </message>
    <message>
        <source>TXT_Target</source>
        <comment>Target</comment>
        <translation>Target</translation>
    </message>
    <message>
        <source>TXT_ViewFront</source>
        <comment>Front view</comment>
        <translation>Front view</translation>
    </message>
    <message>
        <source>TXT_ViewBack</source>
        <comment>Back view</comment>
        <translation>Back view</translation>
    </message>
    <message>
        <source>TXT_ViewLeft</source>
        <comment>Left view</comment>
        <translation>Left view</translation>
    </message>
    <message>
        <source>TXT_ViewRight</source>
        <comment>Right view</comment>
        <translation>Right view</translation>
    </message>
    <message>
        <source>TXT_ViewTop</source>
        <comment>Top view</comment>
        <translation>Top view</translation>
    </message>
    <message>
        <source>TXT_ViewBottom</source>
        <comment>Bottom view</comment>
        <translation>Bottom view</translation>
    </message>
    <message>
        <source>TXT_Focus</source>
        <comment>Focus current view on selected object</comment>
        <translation>Focus current view on selected object</translation>
    </message>
    <message>
        <source>TXT_Near</source>
        <comment>Near</comment>
        <translation>Near</translation>
    </message>
    <message>
        <source>TXT_Far</source>
        <comment>Far</comment>
        <translation>Far</translation>
    </message>
</context>
<context>
    <name>Render</name>
    <message>
        <source>TXT_RenderSharedOutput-%1</source>
        <comment>Two renders write to %1: give each a file of its own.</comment>
        <translation>Two renders write to %1: give each a file of its own.</translation>
    </message>
    <message>
        <source>TXT_GPUImage</source>
        <comment>GPU image</comment>
        <translation>GPU image</translation>
    </message>
    <message>
        <source>TXT_RaytracedImage</source>
        <comment>Raytraced image</comment>
        <translation>Raytraced image</translation>
    </message>
    <message>
        <source>TXT_ImagePerspective</source>
        <comment>Image perspective</comment>
        <translation>Image perspective</translation>
    </message>
    <message>
        <source>TXT_ImagePanorama</source>
        <comment>Image panorama</comment>
        <translation>Image panorama</translation>
    </message>
    <message>
        <source>TXT_QivonPerspective</source>
        <comment>Qivon perspective</comment>
        <translation>Qivon perspective</translation>
    </message>
    <message>
        <source>TXT_QivonPanorama</source>
        <comment>Qivon panorama</comment>
        <translation>Qivon panorama</translation>
    </message>
    <message>
        <source>TXT_RenderAlreadyRunning</source>
        <comment>A render or bake is already running.</comment>
        <translation>A render or bake is already running.</translation>
    </message>
</context>
<context>
    <name>Common</name>
    <message>
        <source>TXT_ChooseDialogButton</source>
        <comment>Choose</comment>
        <translation>Choose</translation>
    </message>
    <message>
        <source>TXT_ChooseDialogTitle</source>
        <comment>Choose a file</comment>
        <translation>Choose a file</translation>
    </message>
    <message>
        <source>TXT_WritePermissionDenied-%1</source>
        <comment>Permission denied: no write access to %1.</comment>
        <translation>Permission denied: no write access to %1.</translation>
    </message>
</context>
<context>
    <name>About</name>
    <message>
        <source>TXT_TessaryWebsite</source>
        <comment>Tessary Website</comment>
        <translation>Tessary Website</translation>
    </message>
    <message>
        <source>TXT_Version-%1</source>
        <comment>Version %1</comment>
        <translation>Version %1</translation>
    </message>
</context>
<context>
    <name>CommandPalette</name>
    <message>
        <source>TXT_Placeholder</source>
        <comment>Type an action and press &lt;b&gt;Enter&lt;/b&gt; to execute it.</comment>
        <translation>Type an action and press &lt;b&gt;Enter&lt;/b&gt; to execute it.</translation>
    </message>
    <message>
        <source>TXT_WindowTitle</source>
        <comment>Command palette</comment>
        <translation>Command palette</translation>
    </message>
</context>
<context>
    <name>ContextualMenu</name>
    <message>
        <source>TXT_CollapseAll</source>
        <comment>Collapse All</comment>
        <translation>Collapse All</translation>
    </message>
    <message>
        <source>TXT_Destroy</source>
        <comment>Delete</comment>
        <translation>Delete</translation>
    </message>
    <message>
        <source>TXT_Duplicate</source>
        <comment>Duplicate</comment>
        <translation>Duplicate</translation>
    </message>
    <message>
        <source>TXT_Edit</source>
        <comment>Edit</comment>
        <translation>Edit</translation>
    </message>
    <message>
        <source>TXT_Expand</source>
        <comment>Expand</comment>
        <translation>Expand</translation>
    </message>
    <message>
        <source>TXT_ExpandAll</source>
        <comment>Expand All</comment>
        <translation>Expand All</translation>
    </message>
    <message>
        <source>TXT_ExportAs</source>
        <comment>Export As</comment>
        <translation>Export As</translation>
    </message>
    <message>
        <source>TXT_Focus</source>
        <comment>Focus</comment>
        <translation>Focus</translation>
    </message>
    <message>
        <source>TXT_GenerateOrthogonalUv</source>
        <comment>Generate orthogonal UV</comment>
        <translation>Generate orthogonal UV</translation>
    </message>
    <message>
        <source>TXT_GenerateSphericalUv</source>
        <comment>Generate spherical UV</comment>
        <translation>Generate spherical UV</translation>
    </message>
    <message>
        <source>TXT_MakeUnique</source>
        <comment>Make unique</comment>
        <extracomment>Gives the instance a copy of its definition of its own</extracomment>
        <translation>Make unique</translation>
    </message>
    <message>
        <source>TXT_MoveIn</source>
        <comment>Move in</comment>
        <extracomment>Submenu listing the groups the item can be moved into</extracomment>
        <translation>Move in</translation>
    </message>
    <message>
        <source>TXT_PositionToFreeCamera</source>
        <comment>Position to free camera</comment>
        <translation>Position to free camera</translation>
    </message>
    <message>
        <source>TXT_Restore</source>
        <comment>Restore</comment>
        <translation>Restore</translation>
    </message>
    <message>
        <source>TXT_RestoreSize</source>
        <comment>Restore size</comment>
        <translation>Restore size</translation>
    </message>
    <message>
        <source>TXT_RestoreUv</source>
        <comment>Restore UV</comment>
        <translation>Restore UV</translation>
    </message>
    <message>
        <source>TXT_SceneGraphRoot</source>
        <comment>Root</comment>
        <extracomment>The scene graph's root, outside every group</extracomment>
        <translation>Root</translation>
    </message>
    <message>
        <source>TXT_Spawn</source>
        <comment>Spawn</comment>
        <translation>Spawn</translation>
    </message>
    <message>
        <source>TXT_LastEnvironmentKept</source>
        <comment>The last environment cannot be deleted</comment>
        <extracomment>Why Delete is disabled: a project keeps at least one environment</extracomment>
        <translation>The last environment cannot be deleted</translation>
    </message>
    <message>
        <source>TXT_LastVisibilityConfigKept</source>
        <comment>The last visibility configuration cannot be deleted</comment>
        <extracomment>Why Delete is disabled: a project keeps at least one visibility configuration</extracomment>
        <translation>The last visibility configuration cannot be deleted</translation>
    </message>
    <message>
        <source>TXT_UsedByOneRender</source>
        <comment>Used by 1 render</comment>
        <extracomment>Why Delete is disabled: one render of the project uses the camera or the environment</extracomment>
        <translation>Used by 1 render</translation>
    </message>
    <message>
        <source>TXT_UsedByRenders-%1</source>
        <comment>Used by %1 renders</comment>
        <extracomment>Why Delete is disabled: %1 (two or more) renders of the project use the camera or the environment</extracomment>
        <translation>Used by %1 renders</translation>
    </message>
</context>
<context>
    <name>Environment</name>
    <message>
        <source>TXT_Azimuth</source>
        <comment>Azimuth</comment>
        <translation>Azimuth</translation>
    </message>
    <message>
        <source>TXT_Date</source>
        <comment>Date</comment>
        <translation>Date</translation>
    </message>
    <message>
        <source>TXT_DateTime</source>
        <comment>Date and time</comment>
        <translation>Date and time</translation>
    </message>
    <message>
        <source>TXT_Elevation</source>
        <comment>Elevation</comment>
        <translation>Elevation</translation>
    </message>
    <message>
        <source>TXT_Manual</source>
        <comment>Manual</comment>
        <translation>Manual</translation>
    </message>
    <message>
        <source>TXT_Mode</source>
        <comment>Mode</comment>
        <translation>Mode</translation>
    </message>
    <message>
        <source>TXT_SunPosition</source>
        <comment>Sun position</comment>
        <translation>Sun position</translation>
    </message>
    <message>
        <source>TXT_Time</source>
        <comment>Time</comment>
        <translation>Time</translation>
    </message>
</context>
<context>
    <name>Ior</name>
    <message>
        <source>TXT_AcrylicGlass</source>
        <comment>Acrylic Glass</comment>
        <translation>Acrylic Glass</translation>
    </message>
    <message>
        <source>TXT_Aluminium</source>
        <comment>Aluminium</comment>
        <translation>Aluminium</translation>
    </message>
    <message>
        <source>TXT_Asphalt</source>
        <comment>Asphalt</comment>
        <translation>Asphalt</translation>
    </message>
    <message>
        <source>TXT_Copper</source>
        <comment>Copper</comment>
        <translation>Copper</translation>
    </message>
    <message>
        <source>TXT_Crystal</source>
        <comment>Crystal</comment>
        <translation>Crystal</translation>
    </message>
    <message>
        <source>TXT_Custom</source>
        <comment>Custom</comment>
        <translation>Custom</translation>
    </message>
    <message>
        <source>TXT_Diamond</source>
        <comment>Diamond</comment>
        <translation>Diamond</translation>
    </message>
    <message>
        <source>TXT_Emerald</source>
        <comment>Emerald</comment>
        <translation>Emerald</translation>
    </message>
    <message>
        <source>TXT_Glass</source>
        <comment>Glass</comment>
        <translation>Glass</translation>
    </message>
    <message>
        <source>TXT_Gold</source>
        <comment>Gold</comment>
        <translation>Gold</translation>
    </message>
    <message>
        <source>TXT_Iron</source>
        <comment>Iron</comment>
        <translation>Iron</translation>
    </message>
    <message>
        <source>TXT_Ivory</source>
        <comment>Ivory</comment>
        <translation>Ivory</translation>
    </message>
    <message>
        <source>TXT_Lead</source>
        <comment>Lead</comment>
        <translation>Lead</translation>
    </message>
    <message>
        <source>TXT_Mercury</source>
        <comment>Mercury</comment>
        <translation>Mercury</translation>
    </message>
    <message>
        <source>TXT_Nylon</source>
        <comment>Nylon</comment>
        <translation>Nylon</translation>
    </message>
    <message>
        <source>TXT_Pearl</source>
        <comment>Pearl</comment>
        <translation>Pearl</translation>
    </message>
    <message>
        <source>TXT_Plastic</source>
        <comment>Plastic</comment>
        <translation>Plastic</translation>
    </message>
    <message>
        <source>TXT_Titanium</source>
        <comment>Titanium</comment>
        <translation>Titanium</translation>
    </message>
    <message>
        <source>TXT_Vacuum</source>
        <comment>Vacuum</comment>
        <translation>Vacuum</translation>
    </message>
</context>
<context>
    <name>Light</name>
    <message>
        <source>TXT_Angle</source>
        <comment>Angle</comment>
        <translation>Angle</translation>
    </message>
    <message>
        <source>TXT_Enabled</source>
        <comment>Enabled</comment>
        <translation>Enabled</translation>
    </message>
    <message>
        <source>TXT_FallOff</source>
        <comment>Fall off</comment>
        <translation>Fall off</translation>
    </message>
    <message>
        <source>TXT_Intensity</source>
        <comment>Intensity</comment>
        <translation>Intensity</translation>
    </message>
    <message>
        <source>TXT_Point</source>
        <comment>Point</comment>
        <translation>Point</translation>
    </message>
    <message>
        <source>TXT_Spot</source>
        <comment>Spot</comment>
        <translation>Spot</translation>
    </message>
    <message>
        <source>TXT_Type</source>
        <comment>Type</comment>
        <translation>Type</translation>
    </message>
</context>
<context>
    <name>Material</name>
    <message>
        <source>TXT_SelectColor</source>
        <comment>Select Color</comment>
        <translation>Select Color</translation>
    </message>
    <message>
        <source>TXT_Hue</source>
        <comment>Hue</comment>
        <translation>Hue</translation>
    </message>
    <message>
        <source>TXT_Sat</source>
        <comment>Sat</comment>
        <translation>Sat</translation>
    </message>
    <message>
        <source>TXT_Val</source>
        <comment>Val</comment>
        <translation>Val</translation>
    </message>
    <message>
        <source>TXT_Red</source>
        <comment>Red</comment>
        <translation>Red</translation>
    </message>
    <message>
        <source>TXT_Green</source>
        <comment>Green</comment>
        <translation>Green</translation>
    </message>
    <message>
        <source>TXT_Blue</source>
        <comment>Blue</comment>
        <translation>Blue</translation>
    </message>
    <message>
        <source>TXT_Bump</source>
        <comment>Bump</comment>
        <translation>Bump</translation>
    </message>
    <message>
        <source>TXT_Color</source>
        <comment>Color</comment>
        <translation>Color</translation>
    </message>
    <message>
        <source>TXT_Diffuse</source>
        <comment>Diffuse</comment>
        <translation>Diffuse</translation>
    </message>
    <message>
        <source>TXT_Emissive</source>
        <comment>Emissive</comment>
        <translation>Emissive</translation>
    </message>
    <message>
        <source>TXT_Glossiness</source>
        <comment>Glossiness</comment>
        <translation>Glossiness</translation>
    </message>
    <message>
        <source>TXT_HideTexture</source>
        <comment>Hide texture</comment>
        <translation>Hide texture</translation>
    </message>
    <message>
        <source>TXT_High</source>
        <comment>High</comment>
        <translation>High</translation>
    </message>
    <message>
        <source>TXT_Intensity</source>
        <comment>Intensity</comment>
        <translation>Intensity</translation>
    </message>
    <message>
        <source>TXT_Ior</source>
        <comment>IOR</comment>
        <translation>IOR</translation>
    </message>
    <message>
        <source>TXT_Low</source>
        <comment>Low</comment>
        <translation>Low</translation>
    </message>
    <message>
        <source>TXT_Medium</source>
        <comment>Medium</comment>
        <translation>Medium</translation>
    </message>
    <message>
        <source>TXT_Metalness</source>
        <comment>Metalness</comment>
        <translation>Metalness</translation>
    </message>
    <message>
        <source>TXT_Model</source>
        <comment>Model</comment>
        <translation>Model</translation>
    </message>
    <message>
        <source>TXT_None</source>
        <comment>None</comment>
        <translation>None</translation>
    </message>
    <message>
        <source>TXT_Offset</source>
        <comment>Texture offset</comment>
        <translation>Texture offset</translation>
    </message>
    <message>
        <source>TXT_OnlyPresets</source>
        <comment>Only presets</comment>
        <translation>Only presets</translation>
    </message>
    <message>
        <source>TXT_Overlay</source>
        <comment>Overlay</comment>
        <translation>Overlay</translation>
    </message>
    <message>
        <source>TXT_PbrMetallic</source>
        <comment>PBR metallic</comment>
        <translation>PBR metallic</translation>
    </message>
    <message>
        <source>TXT_PublicVisibility</source>
        <comment>Public visibility:</comment>
        <translation>Public visibility:</translation>
    </message>
    <message>
        <source>TXT_Realistic</source>
        <comment>Realistic</comment>
        <translation>Realistic</translation>
    </message>
    <message>
        <source>TXT_Reflectance</source>
        <comment>Reflectance</comment>
        <translation>Reflectance</translation>
    </message>
    <message>
        <source>TXT_Rotation</source>
        <comment>Texture rotation</comment>
        <translation>Texture rotation</translation>
    </message>
    <message>
        <source>TXT_Roughness</source>
        <comment>Roughness</comment>
        <translation>Roughness</translation>
    </message>
    <message>
        <source>TXT_Size</source>
        <comment>Texture size</comment>
        <translation>Texture size</translation>
    </message>
    <message>
        <source>TXT_Symmetry</source>
        <comment>Texture symmetry</comment>
        <translation>Texture symmetry</translation>
    </message>
    <message>
        <source>TXT_Texture</source>
        <comment>Texture</comment>
        <translation>Texture</translation>
    </message>
    <message>
        <source>TXT_TextureSettings</source>
        <comment>Texture settings</comment>
        <translation>Texture settings</translation>
    </message>
    <message>
        <source>TXT_Transmission</source>
        <comment>Transmission</comment>
        <translation>Transmission</translation>
    </message>
    <message>
        <source>TXT_Transmittance</source>
        <comment>Transmittance</comment>
        <translation>Transmittance</translation>
    </message>
    <message>
        <source>TXT_Transparency</source>
        <comment>Transparency</comment>
        <translation>Transparency</translation>
    </message>
    <message>
        <source>TXT_Value</source>
        <comment>Value</comment>
        <translation>Value</translation>
    </message>
    <message>
        <source>TXT_Water</source>
        <comment>Water</comment>
        <translation>Water</translation>
    </message>
    <message>
        <source>TXT_Wrap</source>
        <comment>Texture wrap</comment>
        <translation>Texture wrap</translation>
    </message>
</context>
<context>
    <name>MaterialList</name>
    <message>
        <source>TXT_Slot%1</source>
        <comment>Slot %1</comment>
        <translation>Slot %1</translation>
    </message>
</context>
<context>
    <name>Object</name>
    <message>
        <source>TXT_Materials</source>
        <comment>Materials</comment>
        <translation>Materials</translation>
    </message>
    <message>
        <source>TXT_Size</source>
        <comment>Size</comment>
        <translation>Size</translation>
    </message>
</context>
<context>
    <name>ProjectSettings</name>
    <message>
        <source>TXT_City</source>
        <comment>City</comment>
        <translation>City</translation>
    </message>
    <message>
        <source>TXT_GeoCoord</source>
        <comment>Geographic position</comment>
        <translation>Geographic position</translation>
    </message>
    <message>
        <source>TXT_Ground</source>
        <comment>Ground</comment>
        <extracomment>The section of the infinite ground plane</extracomment>
        <translation>Ground</translation>
    </message>
    <message>
        <source>TXT_GroundHeight</source>
        <comment>Height</comment>
        <extracomment>The infinite ground's height</extracomment>
        <translation>Height</translation>
    </message>
    <message>
        <source>TXT_Latitude</source>
        <comment>Latitude</comment>
        <translation>Latitude</translation>
    </message>
    <message>
        <source>TXT_Longitude</source>
        <comment>Longitude</comment>
        <translation>Longitude</translation>
    </message>
    <message>
        <source>TXT_Timezone</source>
        <comment>Time zone</comment>
        <translation>Time zone</translation>
    </message>
    <message>
        <source>TXT_TimezoneHint</source>
        <comment>Hours east of Greenwich of the site's standard time (no daylight saving)</comment>
        <translation>Hours east of Greenwich of the site's standard time (no daylight saving)</translation>
    </message>
    <message>
        <source>TXT_North</source>
        <comment>North</comment>
        <translation>North</translation>
    </message>
    <message>
        <source>TXT_Orientation</source>
        <comment>Orientation</comment>
        <translation>Orientation</translation>
    </message>
</context>
<context>
    <name>Search</name>
    <message>
        <source>TXT_Search</source>
        <comment>Search…</comment>
        <translation>Search…</translation>
    </message>
    <message>
        <source>TXT_SortByNameAscending</source>
        <comment>Name (A to Z)</comment>
        <translation>Name (A to Z)</translation>
    </message>
    <message>
        <source>TXT_SortByNameDescending</source>
        <comment>Name (Z to A)</comment>
        <translation>Name (Z to A)</translation>
    </message>
</context>
<context>
    <name>Sidebar</name>
    <message>
        <source>TXT_Asset</source>
        <comment>Asset</comment>
        <translation>Asset</translation>
    </message>
    <message>
        <source>TXT_Definition</source>
        <comment>Definition</comment>
        <translation>Definition</translation>
    </message>
    <message>
        <source>TXT_EmptySelection</source>
        <comment>No current selection</comment>
        <translation>No current selection</translation>
    </message>
    <message>
        <source>TXT_File</source>
        <comment>File</comment>
        <translation>File</translation>
    </message>
    <message>
        <source>TXT_Informations</source>
        <comment>Informations</comment>
        <translation>Informations</translation>
    </message>
    <message>
        <source>TXT_Name</source>
        <comment>Name</comment>
        <translation>Name</translation>
    </message>
    <message>
        <source>TXT_Preview</source>
        <comment>Preview</comment>
        <translation>Preview</translation>
    </message>
    <message>
        <source>TXT_Settings</source>
        <comment>Settings</comment>
        <translation>Settings</translation>
    </message>
    <message>
        <source>TXT_Source</source>
        <comment>Source</comment>
        <translation>Source</translation>
    </message>
    <message>
        <source>TXT_Target</source>
        <comment>Target</comment>
        <translation>Target</translation>
    </message>
    <message>
        <source>TXT_UnknownSelection</source>
        <comment>Unknown selection</comment>
        <translation>Unknown selection</translation>
    </message>
</context>
<context>
    <name>TaskManager</name>
    <message>
        <source>TXT_DeleteAll</source>
        <comment>Delete all</comment>
        <translation>Delete all</translation>
    </message>
    <message>
        <source>TXT_Finished</source>
        <comment>Finished</comment>
        <translation>Finished</translation>
    </message>
    <message>
        <source>TXT_NbRunning-%1</source>
        <comment>%1 running</comment>
        <translation>%1 running</translation>
    </message>
    <message>
        <source>TXT_NbTasks-%1</source>
        <comment>%1 task(s)</comment>
        <translation>%1 task(s)</translation>
    </message>
    <message>
        <source>TXT_NoTask</source>
        <comment>No task</comment>
        <translation>No task</translation>
    </message>
    <message>
        <source>TXT_Running</source>
        <comment>Running</comment>
        <translation>Running</translation>
    </message>
</context>
<context>
    <name>Transform</name>
    <message>
        <source>TXT_Position</source>
        <comment>Position</comment>
        <translation>Position</translation>
    </message>
    <message>
        <source>TXT_Rotation</source>
        <comment>Rotation</comment>
        <translation>Rotation</translation>
    </message>
    <message>
        <source>TXT_Symmetry</source>
        <comment>Symmetry</comment>
        <translation>Symmetry</translation>
    </message>
</context>
<context>
    <name>Shortcuts</name>
    <message>
        <source>TXT_Search</source>
        <comment>Search</comment>
        <translation>Search</translation>
    </message>
</context>
</TS>
