#pragma once

// The snapshot records of the settings of cameras, the auxiliary views, renders, baking, the
// heliodon of environments and the project settings.

#include "document/EntityEnums.h"
#include "document/components/SceneComponents.h"
#include "io/snapshot/ValueEncodings.h"

namespace quorin::dawn {

struct SunPosition;

// Version word, field of view.
void writeRecord(OutputArchive& out, const FocalComponent& focal);
void readRecord(InputArchive& in, FocalComponent& focal);

// Version word, exposure correction.
void writeRecord(OutputArchive& out, const PostProcessComponent& postProcess);
void readRecord(InputArchive& in, PostProcessComponent& postProcess);

// Version word, aspect ratio; the component's flag is not part of the record.
void writeRecord(OutputArchive& out, const CameraDataComponent& camera);
void readRecord(InputArchive& in, CameraDataComponent& camera);

// Version word, size, clip range.
void writeRecord(OutputArchive& out, const OrthoCameraDataComponent& camera);
void readRecord(InputArchive& in, OrthoCameraDataComponent& camera);

// Version word, the six bare camera identifiers from front to bottom.
void writeRecord(OutputArchive& out, const AuxiliaryDataComponent& auxiliary);
void readRecord(InputArchive& in, AuxiliaryDataComponent& auxiliary);

// The name of the auxiliary view on show ("Font" for the front one).
void writeRecord(OutputArchive& out, const AuxiliaryCamera& camera);
void readRecord(InputArchive& in, AuxiliaryCamera& camera);

// The version word of a render's record that holds its width (2), the type's name, the height,
// the output path, the width; the quality is not part of the record. A record of version 1 ends
// with the output path: its render has no width of its own.
inline constexpr std::uint32_t kRenderWithWidthVersion = 2;
void writeRecord(OutputArchive& out, const RenderDataComponent& render);
void readRecord(InputArchive& in, RenderDataComponent& render);

// Version word, the spacing, the six counts and rates, the border shrink.
void writeRecord(OutputArchive& out, const BakingDataComponent& baking);
void readRecord(InputArchive& in, BakingDataComponent& baking);

// The date and time of the heliodon.
void writeRecord(OutputArchive& out, const DateTimeComponent& dateTime);
void readRecord(InputArchive& in, DateTimeComponent& dateTime);

// Version word, elevation, azimuth.
void writeRecord(OutputArchive& out, const SunPosition& sun);
void readRecord(InputArchive& in, SunPosition& sun);

// The mode's name.
void writeRecord(OutputArchive& out, const HeliodonMode& mode);
void readRecord(InputArchive& in, HeliodonMode& mode);

// Version word; the coordinates' version word, latitude, longitude; time zone; north angle.
void writeRecord(OutputArchive& out, const LocationComponent& location);
void readRecord(InputArchive& in, LocationComponent& location);

// Version word, the file's path.
void writeRecord(OutputArchive& out, const AtlasComponent& atlas);
void readRecord(InputArchive& in, AtlasComponent& atlas);
void writeRecord(OutputArchive& out, const HdriComponent& hdri);
void readRecord(InputArchive& in, HdriComponent& hdri);

} // namespace quorin::dawn
