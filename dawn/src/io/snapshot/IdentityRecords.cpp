/*
 * Maps the identity components to their snapshot bytes, one write and read pair per type, chosen
 * by overload. The address and the thumbnails go straight to shared helpers, while name, script
 * and counter put a version word in front of their single field.
 */
#include "io/snapshot/IdentityRecords.h"

#include "document/Uri.h"
#include "document/components/SharedComponents.h"
#include "io/Thumbnail.h"

namespace quorin::dawn {

void writeRecord(OutputArchive& out, const Uri& uri) {
    writeUriText(out, uri);
}

void readRecord(InputArchive& in, Uri& uri) {
    // Cleared first, so that an address already held cannot outlast a text that does not parse.
    uri = Uri();
    readUriText(in, uri);
}

void writeRecord(OutputArchive& out, const ThumbnailImpl& thumbnail) {
    writeThumbnailBlob(out, thumbnail);
}

void readRecord(InputArchive& in, ThumbnailImpl& thumbnail) {
    readThumbnailBlob(in, thumbnail);
}

void writeRecord(OutputArchive& out, const TimedThumbnailImpl& thumbnail) {
    writeThumbnailBlob(out, thumbnail);
}

void readRecord(InputArchive& in, TimedThumbnailImpl& thumbnail) {
    readThumbnailBlob(in, thumbnail);
    // The blob carries no time, so a reused object would otherwise keep its old one.
    thumbnail.setTime(0.0);
}

void writeRecord(OutputArchive& out, const NameComponent& name) {
    writeVersion(out);
    writeString(out, name.name);
}

void readRecord(InputArchive& in, NameComponent& name) {
    // When the version is not accepted, the name stays as it was.
    if (readVersion(in)) {
        readString(in, name.name);
    }
}

void writeRecord(OutputArchive& out, const ScriptComponent& script) {
    writeVersion(out);
    writeString(out, script.code);
}

void readRecord(InputArchive& in, ScriptComponent& script) {
    if (readVersion(in)) {
        readString(in, script.code);
    }
}

void writeRecord(OutputArchive& out, const Counter& counter) {
    writeVersion(out);
    out.write(counter.count);
}

void readRecord(InputArchive& in, Counter& counter) {
    if (readVersion(in)) {
        in.read(counter.count);
    }
}

} // namespace quorin::dawn
