<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The English texts of the interface: every key ("TXT_...") with its English text, which is also
     the key's disambiguation in the code. lrelease compiles it into translations/en_US.qm. -->
<TS version="2.1" language="en_US">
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
        <source>TXT_AddToSearch</source>
        <comment>Add to search</comment>
        <translation>Add to search</translation>
    </message>
    <message>
        <source>TXT_NotFound-%1</source>
        <comment>'%1' not found</comment>
        <translation>'%1' not found</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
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
</context>
<context>
    <name>MediaStore</name>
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
        <comment>An error occured during the loading progress</comment>
        <translation>An error occured during the loading progress</translation>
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
</TS>
