#pragma once

#include "RED/Object.h"

namespace RED {

class String;

// Image files and pixel-format conversion. Files are read and written through FreeImage: PNG,
// JPEG, TIFF, BMP (bytes) and HDR, EXR (floats), chosen by the file extension.
class ImageTools {
public:
    // Loads a file into a 2D image, converted to format. verticalFlip stores the file's top row
    // last (the image's own bottom-first order); localOnly leaves the texture alone.
    static RED_RC Load(ObjectRef image, const String& path, FORMAT format, bool verticalFlip, bool localOnly,
                       TARGET target, const State& state);
    // Saves the image's local pixels (fromLocal true; otherwise they are read back from the texture
    // first). verticalFlip writes the image's last row first, so a bottom-first image appears the
    // right way up. includeAlpha keeps an alpha channel where the file format has one; quality in
    // [0, 1] sets the JPEG quality.
    static RED_RC Save(ObjectRef image, bool fromLocal, const String& path, bool verticalFlip,
                       bool includeAlpha, float quality);
    // Gives destination the local pixels of source converted to format.
    static RED_RC ConvertFormat(ObjectRef destination, ObjectRef source, bool fromLocal, FORMAT format);

    // Bytes per pixel of a format, 0 for an unknown one.
    static int GetPixelSize(FORMAT format);
};

} // namespace RED
