/*
 * Writes and reads a configuration's scene graph address, heliodons, views and north angle. The
 * write calls pass no field names, so each load function must read the same fields, in the same
 * order and types, as its save counterpart. Records and their nested groups start with their own
 * version, and where readVersion() returns false the values of that part stay as they were.
 */
#include "asset/asset/FileConfigAsset.h"

#include "asset/AssetEncodings.h"

namespace quorin::dawn {
namespace {

// The values travel as unsigned 32-bit words and are cast back on reading, so a negative one
// survives: -1 is stored as 0xFFFFFFFF and returns as -1.
void writeTriple(OutputArchive& out, std::int32_t a, std::int32_t b, std::int32_t c) {
    writeVersion(out);
    out.write(static_cast<std::uint32_t>(a));
    out.write(static_cast<std::uint32_t>(b));
    out.write(static_cast<std::uint32_t>(c));
}

void readTriple(InputArchive& in, std::int32_t& a, std::int32_t& b, std::int32_t& c) {
    if (!readVersion(in)) {
        return;
    }
    a = static_cast<std::int32_t>(in.read<std::uint32_t>());
    b = static_cast<std::int32_t>(in.read<std::uint32_t>());
    c = static_cast<std::int32_t>(in.read<std::uint32_t>());
}

} // namespace

// Calls writeVersion() four times in all: for the record, inside each of the two triples, and for
// the sun's angles.
void saveHeliodonRecord(const FileConfigAsset::HeliodonRecord& record, OutputArchive& out) {
    writeVersion(out);
    writeString(out, record.name);
    // Stored by name, so the mode does not depend on the enumerators' numeric values, but the
    // texts themselves are part of the format.
    writeEnumName(out, heliodonModeToString(record.mode));
    writeTriple(out, record.date.day, record.date.month, record.date.year);
    writeTriple(out, record.time.hour, record.time.minute, record.time.second);
    writeVersion(out);
    out.write(record.sun.elevation);
    out.write(record.sun.azimuth);
}

void loadHeliodonRecord(FileConfigAsset::HeliodonRecord& record, InputArchive& in) {
    if (!readVersion(in)) {
        return;
    }
    readString(in, record.name);
    record.mode = heliodonModeFromString(readEnumName(in));
    readTriple(in, record.date.day, record.date.month, record.date.year);
    readTriple(in, record.time.hour, record.time.minute, record.time.second);
    if (readVersion(in)) {
        in.read(record.sun.elevation);
        in.read(record.sun.azimuth);
    }
}

void saveViewRecord(const FileConfigAsset::ViewRecord& record, OutputArchive& out) {
    writeVersion(out);
    writeString(out, record.name);
    writeVec3(out, record.position);
    writeVec3(out, record.target);
    out.write(record.fieldOfView);
    out.write(record.heliodon);
    out.writeBool(record.lock);
    writeEnumName(out, renderTypeToString(record.type));
    // The count has a fixed 64-bit width whatever the size of size_t, and precedes the identifiers
    // so that the loader can size its list.
    out.write(static_cast<std::uint64_t>(record.hidden.size()));
    for (const foundation::Uid& id : record.hidden) {
        writeUidText(out, id);
    }
    writePath(out, record.output);
}

void loadViewRecord(FileConfigAsset::ViewRecord& record, InputArchive& in) {
    if (!readVersion(in)) {
        return;
    }
    readString(in, record.name);
    readVec3(in, record.position);
    readVec3(in, record.target);
    in.read(record.fieldOfView);
    in.read(record.heliodon);
    record.lock = in.readBool();
    record.type = renderTypeFromString(readEnumName(in));
    // Replaces earlier content with the stored number of default identifiers, which are then
    // filled in place.
    record.hidden.assign(static_cast<std::size_t>(readCount(in, 8)), foundation::Uid());
    for (foundation::Uid& id : record.hidden) {
        readUidText(in, id);
    }
    readPath(in, record.output);
}

void FileConfigAsset::save(OutputArchive& out, std::uint32_t version) const {
    // Version 1 is the only layout: for another number nothing is written, and load() likewise
    // reads nothing and keeps its members.
    if (version != 1) {
        return;
    }
    writeUriText(out, sceneGraph);
    out.writeBool(useHeliodons);
    out.write(static_cast<std::uint64_t>(heliodons.size()));
    for (const HeliodonRecord& record : heliodons) {
        saveHeliodonRecord(record, out);
    }
    out.write(static_cast<std::uint64_t>(views.size()));
    for (const ViewRecord& record : views) {
        saveViewRecord(record, out);
    }
    out.write(northAngle);
}

void FileConfigAsset::load(InputArchive& in, std::uint32_t version) {
    if (version != 1) {
        return;
    }
    readUriText(in, sceneGraph);
    useHeliodons = in.readBool();
    // Every record takes at least its version word.
    heliodons.assign(static_cast<std::size_t>(readCount(in, 4)), HeliodonRecord());
    for (HeliodonRecord& record : heliodons) {
        loadHeliodonRecord(record, in);
    }
    views.assign(static_cast<std::size_t>(readCount(in, 4)), ViewRecord());
    for (ViewRecord& record : views) {
        loadViewRecord(record, in);
    }
    // The angle lies behind both lists, so it reads correctly only if the records before it
    // consumed exactly what was written for them.
    in.read(northAngle);
}

} // namespace quorin::dawn
