#pragma once

// Return codes, transaction states, enumerations and class identifiers of the rendering kit.

#include <concepts>
#include <cstdint>

// Every kit call answers a code: RED_OK, or RED_NOTHING_CHANGED for a call that succeeded without
// changing anything; every other value is a failure, described by RED::GetREDErrorMessage.
using RED_RC = unsigned int;

inline constexpr RED_RC RED_OK = 0;
inline constexpr RED_RC RED_FAIL = 1;
inline constexpr RED_RC RED_ALLOC_FAILURE = 2;
inline constexpr RED_RC RED_BAD_PARAM = 3;
inline constexpr RED_RC RED_INVALID_OBJECT = 4;
inline constexpr RED_RC RED_INIT_FAILED = 5;
inline constexpr RED_RC RED_NO_CONTEXT = 6;
inline constexpr RED_RC RED_FILE_NOT_FOUND = 7;
inline constexpr RED_RC RED_FILE_DATA_ERROR = 8;
inline constexpr RED_RC RED_FILE_WRITE_ERROR = 9;
inline constexpr RED_RC RED_UNSUPPORTED_FORMAT = 10;
inline constexpr RED_RC RED_GL_ERROR = 11;
inline constexpr RED_RC RED_NOTHING_CHANGED = 12;
inline constexpr RED_RC RED_NOT_IMPLEMENTED = 13;
inline constexpr RED_RC RED_NOT_FOUND = 14;
inline constexpr RED_RC RED_WORKFLOW_ERROR = 15;

// Flags of the shape-graph edits: DAG_UPDATE refreshes the bounds of the parents at once.
inline constexpr int RED_SHP_DAG_NO_UPDATE = 0;
inline constexpr int RED_SHP_DAG_UPDATE = 1;

namespace RED {

// A transaction state. Changes carry the state of the transaction they belong to; the read-only
// state (0xFFFFFFFF) is used by queries. The kit applies changes at once and uses the state
// number only to tell transactions apart (see README).
class State {
public:
    static constexpr std::uint32_t READ_ONLY = 0xFFFFFFFFu;

    constexpr State() = default;
    template <std::integral T> constexpr State(T number) : m_number(static_cast<std::uint32_t>(number)) {}

    [[nodiscard]] constexpr std::uint32_t GetNumber() const { return m_number; }
    [[nodiscard]] constexpr bool IsReadOnly() const { return m_number == READ_ONLY; }
    constexpr bool operator==(const State&) const = default;

private:
    std::uint32_t m_number = READ_ONLY;
};

enum MESH_CHANNEL {
    MCL_VERTEX = 0,
    MCL_USER0 = 1,
    MCL_NORMAL = 2,
    MCL_COLOR = 3,
    MCL_USER1 = 4,
    MCL_USER2 = 5,
    MCL_USER3 = 6,
    MCL_USER4 = 7,
    MCL_TEX0 = 8,
    MCL_TEX1 = 9,
    MCL_TEX2 = 10,
    MCL_TEX3 = 11,
    MCL_TEX4 = 12,
    MCL_TEX5 = 13,
    MCL_TEX6 = 14,
    MCL_TEX7 = 15,
    MCL_SIZE = 16
};

enum MESH_FORMAT { MFT_ZERO = 0, MFT_UBYTE = 1, MFT_SHORT = 2, MFT_INT = 3, MFT_FLOAT = 4, MFT_DOUBLE = 5 };

enum RENDER_MODE {
    RM_SHADOW_CASTER = 0,
    RM_ACTIVATED = 1,
    RM_ENLIGHTEN_VOLUME = 2,
    RM_SHADOW_RECEIVER = 3,
    RM_SHADOW_MAP = 4,
    RM_SIZE = 5
};

// Light fall-off laws: the light's intensity divided by nothing, the distance or its square.
enum ATTENUATION { ATN_NONE = 0, ATN_LINEAR = 1, ATN_QUADRATIC = 2, ATN_PHYSICAL = 5 };

enum TARGET { TGT_TEX_1D = 1, TGT_TEX_2D = 2, TGT_TEX_RECT = 3, TGT_TEX_CUBE = 4 };

// Pixel formats: 1 and 2 are bytes (RGBA8, RGB8), 3 to 5 single-precision floats.
enum FORMAT { FMT_RGBA = 1, FMT_RGB = 2, FMT_FLOAT = 3, FMT_FLOAT_RGBA = 4, FMT_FLOAT_RGB = 5 };

enum ENV_TYPE { ENV_SPHERICAL = 1, ENV_CYLINDRICAL = 2 };

enum WRAP_MODE {
    WM_REPEAT = 1,
    WM_CLAMP = 2,
    WM_CLAMP_TO_EDGE = 3,
    WM_CLAMP_TO_BORDER = 4,
    WM_MIRRORED_REPEAT = 5
};

enum FILTER_MODE { FM_NEAREST = 0, FM_LINEAR = 1, FM_LINEAR_MIPMAP_LINEAR = 2 };

enum MIPMAP_MODE { MM_NONE = 0, MM_BUILD = 1 };

// AM_OPAQUE makes a texture's alpha 1 whatever its pixels hold.
enum ALPHA_MODE { AM_KEEP = 1, AM_OPAQUE = 2 };

// Tone-mapping operators of the post-processing; 4 is Reinhard's operator with a white point.
enum TONE_MAPPING {
    TMO_NONE = 0,
    TMO_EXPOSURE = 1,
    TMO_PHOTOGRAPHIC = 2,
    TMO_EXPONENTIAL = 3,
    TMO_REINHARD_WHITE = 4
};

// What a picked shape path hit.
enum PICK_KIND { PK_TRIANGLE = 0, PK_LINE = 1, PK_POINT = 2 };

enum OPTIONS {
    OPTIONS_TONE_MAPPING_IGNORE_BACKGROUND = 0,
    OPTIONS_RAY_PRIMARY,
    OPTIONS_RAY_TRANSPARENCY,
    OPTIONS_RAY_REFRACTIONS,
    OPTIONS_RAY_REFLECTIONS,
    OPTIONS_RAY_SHADOWS,
    OPTIONS_RAY_CUTOFF,
    OPTIONS_RAY_USE_EMBREE,
    OPTIONS_RAY_FORCE_EMBREE,
    OPTIONS_LIGHT_CUTOFF,
    OPTIONS_RAY_ENABLE_GLOSSY_EFFECTS,
    OPTIONS_RAY_ENABLE_AREA_SAMPLING,
    OPTIONS_RAY_LIGHTS_SAMPLING_RATE,
    OPTIONS_RAY_GLOSSY_SAMPLING_RATE,
    OPTIONS_SHADOW_MAP_DEPTH,
    OPTIONS_RAY_GI,
    OPTIONS_RAY_GI_ERROR,
    OPTIONS_RAY_GI_ESTIMATOR_SAMPLING_RATE,
    OPTIONS_RAY_GI_ESTIMATOR_INTERP_SAMPLES_COUNT,
    OPTIONS_RAY_GI_CACHE_PASSES_COUNT,
    OPTIONS_RAY_GI_CACHE_HEMI_SAMPLING_RATE,
    OPTIONS_RAY_GI_CACHE_INTERP_SAMPLES_COUNT,
    OPTIONS_RAY_GI_CACHE_TOLERANCE_DISTANCE,
    OPTIONS_RAY_GI_CACHE_TOLERANCE_NORMAL,
    OPTIONS_RAY_GI_CACHE_PRECISE,
    OPTIONS_RAY_GI_FOR_GLOSSINESS,
    OPTIONS_RAY_GI_FOR_LIGHTING,
    OPTIONS_SIZE
};

// Class identifiers understood by RED::Factory::CreateInstance.
inline constexpr unsigned int CID_TransformShape = 2035526615u;
inline constexpr unsigned int CID_LightShape = 171356432u;
inline constexpr unsigned int CID_MeshShape = 2527523356u;
inline constexpr unsigned int CID_LineShape = 901436824u;
inline constexpr unsigned int CID_Viewpoint = 3944335845u;
inline constexpr unsigned int CID_ResourceManager = 3155468215u;
// Objects made by other kit calls, never by the factory.
inline constexpr unsigned int CID_Window = 1318051097u;
inline constexpr unsigned int CID_ViewpointRenderList = 2216840931u;
inline constexpr unsigned int CID_Image2D = 3582215329u;
inline constexpr unsigned int CID_ImageCube = 1740362401u;
inline constexpr unsigned int CID_Material = 2920144917u;
inline constexpr unsigned int CID_MaterialController = 609121339u;
inline constexpr unsigned int CID_MaterialControllerProperty = 4040123291u;

} // namespace RED
