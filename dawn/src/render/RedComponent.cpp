/*
 * Links a component's two transforms to their shapes and takes them out of the kit's scene graph
 * again. Both set and setAuxiliary go through replaceChild, which changes the child in the kit and
 * the shared pointer that holds it together, so that the two agree. The destructor undoes the
 * links from the top down: first the root's hold on a transform, then the transform's hold on its
 * shape, then the pointers.
 */
#include "render/RedComponent.h"

#include "render/zavovi/REDhelpers.h"

#include "RED/Types.h"

#include "foundation/diagnostics/Log.h"

namespace quorin::dawn {

namespace {

// Hangs `object` under `transform` in place of its one child.
void replaceChild(RED::ITransformShape* transform, std::shared_ptr<RED::Object>& held,
                  std::shared_ptr<RED::Object> object, const char* function) {
    // Without a transform there is no graph to change, so the object is only held.
    if (transform == nullptr) {
        held = std::move(object);
        return;
    }
    const RED::State state = zavovi::ResourceManager::state();
    const int count = zavovi::childrenCount(transform);
    foundation::axiom(1 >= count, {"dawn/src/render/RedComponent", function, 0}, "1 >= childrenCount");
    if (count == 1) {
        zavovi::detail::verifyHelper(transform->RemoveChild(0, RED_SHP_DAG_UPDATE, state),
                                     "transform->RemoveChild(0, RED_SHP_DAG_UPDATE, state)");
    }
    // The old object is let go only here, after the kit was told to drop the child, so `held`
    // still shares it during RemoveChild. An empty object ends the swap with no child.
    held = std::move(object);
    if (held) {
        zavovi::detail::verifyHelper(transform->AddChild(held, RED_SHP_DAG_UPDATE, state),
                                     "transform->AddChild(pointer, RED_SHP_DAG_UPDATE, state)");
    }
}

// Takes `transform` off the root that holds it.
void detachFromParent(RED::ITransformShape* transform) {
    const int count = zavovi::parentsCount(transform);
    foundation::axiom(1 >= count, {"dawn/src/render/RedComponent", "quorin::dawn::RedComponent::~RedComponent", 0},
                      "1 >= parentsCount");
    // With no parent the transform hangs under no root, and there is nothing to undo.
    if (count != 1) {
        return;
    }
    RED::Object* parent = zavovi::parent(transform, 0);
    auto* root = parent != nullptr ? parent->As<RED::ITransformShape>() : nullptr;
    if (root == nullptr) {
        return;
    }
    zavovi::detail::verifyHelper(root->RemoveChild(transform->As<RED::Object>(), RED_SHP_DAG_UPDATE,
                                                   zavovi::ResourceManager::state()),
                                 "root->RemoveChild(transform->As<RED::Object>(), RED_SHP_DAG_UPDATE, "
                                 "zavovi::ResourceManager::state())");
}

} // namespace

RedComponent::RedComponent()
    : transform(zavovi::REDFactory::create<RED::ITransformShape>(RED::CID_TransformShape)),
      transformAuxiliary(zavovi::REDFactory::create<RED::ITransformShape>(RED::CID_TransformShape)) {}

RedComponent::~RedComponent() {
    // The null check must stay: detachFromParent uses its argument unchecked.
    if (transform) {
        detachFromParent(transform.get());
        set({});
    }
    if (transformAuxiliary) {
        detachFromParent(transformAuxiliary.get());
        setAuxiliary({});
    }
    pointerAuxiliary.reset();
    pointer.reset();
    transformAuxiliary.reset();
    transform.reset();
}

void RedComponent::set(std::shared_ptr<RED::Object> object) {
    replaceChild(transform.get(), pointer, std::move(object), "quorin::dawn::RedComponent::set");
}

void RedComponent::setAuxiliary(std::shared_ptr<RED::Object> object) {
    replaceChild(transformAuxiliary.get(), pointerAuxiliary, std::move(object),
                 "quorin::dawn::RedComponent::setAuxiliary");
}

} // namespace quorin::dawn
