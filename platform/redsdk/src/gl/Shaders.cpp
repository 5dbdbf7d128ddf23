/*
 * Holds the GLSL sources of the surface, depth, ground-sun and post-processing stages as string
 * constants, and turns sources into linked OpenGL programs. A surface program takes its fragment
 * source from surfaceFragmentSource, which switches optional parts on or off by macros, and then
 * goes through buildProgram like any other pair of sources. On the GPU the stages meet through
 * textures: the surface shader compares depths from shadow and sky maps, reads the share of sun
 * that the ground-sun shader writes, and leaves colour with coverage in alpha for the
 * post-processing shader. The C++ code keeps no state between calls; building a program needs a
 * current context.
 */
#include "gl/Shaders.h"

#include <epoxy/gl.h>

#include <vector>

namespace RED::detail::gl {

// World position, normal, texture coordinates and tangent go to surfaceFragmentShader under
// matching names, so a rename has to be made on both sides or the link fails. The normal has a
// matrix of its own because a non-uniform scale tilts normals differently from tangents, which lie
// in the surface and follow uModel itself. The w of the tangent passes through unchanged: the
// fragment shader multiplies cross(n, t) by it to choose the side of the bitangent. Nothing is
// normalised here, since interpolation between vertices would shorten unit vectors again; the
// fragment shader does it. Dropping world.w expects an affine uModel.
const char* const surfaceVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aTangent;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vTangent;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    vTangent = vec4(mat3(uModel) * aTangent.xyz, aTangent.w);
    gl_Position = uViewProjection * world;
}
)";

// Shading: 0 generic (emissive + ambient + Lambert + Phong), 1 realistic (diffuse + normalised
// Blinn-Phong from the glossiness), 2 unlit (emissive + diffuse colour). Built in variants (see
// surfaceFragmentSource): TEXTURE_MAPS 0 leaves out the reads of a material's texture maps,
// BAKED_LIGHT 0 those of a baked light volume.
const char* const surfaceFragmentShader = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vTangent;
out vec4 oColor;
const int MAX_LIGHTS = 8;
uniform int uShading;
uniform bool uHasNormals;
uniform bool uHasUvs;
uniform bool uHasTangents;
uniform bool uPerspective;
uniform vec3 uEye;
uniform vec3 uViewDirection;
uniform vec3 uEmissive;
uniform vec3 uAmbient;
uniform vec3 uDiffuse;
uniform vec3 uSpecular;
uniform float uShininess;
uniform float uSpecularScale;
uniform float uAlpha;
uniform bool uUseDiffuseMap;
uniform bool uDiffuseMapAlpha;
uniform bool uUseEmissiveMap;
uniform bool uUseReflectionMap;
uniform bool uUseBumpMap;
uniform sampler2D uDiffuseMap;
uniform sampler2D uEmissiveMap;
uniform sampler2D uReflectionMap;
uniform sampler2D uBumpMap;
uniform mat4 uDiffuseMatrix;
uniform mat4 uEmissiveMatrix;
uniform mat4 uReflectionMatrix;
uniform mat4 uBumpMatrix;
uniform vec3 uAmbientLight;
uniform int uLightCount;
uniform int uLightType[MAX_LIGHTS];
uniform vec3 uLightPosition[MAX_LIGHTS];
uniform vec3 uLightDirection[MAX_LIGHTS];
uniform vec3 uLightColor[MAX_LIGHTS];
uniform vec3 uLightSpecular[MAX_LIGHTS];
uniform int uLightAttenuation[MAX_LIGHTS];
uniform vec2 uLightCone[MAX_LIGHTS];
uniform int uLightShadow[MAX_LIGHTS];
uniform int uLightCascades[MAX_LIGHTS];
uniform mat4 uShadowMatrix[24];
uniform float uShadowTexelWorld[24];
uniform int uShadowMapLayer[24]; // the layer of uShadowMaps that holds each map
uniform sampler2DArrayShadow uShadowMaps;
uniform float uShadowTexel;
uniform sampler2D uEnvironment;
uniform vec3 uEnvironmentIrradiance[9];
uniform vec3 uSkyIrradiance[9];
uniform bool uUseIrradiance;
// Whether the scene stands on a ground (a backdrop), the radiance that ground sends up under the
// sky, the light whose shadow map says where its sun reaches the ground (-1: none), what that sun
// adds there, and the ground's height.
uniform bool uGroundBelow;
uniform vec3 uGroundRadiance;
uniform int uGroundSun;
uniform vec3 uGroundSunRadiance;
uniform float uGroundHeight;
// The share of that sun on the ground around the view, mipmapped (see groundSunFragmentShader):
// whether there is one, world to its texture coordinates, and the world size of a texel of its
// finest level.
uniform bool uUseGroundSunMap;
uniform sampler2D uGroundSunMap;
uniform mat4 uGroundSunMatrix;
uniform float uGroundSunTexel;
uniform vec3 uReflection;
uniform float uReflectionLod;
uniform float uReflectionGloss;
uniform vec3 uTransmission;
uniform float uGlassReflectance;
uniform int uPass; // 0 opaque or blended, 1 glass transmittance (multiplied), 2 glass light (added)
uniform bool uUseSkyVisibility;
uniform sampler2DArrayShadow uSkyMaps;
const int SKY_DIRECTIONS = 23;
uniform mat4 uSkyMatrix[SKY_DIRECTIONS]; // world to each sky map's texture coordinates and depth
uniform vec3 uSkyDirection[SKY_DIRECTIONS];
uniform float uSkyTexel[SKY_DIRECTIONS];
uniform bool uUseVolume;
uniform sampler3D uVolume;
uniform vec3 uVolumeOrigin;
uniform float uVolumeSpacing;
uniform vec3 uVolumeSize;

// The renderer lists the lowest ring of sky directions last, this many directions 10 degrees
// above the horizon.
const int SKY_LOW_RING = 8;

// The share of the sky a surface facing n sees, without a bake (x), and its outlook (y):
// directions of the upper sky, each weighed by how much it faces the surface, each looked up in
// its shadow map from a point two texels off the surface. The outlook is how far the surface
// sees out to the world around it: the lowest ring of directions, those before a wall, all around
// a floor or a ceiling, looked up from `drop` further down, towards the ground the surface's
// light from below comes from. Walls around it hide those directions (a room, a closed box); an
// eave or a balcony above it does not, below its edge, and a surface facing down is looked at
// from below its own slab, which the maps see edge-on along those directions, too coarsely to
// hide a point just under it. The ring counts in the share from there too. A surface facing
// straight down faces none of the directions: what the sky's harmonics still give it spreads from
// around it, and its outlook is its share. One comparison per direction, the outlook's included.
vec2 skyVisibility(vec3 n, float drop) {
    float seen = 0.0;
    float weights = 0.0;
    float outlook = 0.0;
    float outlookWeights = 0.0;
    float upright = 1.0 - length(n.xy); // 1 facing up or down, 0 a wall
    for (int k = 0; k < SKY_DIRECTIONS; ++k) {
        bool low = k >= SKY_DIRECTIONS - SKY_LOW_RING;
        float w = max(dot(n, uSkyDirection[k]), 0.0);
        float o = low ? max(dot(n.xy, uSkyDirection[k].xy), 0.0) + upright : 0.0;
        if (w <= 0.0 && o <= 0.0) {
            continue;
        }
        vec3 p = vWorld + n * (2.0 * uSkyTexel[k]);
        if (low) {
            p.z -= min(drop, 10.0 * uSkyTexel[k]);
        }
        vec3 c = (uSkyMatrix[k] * vec4(p, 1.0)).xyz;
        float s = 1.0;
        if (c.x > 0.0 && c.x < 1.0 && c.y > 0.0 && c.y < 1.0 && c.z <= 1.0) {
            // One comparison, filtered over 2 x 2 texels by the sampler itself, from a point
            // moved by half a texel in one of four ways, turn by turn over the directions (the
            // matrices make that move): the directions' stair-stepped edges fall half a texel
            // apart and average out into a smooth gradient, as a filter over each map would make
            // them, at the price of one.
            s = texture(uSkyMaps, vec4(c.xy, float(k), c.z));
        }
        seen += w * s;
        weights += w;
        outlook += o * s;
        outlookWeights += o;
    }
    float around = outlookWeights > 0.0 ? outlook / outlookWeights : 1.0;
    return vec2(weights > 0.0 ? seen / weights : around, around);
}

// The baked indirect light at the fragment for a normal, and how far inside the grid it is (1
// within the baked building, whose faces lie half a cell beyond the outer probes, fading to 0 a
// cell beyond them). Read half a cell off the surface
// along its normal, so that probes behind a wall count less.
vec3 bakedIrradiance(vec3 n, out float weight) {
    vec3 g = (vWorld + n * (0.5 * uVolumeSpacing) - uVolumeOrigin) / uVolumeSpacing;
    vec3 beyond = max(max(-g, g - (uVolumeSize - 1.0)), vec3(0.0));
    weight = clamp(2.0 - 2.0 * max(beyond.x, max(beyond.y, beyond.z)), 0.0, 1.0);
    vec3 c = clamp(g, vec3(0.0), uVolumeSize - 1.0);
    vec3 sq = n * n;
    vec3 sum = vec3(0.0);
    for (int axis = 0; axis < 3; ++axis) {
        float block = float(axis * 2 + (n[axis] < 0.0 ? 1 : 0));
        vec3 t = vec3((block * uVolumeSize.x + c.x + 0.5) / (6.0 * uVolumeSize.x), (c.y + 0.5) / uVolumeSize.y,
                      (c.z + 0.5) / uVolumeSize.z);
        sum += sq[axis] * texture(uVolume, t).rgb;
    }
    return sum;
}

const float PI = 3.14159265358979;

// The environment's radiance along a direction, blurred to the level of a roughness.
vec3 environment(vec3 d, float lod) {
    float u = atan(d.y, d.x) / (2.0 * PI);
    u = u < 0.0 ? u + 1.0 : u;
    float t = 1.0 - acos(clamp(d.z, -1.0, 1.0)) / PI;
    return textureLod(uEnvironment, vec2(u, t), lod).rgb;
}

// The irradiance of spherical-harmonic coefficients on a surface facing d.
vec3 harmonicIrradiance(vec3 c[9], vec3 d) {
    vec3 e = c[0] * 0.282095
           + c[1] * (0.488603 * d.y)
           + c[2] * (0.488603 * d.z)
           + c[3] * (0.488603 * d.x)
           + c[4] * (1.092548 * d.x * d.y)
           + c[5] * (1.092548 * d.y * d.z)
           + c[6] * (0.315392 * (3.0 * d.z * d.z - 1.0))
           + c[7] * (1.092548 * d.x * d.z)
           + c[8] * (0.546274 * (d.x * d.x - d.y * d.y));
    return max(e, vec3(0.0));
}

// The environment's irradiance on a surface facing n.
vec3 irradiance(vec3 d) {
    return harmonicIrradiance(uEnvironmentIrradiance, d);
}

vec2 mapUv(mat4 m) {
    return (m * vec4(vUv, 0.0, 1.0)).xy;
}

float height(vec2 uv) {
    return dot(texture(uBumpMap, uv).rgb, vec3(0.3333));
}

// A shadow map's comparison at c, filtered by `taps` bilinear comparisons on a grid of g x g
// points: 1, the sampler's own filter over 2 x 2 texels; 4, a tent over 3 x 3 texels from points
// half a texel apart; 9, points a texel apart weighed 1 2 1 on each axis, a smooth filter over
// 5 x 5 texels, in which a magnified map's stair-stepped edge averages out into a straight one.
// Each point is weighed (2 - |dx|) (2 - |dy|) by its offset in texels, which gives each of these
// filters. The comparisons are one loop, the only place the shadow maps are read: a software
// rasteriser runs the branches a group of fragments skips anyway, masked, so comparisons written
// out per filter and per kind of light would all be paid by every fragment. 0 taps: fully lit.
float filteredShadow(vec3 c, int layer, int taps) {
    int g = taps >= 9 ? 3 : taps >= 4 ? 2 : taps >= 1 ? 1 : 0;
    float centre = 0.5 * float(g - 1);
    float sum = 0.0;
    for (int t = 0; t < g * g; ++t) {
        vec2 d = vec2(float(t % g), float(t / g)) - centre;
        vec2 w = 2.0 - abs(d);
        sum += w.x * w.y * texture(uShadowMaps, vec4(c.xy + d * uShadowTexel, float(layer), c.z));
    }
    return g == 0 ? 1.0 : sum / float((g + 1) * (g + 1));
}

// The share of the light i that reaches the fragment. The sun looks in the first of its cascades
// that holds the fragment, from a point moved off the surface by one and a half texels of that
// cascade along the normal: no self-shadowing streaks, and shadows stay attached to their casters.
// The map and its filter are chosen first, then read once.
float shadowFactor(int i, vec3 n) {
    int layer = uLightShadow[i];
    vec3 c = vec3(0.0);
    int map = 0;
    int taps = 0;
    if (layer < 0) {
        return 1.0;
    }
    if (uLightType[i] == 2) {
        float margin = 2.0 * uShadowTexel;
        for (int k = 0; k < uLightCascades[i]; ++k) {
            vec3 p = vWorld + n * (1.5 * uShadowTexelWorld[layer + k]);
            vec4 q = uShadowMatrix[layer + k] * vec4(p, 1.0);
            vec3 ck = q.xyz * 0.5 + 0.5;
            if (ck.x > margin && ck.x < 1.0 - margin && ck.y > margin && ck.y < 1.0 - margin && ck.z <= 1.0) {
                // The nearest cascade's texels are about a pixel of the view: a tent over 3 x 3
                // texels keeps its edges straight. The farther ones cover more of the scene each,
                // their texels already smaller than what a pixel shows: the sampler's own 2 x 2
                // filter suffices there.
                c = ck;
                map = layer + k;
                taps = k == 0 ? 4 : 1;
                break;
            }
        }
    } else {
        if (uLightType[i] == 0) {
            vec3 d = vWorld - uLightPosition[i];
            vec3 a = abs(d);
            int face = (a.x >= a.y && a.x >= a.z) ? (d.x > 0.0 ? 0 : 1) : (a.y >= a.z ? (d.y > 0.0 ? 2 : 3) : (d.z > 0.0 ? 4 : 5));
            layer += face;
        }
        vec4 p = uShadowMatrix[layer] * vec4(vWorld, 1.0);
        vec3 cp = p.xyz / p.w * 0.5 + 0.5;
        // The map's depth reaches as far as its casters: a surface beyond it (the ground far off)
        // lies behind every caster, and is compared as lying at its far end.
        if (cp.x >= 0.0 && cp.x <= 1.0 && cp.y >= 0.0 && cp.y <= 1.0) {
            c = vec3(cp.xy, min(cp.z, 1.0));
            map = uShadowMapLayer[layer];
            taps = 9;
        }
    }
    return filteredShadow(c, map, taps);
}

// The share of the sun on the ground that a surface facing n looks down at: around the ground
// point as far out along its facing as the surface stands above the ground (45 degrees down; the
// point below a surface facing down), over an area as wide as what the surface sees of the
// ground spreads: about half its height for a wall, which looks at the ground ahead of it, more
// for a surface facing down, which sees the ground all around. A wall facing away from the sun
// looks down at its own shadow, and the light it has from there changes as smoothly along it as
// that area moves. One read of the mipmapped share; without it the sun counts in full.
float sunOnGroundBelow(vec3 n) {
    if (!uUseGroundSunMap) {
        return 1.0;
    }
    float above = max(vWorld.z - uGroundHeight, 0.0);
    float reach = length(n.xy);
    vec2 ahead = reach >= 1e-3 ? n.xy / reach * above : vec2(0.0);
    vec2 uv = (uGroundSunMatrix * vec4(vWorld.xy + ahead, uGroundHeight, 1.0)).xy;
    float spread = above * (0.5 + max(-n.z, 0.0));
    float lod = log2(max(spread, uGroundSunTexel) / uGroundSunTexel);
    return textureLod(uGroundSunMap, uv, lod).r;
}

void main() {
    vec3 base = uDiffuse;
    float alpha = uAlpha;
#if TEXTURE_MAPS
    if (uUseDiffuseMap && uHasUvs) {
        vec4 t = texture(uDiffuseMap, mapUv(uDiffuseMatrix));
        base *= t.rgb;
        if (uDiffuseMapAlpha) {
            alpha *= t.a;
        }
    }
#endif
    vec3 emissive = uEmissive;
#if TEXTURE_MAPS
    if (uUseEmissiveMap && uHasUvs) {
        emissive *= texture(uEmissiveMap, mapUv(uEmissiveMatrix)).rgb;
    }
#endif
    if (uShading == 2) {
        oColor = vec4(emissive + base, alpha);
        return;
    }
    vec3 v = uPerspective ? normalize(uEye - vWorld) : -uViewDirection;
    vec3 n = uHasNormals ? normalize(vNormal) : normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    if (dot(n, v) < 0.0) {
        n = -n;
    }
    vec3 geometricNormal = n;
#if TEXTURE_MAPS
    if (uUseBumpMap && uHasUvs && uHasTangents) {
        vec2 uv = mapUv(uBumpMatrix);
        vec2 texel = 1.0 / vec2(textureSize(uBumpMap, 0));
        float h = height(uv);
        float dx = height(uv + vec2(texel.x, 0.0)) - h;
        float dy = height(uv + vec2(0.0, texel.y)) - h;
        vec3 t = normalize(vTangent.xyz - n * dot(n, vTangent.xyz));
        vec3 b = cross(n, t) * vTangent.w;
        n = normalize(n - 2.0 * (dx * t + dy * b));
    }
#endif
    vec3 specularColor = uSpecular;
#if TEXTURE_MAPS
    if (uUseReflectionMap && uHasUvs) {
        specularColor *= texture(uReflectionMap, mapUv(uReflectionMatrix)).rgb;
    }
#endif
    vec3 diffuseSum = vec3(0.0);
    vec3 specularSum = vec3(0.0);
    for (int i = 0; i < uLightCount; ++i) {
        vec3 l;
        float attenuation = 1.0;
        if (uLightType[i] == 2) {
            l = -uLightDirection[i];
        } else {
            vec3 d = uLightPosition[i] - vWorld;
            float distance = length(d);
            l = d / max(distance, 1e-6);
            if (uLightAttenuation[i] == 1) {
                attenuation = 1.0 / max(distance, 1e-3);
            } else if (uLightAttenuation[i] >= 2) {
                attenuation = 1.0 / max(distance * distance, 1e-6);
            }
            if (uLightType[i] == 1) {
                float c = dot(-l, uLightDirection[i]);
                vec2 cone = uLightCone[i];
                attenuation *= cone.y - cone.x > 1e-6 ? smoothstep(cone.x, cone.y, c) : step(cone.x, c);
            }
        }
        float ndotl = dot(n, l);
        if (ndotl <= 0.0 || attenuation <= 0.0) {
            continue;
        }
        float visible = shadowFactor(i, geometricNormal);
        vec3 h = normalize(l + v);
        diffuseSum += uLightColor[i] * (attenuation * visible * ndotl);
        specularSum += uLightSpecular[i] * (attenuation * visible * ndotl * uSpecularScale *
                                            pow(max(dot(n, h), 0.0), uShininess));
    }
    vec3 skyLight = vec3(0.0);
    if (uUseIrradiance) {
        skyLight = irradiance(n);
        vec3 fromSky = min(harmonicIrradiance(uSkyIrradiance, n), skyLight);
        vec3 groundLight = vec3(0.0);
        if (uGroundBelow) {
            // Below the horizon the surface sees the scene's ground, lit by the sky and the sun,
            // not the environment's lower half: a uniform radiance over the lower half of the
            // directions gives a surface facing n its (1 - n.z) / 2.
            float below = 0.5 - 0.5 * n.z;
            vec3 ground = uGroundRadiance;
            if (uGroundSun >= 0 && below > 0.01) {
                ground += uGroundSunRadiance * sunOnGroundBelow(n);
            }
            groundLight = ground * below;
            skyLight = fromSky;
        }
        if (uUseSkyVisibility) {
            // The sky above the horizon is hidden by what the maps see; the ground's light
            // reaches the surface as far as it sees out, looked at from half way down to the
            // ground.
            float drop = uGroundBelow ? 0.5 * max(vWorld.z - uGroundHeight, 0.0) : 0.0;
            vec2 seen = skyVisibility(geometricNormal, drop);
            skyLight += fromSky * (seen.x - 1.0) + groundLight * (seen.y - 1.0);
        }
        skyLight += groundLight;
    }
    vec3 ambientLight = uAmbientLight + skyLight;
#if BAKED_LIGHT
    if (uUseVolume) {
        float inside;
        vec3 baked = bakedIrradiance(n, inside);
        ambientLight = mix(ambientLight, baked, inside);
    }
#endif
    float cosView = clamp(dot(n, v), 0.0, 1.0);
    float grazing = pow(1.0 - cosView, 5.0);
    vec3 reflectance = uReflection;
#if TEXTURE_MAPS
    if (uUseReflectionMap && uHasUvs) {
        reflectance *= texture(uReflectionMap, mapUv(uReflectionMatrix)).rgb;
    }
#endif
    bool glass = uPass != 0;
    if (glass) {
        // Clear glass: a mirror-smooth surface whose reflectance comes from its index.
        reflectance = max(reflectance, vec3(uGlassReflectance));
    }
    vec3 fresnel = vec3(0.0);
    if (max(reflectance.r, max(reflectance.g, reflectance.b)) > 0.0) {
        vec3 top = glass ? vec3(1.0) : max(reflectance, vec3(uReflectionGloss));
        fresnel = reflectance + (top - reflectance) * grazing;
    }
    if (uPass == 1) {
        oColor = vec4((vec3(1.0) - fresnel) * uTransmission, 1.0);
        return;
    }
    vec3 reflected = vec3(0.0);
    if (max(fresnel.r, max(fresnel.g, fresnel.b)) > 0.0) {
        reflected = fresnel * environment(reflect(-v, n), glass ? 0.0 : uReflectionLod);
    }
    vec3 color;
    if (uShading == 0) {
        color = emissive + uAmbient * ambientLight + base * diffuseSum + specularColor * specularSum + reflected;
    } else {
        vec3 diffuseShare = (vec3(1.0) - fresnel) * (vec3(1.0) - uTransmission);
        color = emissive + base * diffuseShare * (ambientLight + diffuseSum) + specularColor * specularSum +
                reflected;
    }
    oColor = vec4(color, glass ? 1.0 : alpha);
}
)";

// The share of the sun on the ground, one texel of the map a fragment: the ground point under the
// texel, lifted by one and a half texels of the first of the sun's cascades that holds it, read
// through a tent over 3 x 3 of that cascade's texels (four bilinear comparisons half a texel
// apart). Points that no cascade holds are counted sunlit. Drawn with postVertexShader.
const char* const groundSunFragmentShader = R"(#version 330 core
uniform mat4 uMapToWorld; // the map's texture coordinates to a world point above them
uniform vec2 uMapSize;
uniform float uGroundHeight;
uniform int uCascades;
uniform int uFirstLayer;
uniform mat4 uShadowMatrix[4];
uniform float uShadowTexelWorld[4];
uniform float uShadowTexel;
uniform sampler2DArrayShadow uShadowMaps;
out vec4 oColor;
void main() {
    vec4 w = uMapToWorld * vec4(gl_FragCoord.xy / uMapSize, 0.5, 1.0);
    vec3 p = vec3(w.xy / w.w, uGroundHeight);
    float lit = 1.0;
    for (int k = 0; k < uCascades; ++k) {
        vec4 q = uShadowMatrix[k] * vec4(p + vec3(0.0, 0.0, 1.5 * uShadowTexelWorld[k]), 1.0);
        vec3 c = q.xyz * 0.5 + 0.5;
        if (c.x > 0.0 && c.x < 1.0 && c.y > 0.0 && c.y < 1.0 && c.z <= 1.0) {
            lit = 0.0;
            for (int t = 0; t < 4; ++t) {
                vec2 d = vec2(float(t % 2), float(t / 2)) - 0.5;
                lit += 0.25 * texture(uShadowMaps, vec4(c.xy + d * uShadowTexel, float(uFirstLayer + k), c.z));
            }
            break;
        }
    }
    oColor = vec4(lit, lit, lit, 1.0);
}
)";

// Reads the position alone, at the same location 0 as surfaceVertexShader, so a vertex array laid
// out for surfaces also fits this program, its other attributes ignored. The brackets make two
// matrix-by-vector products for a vertex instead of a product of two matrices, and they take the
// same steps, model first, then view and projection, as the surface shader. Displacement added to
// one of these two shaders would have to be added to the other, or depths would no longer match
// the drawn surfaces.
const char* const depthVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
void main() {
    gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0));
}
)";

// The body is empty because the rasteriser writes the depth by itself. With no discard and no
// texture read, a triangle counts as solid over its whole area, even where the surface shader
// would take a low alpha from its diffuse map. There is no colour output either: a colour buffer
// attached and enabled for writing would receive undefined values, so this belongs with a
// depth-only target or with colour writes off.
const char* const depthFragmentShader = R"(#version 330 core
void main() {
}
)";

// Makes one triangle that covers the whole viewport out of gl_VertexID, for a draw of three
// vertices with no attributes; the core profile still wants a vertex array object bound. Vertex 0
// gives (-1, -1), vertex 1 gives (4 - 1, -1) = (3, -1) and vertex 2 gives (-1, 3). The long edge
// runs through the corner (1, 1), so the square from -1 to 1 is just covered, without the diagonal
// seam of two triangles. The order is counter-clockwise, the default front face. No coordinates
// are passed on: the fragment shaders used with it work from gl_FragCoord.
const char* const postVertexShader = R"(#version 330 core
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// Exposure, tone mapping (2 photographic, 3 exponential, 4 Reinhard with a white point), gamma.
// Alpha of the scene buffer is the coverage of geometry; the clear colour shows where it is 0.
const char* const postFragmentShader = R"(#version 330 core
uniform sampler2D uColor;
uniform ivec2 uOffset;
uniform float uExposure;
uniform int uToneMapping;
uniform float uWhite;
uniform float uInverseGamma;
uniform bool uIgnoreBackground;
uniform vec4 uClearColor;
out vec4 oColor;
void main() {
    vec4 c = texelFetch(uColor, ivec2(gl_FragCoord.xy) + uOffset, 0);
    vec3 rgb = c.rgb * uExposure;
    float luminance = dot(rgb, vec3(0.2126, 0.7152, 0.0722));
    float scale = 1.0;
    if (uToneMapping == 2) {
        scale = 1.0 / (1.0 + luminance);
    } else if (uToneMapping == 3) {
        scale = luminance > 0.0 ? (1.0 - exp(-luminance)) / luminance : 1.0;
    } else if (uToneMapping == 4) {
        scale = (1.0 + luminance / (uWhite * uWhite)) / (1.0 + luminance);
    }
    vec3 mapped = max(rgb * scale, vec3(0.0));
    if (uInverseGamma != 1.0) {
        mapped = pow(mapped, vec3(uInverseGamma));
    }
    float coverage = clamp(c.a, 0.0, 1.0);
    if (uIgnoreBackground) {
        mapped = mix(uClearColor.rgb, mapped, coverage);
    }
    oColor = vec4(mapped, mix(uClearColor.a, 1.0, coverage));
}
)";

// Builds the source of one variant of the surface shader from a mask of feature bits; bits other
// than the two tested here have no effect. Choosing by macro instead of by uniform takes the
// texture reads out of the program, where a uniform test would leave them in it. The uniforms that
// only those parts use may then be inactive: their location comes back as -1, which the glUniform
// calls silently ignore. The string belongs to the caller and must outlive any pointer taken from
// c_str(), so it has to be held at least until buildProgram returns.
std::string surfaceFragmentSource(unsigned int features) {
    const std::string source = surfaceFragmentShader;
    // GLSL lets only white space and comments come before #version, so the macros can't simply be
    // put in front of the source. The raw string opens with "#version 330 core", 17 characters, so
    // the line break is found at index 17 and afterVersion is 18, the first character of the
    // second line. This relies on the directive staying on the first line of the literal: a line
    // break or a comment line added before it would move the insertion point ahead of the
    // directive.
    const std::size_t afterVersion = source.find('\n') + 1;
    // Writes a line for a feature that is off as well, with the value 0, because the shader tests
    // these names with #if and not #ifdef: each name must be defined whatever the mask, and a bare
    // definition without a value would not do. A mask with only surfaceTextureMaps set yields
    // "#define TEXTURE_MAPS 1" followed by "#define BAKED_LIGHT 0". The names must match the #if
    // lines of surfaceFragmentShader letter for letter.
    const auto define = [features](const char* name, unsigned int feature) {
        return std::string("#define ") + name + ((features & feature) != 0 ? " 1\n" : " 0\n");
    };
    return source.substr(0, afterVersion) + define("TEXTURE_MAPS", surfaceTextureMaps) +
           define("BAKED_LIGHT", surfaceBakedLight) + source.substr(afterVersion);
}

namespace {
// Compiles one stage and returns its shader object, which the caller then has to delete, or 0
// after putting the driver's log in error. Zero can stand for failure because OpenGL never uses it
// as the name of a shader. On success error is left as it was, so callers must go by the returned
// value and not by whether error is empty.
GLuint compile(GLenum kind, const char* source, std::string& error) {
    const GLuint shader = glCreateShader(kind);
    // The null array of lengths tells OpenGL that the source ends at its zero character. The text
    // is copied during this call, so the pointer is not needed once it returns.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    // Starts as a failure on purpose: a query that raises an OpenGL error leaves its output
    // untouched, and the stage is then reported as failed instead of being judged by an
    // uninitialised value.
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The length reported by OpenGL counts the closing zero and is 0 when there is no log. The
        // extra element keeps the buffer from being empty, and the vector fills it with zeros, so
        // log.data() is a terminated string in either case. With no log, one zero byte gives an
        // empty error; with the log "abc" the length is 4, the buffer has 5 bytes, and error
        // receives the 3 characters before the first zero.
        std::vector<char> log(std::size_t(length) + 1);
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        error = log.data();
        // The log belongs to the shader object, so it has to be read before this. The shader is
        // not attached to a program yet, so it is deleted at once.
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
} // namespace

// Compiles both stages and links them, stopping at the first step that fails: it then returns 0,
// with that step's log in error and none of its objects left behind. A vertex shader that does not
// compile thus hides errors in the fragment shader until it is mended. On success the caller owns
// the program and deletes it with the context current.
unsigned int buildProgram(const char* vertexSource, const char* fragmentSource, std::string& error) {
    const GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vertex) {
        return 0;
    }
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fragment) {
        // Only the vertex shader is left to release here: compile has already deleted the fragment
        // shader that failed, and there is no program yet that could own either of them.
        glDeleteShader(vertex);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Linking matches the outputs of the vertex stage with the inputs of the fragment stage by
    // name and type, so a mismatch between two sources that each compile shows up only here. No
    // attribute or output locations need binding beforehand: the vertex shaders that take
    // attributes fix them with layout qualifiers, and a lone fragment output such as oColor goes
    // to location 0.
    glLinkProgram(program);
    // While attached, the shaders are only marked for deletion; they go when the program itself is
    // deleted. Doing this before the link status is read serves both outcomes, so the failure path
    // below has just the program to clean up. It must stay after the link, which needs the
    // attached shaders.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        // Same reading of the log as in compile, but with the program's own queries: link messages
        // are kept by the program and not by its shaders.
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(std::size_t(length) + 1);
        glGetProgramInfoLog(program, length, nullptr, log.data());
        error = log.data();
        // Comes after the log has been copied, since the log goes with the program. Deleting it
        // also detaches the two shaders, which frees them because they are already marked.
        glDeleteProgram(program);
        return 0;
    }
    // A freshly linked program has its uniforms at zero, samplers included, so they all point at
    // texture unit 0. The surface shader mixes sampler types (2D, 3D and 2D array with
    // comparison), and a draw fails when active samplers of different types share a unit, so the
    // caller has to give them separate units before the first draw.
    return program;
}

} // namespace RED::detail::gl
