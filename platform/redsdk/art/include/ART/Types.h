#pragma once

// Identifiers, enumerations and callback types of the world module.

#include "RED/Types.h"

namespace ART {

// The planets of the world; the earth is the only one.
enum PLANET_ID { PID_EARTH = 3 };

// Class identifiers understood by ART::Factory::CreateInstance (each names a singleton).
inline constexpr unsigned int CID_AssetManager = 3507619857u;
inline constexpr unsigned int CID_Observer = 2412735301u;
inline constexpr unsigned int CID_World = 1187331989u;
// Objects made by other calls of the world module, never by the factory.
inline constexpr unsigned int CID_Planet = 2875441203u;
inline constexpr unsigned int CID_Atlas = 1651903487u;
inline constexpr unsigned int CID_Geometry = 3329614021u;
inline constexpr unsigned int CID_GeometryInstance = 2034466399u;
inline constexpr unsigned int CID_Material = 901738583u;
inline constexpr unsigned int CID_Light = 4119038291u;

// Options of the world (IOptions of the world object).
enum OPTIONS {
    // Multiplies the light of the environment (ambient and background), default 1.
    OPTIONS_ENVIRONMENT_INTENSITY = 0,
    // 1 gives the sun and the geometries' lights shadow maps, 0 draws without shadows (default 1).
    OPTIONS_SHADOWS,
    // Quality of the real-time pictures: QUALITY_INTERACTIVE or QUALITY_FINAL (default interactive).
    OPTIONS_QUALITY,
    OPTIONS_SIZE
};

// Values of OPTIONS_QUALITY: the interactive view draws without multisampling; a final picture
// is drawn with 4 samples per pixel.
inline constexpr int QUALITY_INTERACTIVE = 2096;
inline constexpr int QUALITY_FINAL = 4096;

// Kinds of the world module's materials.
enum MATERIAL_KIND { MK_REALISTIC = 0, MK_EMISSIVE = 1, MK_PBR = 2, MK_WATER = 3 };

// Channels of a world-module material: each holds a value, a texture with its wrap flags, or both.
enum MATERIAL_CHANNEL {
    MC_COLOR = 0,          // diffuse (realistic), colour (emissive, water), albedo (PBR): texture
    MC_TRANSMISSION,       // value and texture
    MC_REFLECTANCE,        // value and texture
    MC_IOR,                // value and texture
    MC_GLOSSINESS,         // value and texture (1 sharp mirror, 0 fully rough)
    MC_ROUGHNESS,          // value and texture (PBR)
    MC_METALNESS,          // value and texture (PBR)
    MC_TRANSMITTANCE,      // value (water)
    MC_EMISSIVE_INTENSITY, // value (emissive)
    MC_BUMP,               // texture (a height map)
    MC_SIZE
};

// How a geometry's light takes part: baked lights only reach the global-illumination caches;
// dynamic lights are drawn by the real-time view.
enum LIGHT_BAKE_MODE { LBM_BAKED = 1, LBM_DYNAMIC = 2 };

// What a geometry holds (IGeometry::GetGeometryType).
enum GEOMETRY_TYPE { GT_MESH = 0, GT_LIGHT = 1 };

// Progress of a blocking call (atlas loading): a message and a fraction of 1.
using PROGRESS_CALLBACK = void (*)(const char* message, void* userData, float progress);
// Progress of the global-illumination bake, a fraction of 1; called on the baking thread.
using GI_PROGRESS_CALLBACK = void (*)(float progress, void* userData);

} // namespace ART
