<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- A translation the shell tests install: one key translated, the others left out. -->
<TS version="2.1" language="fr_FR">
<context>
    <name>Notification</name>
    <message>
        <source>TXT_ImportExist</source>
        <comment>Already imported into the application</comment>
        <translation>Déjà importé dans l&apos;application</translation>
    </message>
</context>
</TS>
