#pragma once

#include "dusk/browsers/ArchetypeListWidget.h"

namespace quorin::dusk {

// The cameras: the free camera first, then the cameras by name; a camera's menu can place the
// free camera where the camera stands.
class CameraListWidget : public ArchetypeListWidget {
    Q_OBJECT
public:
    CameraListWidget(BrowserServices services, QAbstractItemModel* assets, QWidget* parent = nullptr);

    // Gives the free camera the camera's placement and field of view (two undoable edits, each
    // only when it differs); false when the document has no free camera.
    static bool positionFreeCamera(dawn::Document& document, dawn::Id camera);

protected:
    void addContextMenuActions(QMenu* menu, SelectionController* selection, dawn::Id id) override;
};

class EnvironmentListWidget : public ArchetypeListWidget {
    Q_OBJECT
public:
    EnvironmentListWidget(BrowserServices services, QAbstractItemModel* assets, QWidget* parent = nullptr);
};

class VisibilityConfigListWidget : public ArchetypeListWidget {
    Q_OBJECT
public:
    VisibilityConfigListWidget(BrowserServices services, QAbstractItemModel* assets,
                               QWidget* parent = nullptr);
};

} // namespace quorin::dusk
