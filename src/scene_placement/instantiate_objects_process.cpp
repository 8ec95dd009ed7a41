// Object placement: each 3D object copied from its archive's model, placed, given colliders and
// its interaction components, or reported skipped with what happened to its archive.
#include "src/scene_placement/instantiate_objects_process.h"

#include "engine/animation/animator.h"
#include "engine/core/layer_mask.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/renderer.h"
#include "src/scene_loading/asset_bundle_loader.h"
#include "src/scene_loading/orvana_object_translate_manager.h"
#include "src/scene_placement/placement_report.h"
#include "src/scene_runtime/orvana_object.h"

namespace orvana {

// Places the scene's 3D objects one after another in document order. The run loop announces each
// name on the progress bar, waits for the object's placement and then advances the bar. Placement
// waits for the archive, copies the template, poses it, gives it fresh mesh colliders and then its
// behaviour components, and ends in exactly one report, placed or skipped. Since the waits let the
// scene change, handles and the loader instance are looked up again after them instead of being
// carried across.
void InstantiateObjectsProcess::GenerateColliders(engine::GameObject& copy, bool isPickupAble) {
    engine::World& world = copy.GetWorld();
    for (engine::Collider* collider : copy.GetComponentsInChildren<engine::Collider>())
        world.Destroy(collider);
    const bool animated = copy.GetComponent<engine::Animator>() != nullptr;
    std::vector<engine::GameObject*> active;
    // The objects are gathered first and changed afterwards, so no component is added while the
    // hierarchy is still being walked.
    copy.VisitSubtree(false, [&active](engine::GameObject& object) {
        active.push_back(&object);
        return true;
    });
    engine::World::BuildScope build(world);
    for (engine::GameObject* object : active) {
        if (object->GetComponent<engine::MeshRenderer>()) {
            auto* collider = object->AddComponent<engine::MeshCollider>();
            if (auto* filter = object->GetComponent<engine::MeshFilter>())
                collider->sharedMesh = filter->sharedMesh;
            // A plain mesh is convex only on a pick-up. A skinned mesh is also convex when the
            // copy's root has an Animator, so an animated object that can't be picked up gets
            // convex skinned colliders next to non-convex plain ones.
            collider->convex = isPickupAble;
        }
        if (auto* skinned = object->GetComponent<engine::SkinnedMeshRenderer>()) {
            auto* collider = object->AddComponent<engine::MeshCollider>();
            collider->sharedMesh = skinned->sharedMesh;
            collider->convex = isPickupAble || animated;
        }
    }
}

engine::Task InstantiateObjectsProcess::Execute() {
    engine::Component* executor = data_->Executor.Get();
    if (!executor || !data_->LoadedSceneInfo)
        co_return;
    engine::Handle<OrvanaObjectTranslateManager> names =
        executor->GetWorld().FindObjectOfType<OrvanaObjectTranslateManager>();
    // The list is copied because the loop below suspends: the iteration must not depend on the
    // scene info staying in place meanwhile.
    const std::vector<Object3DModel> objects = data_->LoadedSceneInfo->assets.objects;
    if (RadialProgressBar* progress = data_->ProgressBar.Get())
        progress->SetupOuterProgressBar(static_cast<std::int32_t>(objects.size()));
    for (const Object3DModel& object : objects) {
        if (RadialProgressBar* progress = data_->ProgressBar.Get())
            progress->SetInfoText(names ? names->GetTranslatedName(object.name) : object.name);
        co_await PlaceObject(object);
        // Looked up again, as the bar may have gone while the object was being placed. Skipped
        // objects advance it too, so it still reaches the total set above.
        if (RadialProgressBar* progress = data_->ProgressBar.Get()) {
            progress->AddOutterProgress(1);
            progress->AddProgress(1);
        }
    }
}

// Takes the model by value so that the coroutine owns it across the download.
engine::Task InstantiateObjectsProcess::PlaceObject(Object3DModel model) {
    PlacementRecord record{"object",       model.id, model.name, std::nullopt,
                           model.position, nullptr,  {}};
    const std::string path = model.ArchivePath();
    AssetBundleLoader* loader = AssetBundleLoader::Instance();
    if (loader) {
        co_await loader->DownloadAssetBundle(path);
        // The loader from before the wait may no longer be the current one, or there may be none
        // by now.
        loader = AssetBundleLoader::Instance();
    }
    std::shared_ptr<const engine::Template> model_template =
        loader ? loader->GetAsset<engine::Template>(path, model.name) : nullptr;
    engine::Component* executor = data_->Executor.Get();
    if (!model_template || !executor) {
        const std::string failure = loader ? loader->FailureOf(path) : "no archive loader";
        // The archive's own failure text wins; when it is empty, the archive reported no failure
        // and the reason names the missing asset's path instead.
        record.reason = !failure.empty() ? failure : "asset not found in archive " + path;
        PlacementReport::Skipped().Invoke(record);
        co_return;
    }

    engine::World& world = executor->GetWorld();
    engine::GameObject* copy = world.Instantiate(*model_template);
    engine::Transform& transform = copy->GetTransform();
    transform.SetPosition(model.position);
    transform.SetEulerAngles(model.rotation);
    // Local scale is relative to the parent, so the order matters: the pose is written before the
    // container becomes the parent below.
    transform.SetLocalScale(model.scale);
    if (engine::GameObject* container = data_->ObjectContainer.Get())
        transform.SetParent(&container->GetTransform(), true);
    if (!model.EnablePhysic && !headsetMode)
        copy->SetLayer(engine::LayerMask::NameToLayer("PhysicIgnored"));

    GenerateColliders(*copy, model.IsPickupAble);
    {
        engine::World::BuildScope build(world);
        copy->AddComponent<OrvanaObject>()->ObjectName = model.name;
        if (model.IsPickupAble) {
            auto* pickup = copy->AddComponent<PickupInteraction>();
            pickup->PickupDistance = model.HoldDistance();
            pickup->PickupName = model.name;
        }
        // Independent of the pick-up test: a copy with an Animator that can also be picked up
        // carries both interactions.
        if (copy->GetComponent<engine::Animator>())
            copy->AddComponent<ExplodeAnimationInteraction>();
    }
    // Casts later in this frame see the new colliders.
    engine::PhysicsWorld::Of(world).SyncTransforms();
    // Set only on this path, so a skipped record keeps its null copy.
    record.copy = copy;
    PlacementReport::Placed().Invoke(record);
}

}  // namespace orvana
