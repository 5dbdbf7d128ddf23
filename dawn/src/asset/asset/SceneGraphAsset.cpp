/*
 * Writes and reads an imported hierarchy: the groups, then two maps from definition address to
 * placed records. Groups and records carry a version of their own besides the asset's. The fields
 * have no tags, so the reading order must mirror the writing order exactly. The map templates are
 * shared, and the record type selects the matching writeRecord or readRecord overload.
 */
#include "asset/asset/SceneGraphAsset.h"

#include "asset/AssetEncodings.h"

namespace quorin::dawn {
namespace {

void writeRecord(OutputArchive& out, const SceneGraphAsset::Node& node) {
    writeVersion(out);
    writeString(out, node.name);
    writeTransform(out, node.transform);
    out.writeBool(node.visible);
    writeUidText(out, node.parent);
    writeUidText(out, node.instance);
}

void readRecord(InputArchive& in, SceneGraphAsset::Node& node) {
    // A refused version leaves the record with its default values.
    if (!readVersion(in)) {
        return;
    }
    readString(in, node.name);
    readTransform(in, node.transform);
    node.visible = in.readBool();
    readUidText(in, node.parent);
    readUidText(in, node.instance);
}

// The order differs from Node's: here both identifiers precede the geometry.
void writeRecord(OutputArchive& out, const SceneGraphAsset::TargetedNode& node) {
    writeVersion(out);
    writeString(out, node.name);
    writeUidText(out, node.parent);
    writeUidText(out, node.instance);
    writeVec3(out, node.position);
    writeVec3(out, node.target);
}

void readRecord(InputArchive& in, SceneGraphAsset::TargetedNode& node) {
    if (!readVersion(in)) {
        return;
    }
    readString(in, node.name);
    readUidText(in, node.parent);
    readUidText(in, node.instance);
    readVec3(in, node.position);
    readVec3(in, node.target);
}

template <typename Record>
void writeMap(OutputArchive& out, const std::unordered_map<Uri, std::vector<Record>>& map) {
    out.write(static_cast<std::uint64_t>(map.size()));
    // An unordered map sets this order, so equal graphs may produce different bytes.
    for (const auto& [key, records] : map) {
        writeUriText(out, key);
        out.write(static_cast<std::uint64_t>(records.size()));
        for (const Record& record : records) {
            writeRecord(out, record);
        }
    }
}

// Keys are added in the order read; a key read twice keeps the records read first.
template <typename Record> void readMap(InputArchive& in, std::unordered_map<Uri, std::vector<Record>>& map) {
    map.clear();
    // A key takes at least its length word and its record count.
    const std::uint64_t keys = readCount(in, 16);
    for (std::uint64_t k = 0; k < keys; ++k) {
        Uri key;
        readUriText(in, key);
        // As with the keys, the second argument is the least size of one item; the 16 above is 8
        // bytes of length plus 8 of count.
        std::vector<Record> records(static_cast<std::size_t>(readCount(in, 4)));
        for (Record& record : records) {
            readRecord(in, record);
        }
        // The records of a repeated key are dropped only after being read, which keeps the archive
        // position in step.
        map.emplace(std::move(key), std::move(records));
    }
}

} // namespace

SceneGraphAsset::SceneGraphAsset(const AssetDescriptor& descriptor) : BaseAsset(descriptor) {
    // Bucket count and load factor influence iteration order, and with it the order in which save
    // writes the keys.
    nodes.rehash(8);
    nodes.max_load_factor(1.0f);
    targetedNodes.rehash(8);
    targetedNodes.max_load_factor(1.0f);
}

void SceneGraphAsset::save(OutputArchive& out, std::uint32_t version) const {
    if (version != 1) {
        return;
    }
    out.write(static_cast<std::uint64_t>(groups.size()));
    for (const Group& group : groups) {
        writeVersion(out);
        writeString(out, group.name);
        writeUidText(out, group.id);
    }
    writeMap(out, nodes);
    writeMap(out, targetedNodes);
}

void SceneGraphAsset::load(InputArchive& in, std::uint32_t version) {
    if (version != 1) {
        return;
    }
    // Assigning fresh groups discards earlier content, so a group whose version is refused stays
    // empty.
    groups.assign(static_cast<std::size_t>(readCount(in, 4)), Group());
    for (Group& group : groups) {
        if (readVersion(in)) {
            readString(in, group.name);
            readUidText(in, group.id);
        }
    }
    readMap(in, nodes);
    readMap(in, targetedNodes);
}

} // namespace quorin::dawn
