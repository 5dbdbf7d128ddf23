/*
 * Flattens the shape graph of a viewpoint into the plain lists that drawing code works from. A
 * recursive walk goes depth first, drops whole branches by layer, and passes the matrix and the
 * material down until it reaches shapes that are not transforms, which it hands to a callback.
 * collectScene runs that walk with a callback that sorts leaves by kind into meshes, lines and
 * lights, adds up the ambient light and grows the scene's bounds. The lists keep the order of the
 * walk.
 */
#include "window/SceneWalker.h"

#include "image/PhysicalSky.h"
#include "material/MaterialImpl.h"
#include "scene/LineShapeImpl.h"
#include "scene/TransformShapeImpl.h"
#include "scene/ViewpointImpl.h"

#include <algorithm>
#include <cmath>

namespace RED::detail {

namespace {
// One Walker serves one walk. path and matrices are a single pair of stacks shared by all levels
// of the recursion, so a visitor that wants to keep their contents must copy them during the
// visit.
struct Walker {
    const LayerSet& viewLayers;
    const LayerSet* extra;
    const std::function<void(const LeafVisit&)>& visit;
    std::vector<const ShapeImpl*> path;
    std::vector<Matrix> matrices;

    void walk(const ShapeImpl* shape, const Matrix& parentWorld, MaterialImpl* inherited) {
        const LayerSet& layers = shape->GetLayerSet();
        // A shape that fails a test hides its whole subtree, since its children are reached only
        // through it. Returning before the push keeps the stacks balanced.
        if (!layers.Intersects(viewLayers) || (extra && !layers.Intersects(*extra))) {
            return;
        }
        MaterialImpl* own = shape->material();
        MaterialImpl* material = own ? own : inherited;
        path.push_back(shape);
        if (shape->kind() == ShapeKind::Transform) {
            const Matrix& local = static_cast<const TransformShapeImpl*>(shape)->GetMatrix();
            matrices.push_back(local);
            const Matrix world = parentWorld * local;
            for (const ShapeImpl* child : shape->children()) {
                walk(child, world, material);
            }
            matrices.pop_back();
        } else {
            // The leaf record points at the caller's matrix and at the walker's stacks, so it must
            // not outlive the call.
            const LeafVisit leaf{shape, &parentWorld, material, &path, &matrices};
            visit(leaf);
        }
        path.pop_back();
    }
};

LightItem lightItem(const LightShapeImpl& light, const Matrix& world) {
    const LightData& data = light.data();
    LightItem item;
    item.shape = &light;
    item.kind = data.kind;
    item.color = data.diffuse * data.intensity;
    item.specular = data.specular * data.intensity;
    item.attenuation = data.attenuation;
    item.position = world.TransformPoint(data.position);
    // The matrix may scale, so the unit length is restored after the transform and not before.
    Vector3 direction = world.TransformDirection(data.direction);
    direction.Normalize();
    item.direction = direction;
    // The cosine falls as the angle grows, so the outer one is the smaller: an inner angle of 60
    // degrees with a falloff of 30 gives 0.5 and 0.
    item.cosInner = std::cos(data.innerAngle);
    item.cosOuter = std::cos(data.innerAngle + data.falloffAngle);
    item.shadowMap = data.renderModes[RM_SHADOW_CASTER] != 0 && data.renderModes[RM_SHADOW_MAP] != 0;
    item.shadowBias = data.shadowBias;
    return item;
}

// A sky seen by the real-time renderer: its mean radiance over the upper hemisphere as ambient.
Color skyAmbient(const LightShapeImpl& sky) {
    if (!sky.sky().physical) {
        return Color::BLACK;
    }
    Color sum = Color::BLACK;
    int count = 0;
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The samples sit at cell centres: the first coordinate runs from 0.0625 to 0.9375 in
            // 8 steps, the second from 0.5625 to 0.9375 in 4, which keeps it above one half.
            const Vector3 direction = sphericalDirection((i + 0.5) / 8.0, 0.5 + (j + 0.5) / 8.0);
            sum = sum + skyRadiance(sky.sky(), direction);
            ++count;
        }
    }
    // Irradiance of a cosine-weighted hemisphere of that mean radiance (pi cancels the kit's
    // convention of radiance without 1/pi).
    Color mean = sum * (1.0 / count);
    // Alpha is set last, so that neither the sum nor the scaling shows in it.
    mean.A = 1.0f;
    return mean;
}
} // namespace

void walkViewpoint(const ViewpointImpl& viewpoint, const LayerSet* extra,
                   const std::function<void(const LeafVisit&)>& visit) {
    Walker walker{viewpoint.GetLayerSet(), extra, visit, {}, {}};
    for (const ShapeImpl* root : viewpoint.roots()) {
        walker.walk(root, Matrix::IDENTITY, nullptr);
    }
}

SceneList collectScene(const ViewpointImpl& viewpoint) {
    SceneList scene;
    const LayerSet& viewLayers = viewpoint.GetLayerSet();
    walkViewpoint(viewpoint, nullptr, [&](const LeafVisit& visit) {
        MaterialImpl* material = visit.material;
        // A leaf without a material is kept. The test stands before the switch, so it applies to
        // lights as well as to geometry.
        if (material && !material->data().visibleLayers.Intersects(viewLayers)) {
            return;
        }
        switch (visit.leaf->kind()) {
        case ShapeKind::Mesh: {
            const auto* mesh = static_cast<const MeshShapeImpl*>(visit.leaf);
            if (mesh->triangleCount() == 0 || !mesh->channel(MCL_VERTEX)) {
                return;
            }
            DrawItem item{visit.leaf, *visit.world, material, mesh->bounds().transformed(*visit.world)};
            // The path reaches from the root to the leaf, so one backdrop transform at any height
            // above the mesh is enough.
            item.backdrop = std::any_of(visit.path->begin(), visit.path->end(), [](const ShapeImpl* shape) {
                return shape->kind() == ShapeKind::Transform &&
                       static_cast<const TransformShapeImpl*>(shape)->IsBackdrop();
            });
            scene.bounds.add(item.worldBounds);
            scene.triangles += mesh->triangleCount();
            scene.meshes.push_back(std::move(item));
            return;
        }
        case ShapeKind::Line: {
            const auto* line = static_cast<const LineShapeImpl*>(visit.leaf);
            if (line->segmentCount() == 0 || !line->vertices()) {
                return;
            }
            DrawItem item{visit.leaf, *visit.world, material, line->bounds().transformed(*visit.world)};
            scene.bounds.add(item.worldBounds);
            scene.lines.push_back(std::move(item));
            return;
        }
        case ShapeKind::Light: {
            const auto* light = static_cast<const LightShapeImpl*>(visit.leaf);
            if (light->GetRenderMode(RM_ACTIVATED) == 0) {
                return;
            }
            if (light->data().kind == LightKind::Ambient) {
                scene.ambient = scene.ambient + light->data().diffuse * light->data().intensity;
            } else if (light->data().kind == LightKind::Sky) {
                const Color share = skyAmbient(*light);
                scene.ambient = scene.ambient + share;
                // Each active sky adds to the ambient sum, but the first one met becomes the
                // environment. Its share is stored apart so that it can be told from the rest of
                // the sum.
                if (!scene.sky) {
                    scene.sky = light;
                    scene.skyAmbient = share;
                }
            } else {
                scene.lights.push_back(lightItem(*light, *visit.world));
            }
            return;
        }
        default:
            return;
        }
    });
    scene.ambient.A = 1.0f;
    return scene;
}

} // namespace RED::detail
