/*
 * Turns each settings component into a run of bytes in the snapshot and back, with one writeRecord
 * and readRecord pair per type, picked by overload. The functions mostly string together the
 * shared value operations, which deal with version words, strings and paths. No field is labelled
 * in the data, so the writer and the reader of a pair must name the same fields in the same order.
 * When a lenient archive yields an unknown version word, the fields under it keep what they held
 * and the next read starts right after that word.
 */
#include "io/snapshot/SettingsRecords.h"

#include "heliodon/SunPosition.h"

#include <string>

namespace quorin::dawn {

void writeRecord(OutputArchive& out, const FocalComponent& focal) {
    writeVersionedDouble(out, focal.fov);
}

void readRecord(InputArchive& in, FocalComponent& focal) {
    // The reader takes a double by reference, so the field has to stay a double. The record is 4 +
    // 8 = 12 bytes.
    readVersionedDouble(in, focal.fov);
}

void writeRecord(OutputArchive& out, const PostProcessComponent& postProcess) {
    writeVersionedDouble(out, postProcess.exposureCorrection);
}

void readRecord(InputArchive& in, PostProcessComponent& postProcess) {
    readVersionedDouble(in, postProcess.exposureCorrection);
}

void writeRecord(OutputArchive& out, const CameraDataComponent& camera) {
    writeVersionedDouble(out, camera.ratio);
}

void readRecord(InputArchive& in, CameraDataComponent& camera) {
    readVersionedDouble(in, camera.ratio);
}

void writeRecord(OutputArchive& out, const OrthoCameraDataComponent& camera) {
    writeVersion(out);
    // One version word covers both vectors, which makes 4 + 8 + 8 = 20 bytes.
    writeVec2(out, camera.size);
    writeVec2(out, camera.clipRange);
}

void readRecord(InputArchive& in, OrthoCameraDataComponent& camera) {
    if (!readVersion(in)) {
        return;
    }
    readVec2(in, camera.size);
    readVec2(in, camera.clipRange);
}

void writeRecord(OutputArchive& out, const AuxiliaryDataComponent& auxiliary) {
    writeVersion(out);
    // The number of cameras is not written: both loops take it from the array itself, so another
    // array length changes the format. Six identifiers after the word make 4 + 6 * 4 = 28 bytes.
    for (const entt::entity camera : auxiliary.cameras) {
        writeEntityId(out, camera);
    }
}

void readRecord(InputArchive& in, AuxiliaryDataComponent& auxiliary) {
    if (!readVersion(in)) {
        return;
    }
    for (entt::entity& camera : auxiliary.cameras) {
        readEntityId(in, camera);
    }
}

void writeRecord(OutputArchive& out, const AuxiliaryCamera& camera) {
    writeEnumName(out, auxiliaryCameraToString(camera));
}

void readRecord(InputArchive& in, AuxiliaryCamera& camera) {
    // A name has no version word in front, so the target is replaced whatever text was read.
    camera = auxiliaryCameraFromString(readEnumName(in));
}

void writeRecord(OutputArchive& out, const RenderDataComponent& render) {
    // Not writeVersion: that would store 1, and the reader would then stop before the width and
    // leave its bytes to the next value.
    out.write(kRenderWithWidthVersion);
    writeEnumName(out, renderTypeToString(render.type));
    out.write(render.height);
    writePath(out, render.output);
    // The width stays last, so the fields before it lie as in a version 1 record and the reader
    // can share their code.
    out.write(render.width);
}

void readRecord(InputArchive& in, RenderDataComponent& render) {
    // The first records held no width: theirs follows from the height and the ratio.
    const std::uint32_t version = in.read<std::uint32_t>();
    // readVersion accepts 1 alone, so the check is made here for both known versions, with the
    // same split between strict and lenient archives.
    if (version != kValueVersion && version != kRenderWithWidthVersion) {
        if (in.versions() == InputArchive::Versions::Strict) {
            throw cereal::Exception("Unsupported version " + std::to_string(version) + " of a render");
        }
        return;
    }
    render.type = renderTypeFromString(readEnumName(in));
    in.read(render.height);
    readPath(in, render.output);
    // Readers fill existing objects, so without this a version 1 record would leave the component
    // with the width it had before.
    render.width = 0;
    if (version == kRenderWithWidthVersion) {
        in.read(render.width);
    }
}

void writeRecord(OutputArchive& out, const BakingDataComponent& baking) {
    writeVersion(out);
    // Each field takes the space of its own type, so changing a member's type changes the format
    // just as reordering these lines does.
    out.write(baking.filteringPositionsSpacing);
    out.write(baking.cacheSamplesCount);
    out.write(baking.cacheLightsSamplingRate);
    out.write(baking.cacheHemiSamplingRate);
    out.write(baking.cacheInterpolationSamplesCount);
    out.write(baking.estimatorSamplingRate);
    out.write(baking.estimatorInterpolationSamplesCount);
    out.write(baking.cacheMergeBorderShrink);
}

void readRecord(InputArchive& in, BakingDataComponent& baking) {
    // One word guards the whole set: on a mismatch in a lenient archive all the baking settings
    // stay as they were, not a part of them.
    if (!readVersion(in)) {
        return;
    }
    in.read(baking.filteringPositionsSpacing);
    in.read(baking.cacheSamplesCount);
    in.read(baking.cacheLightsSamplingRate);
    in.read(baking.cacheHemiSamplingRate);
    in.read(baking.cacheInterpolationSamplesCount);
    in.read(baking.estimatorSamplingRate);
    in.read(baking.estimatorInterpolationSamplesCount);
    in.read(baking.cacheMergeBorderShrink);
}

void writeRecord(OutputArchive& out, const DateTimeComponent& dateTime) {
    writeDateTime(out, dateTime.date, dateTime.time);
}

void readRecord(InputArchive& in, DateTimeComponent& dateTime) {
    readDateTime(in, dateTime.date, dateTime.time);
}

void writeRecord(OutputArchive& out, const SunPosition& sun) {
    writeVersion(out);
    out.write(sun.elevation);
    out.write(sun.azimuth);
}

void readRecord(InputArchive& in, SunPosition& sun) {
    if (!readVersion(in)) {
        return;
    }
    in.read(sun.elevation);
    in.read(sun.azimuth);
}

void writeRecord(OutputArchive& out, const HeliodonMode& mode) {
    writeEnumName(out, heliodonModeToString(mode));
}

void readRecord(InputArchive& in, HeliodonMode& mode) {
    mode = heliodonModeFromString(readEnumName(in));
}

void writeRecord(OutputArchive& out, const LocationComponent& location) {
    writeVersion(out);
    // The second word belongs to the coordinates, a value of their own inside the location.
    writeVersion(out);
    out.write(location.coords.latitude);
    out.write(location.coords.longitude);
    out.write(location.timezone);
    out.write(location.northAngle);
}

void readRecord(InputArchive& in, LocationComponent& location) {
    if (!readVersion(in)) {
        return;
    }
    // A mismatch here skips the coordinates alone; the time zone and the north angle are still
    // read, from right after this word.
    if (readVersion(in)) {
        in.read(location.coords.latitude);
        in.read(location.coords.longitude);
    }
    in.read(location.timezone);
    in.read(location.northAngle);
}

// Atlas and HDRI records have the same layout, so the bytes alone do not tell one from the other.
void writeRecord(OutputArchive& out, const AtlasComponent& atlas) {
    writeVersion(out);
    writePath(out, atlas.path);
}

void readRecord(InputArchive& in, AtlasComponent& atlas) {
    if (readVersion(in)) {
        readPath(in, atlas.path);
    }
}

void writeRecord(OutputArchive& out, const HdriComponent& hdri) {
    writeVersion(out);
    writePath(out, hdri.path);
}

void readRecord(InputArchive& in, HdriComponent& hdri) {
    if (readVersion(in)) {
        readPath(in, hdri.path);
    }
}

} // namespace quorin::dawn
