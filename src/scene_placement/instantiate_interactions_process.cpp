// Interaction placement: each interaction copied from its kind's template, configured with the
// document's settings and the media of the earlier steps, and registered, one a frame.
#include "src/scene_placement/instantiate_interactions_process.h"

#include <filesystem>

#include "engine/audio/audio_clip.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/ui.h"
#include "src/scene_placement/placement_report.h"
#include "src/scene_placement/vertex_calculator.h"
#include "src/scene_runtime/custom_image_interaction.h"
#include "src/scene_runtime/popup_interactions.h"
#include "src/scene_runtime/portal_interaction.h"
#include "src/scene_runtime/stand_point_interaction.h"
#include "src/video/video360_interaction.h"
#include "src/video/video_interaction.h"

namespace orvana {
namespace {

// The first downloaded video whose path contains the interaction's decimal id; empty when none.
std::string FirstVideoPath(const std::vector<std::string>& paths, int id) {
    // The order of the paths decides between several matches: for id 1, "12.mp4" wins over "1.mp4"
    // if it is listed earlier.
    for (const std::string& path : paths) {
        if (FileNameContainsId(path, id))
            return path;
    }
    return {};
}

std::string FileName(const std::string& path) {
    // An empty path, meaning no video matched, gives an empty title; "SavedVideos/7_intro.mp4"
    // gives "7_intro.mp4".
    return path.empty() ? std::string() : std::filesystem::path(path).filename().string();
}

// Looks the facade up by its object's name in the given world. Null when the object or its
// component is absent, so callers must test the result.
template <typename Facade>
Facade* NamedFacade(engine::World& world) {
    engine::GameObject* object = world.Find(Facade::kObjectName);
    return object ? object->GetComponent<Facade>() : nullptr;
}

// Null when the copy has no child of that name or the child carries no Video.
Video* PlayerChild(engine::GameObject& copy) {
    engine::Transform* child = copy.GetTransform().Find(VideoInteraction::kPlayerObjectName);
    return child ? child->GetGameObject().GetComponent<Video>() : nullptr;
}

}  // namespace

// Runs as a coroutine that places one interaction, reports it and then waits a frame. The facades
// are initialized only after the loop, when every placed interaction has been configured.
engine::Task InstantiateInteractionsProcess::Execute() {
    if (!data_->LoadedSceneInfo || !data_->Executor)
        co_return;
    // Kept in a member because Configure needs the objects to turn a stand point's linked ids into
    // names.
    objects_ = data_->LoadedSceneInfo->assets.objects;
    // A copy, so the loop's references stay valid across the frame waits even if the loaded scene
    // is replaced meanwhile.
    const std::vector<InteractionModel> interactions = data_->LoadedSceneInfo->assets.interactions;
    if (RadialProgressBar* progress = data_->ProgressBar.Get())
        progress->SetupOuterProgressBar(static_cast<std::int32_t>(interactions.size()));
    for (const InteractionModel& model : interactions) {
        if (RadialProgressBar* progress = data_->ProgressBar.Get())
            progress->SetInfoText(model.name);
        PlacementRecord record{"interaction",  model.id, model.name, model.Type,
                               model.position, nullptr,  {}};
        // Fetched again for each interaction because the executor may have gone during the last
        // frame wait. Leaving here also skips the clearing and facade initialization after the
        // loop.
        engine::Component* executor = data_->Executor.Get();
        if (!executor)
            co_return;
        engine::World& world = executor->GetWorld();
        const std::optional<std::string_view> path = InteractionTemplatePath(model.Type);
        // Null in two cases, which the skip report tells apart: the kind has no template path, or
        // the path is known but nothing was loaded for it.
        const engine::Template* interaction_template = path ? world.LoadTemplate(*path) : nullptr;
        if (!interaction_template) {
            record.reason = path ? "no template " + std::string(*path) : "kind without a template";
            PlacementReport::Skipped().Invoke(record);
        } else {
            engine::GameObject* copy = world.Instantiate(*interaction_template);
            copy->SetTag(std::string(kInteractionTag));
            engine::Transform& transform = copy->GetTransform();
            transform.SetPosition(model.position);
            transform.SetEulerAngles(model.rotation);
            transform.SetLocalScale(model.scale);
            // The result can be ignored: only kinds 0 to 7 have a template path, and Configure
            // handles all of these.
            Configure(*copy, model);
            // Comes after the pose and components are set and before the report, so Placed
            // listeners run with the physics world already synchronized.
            engine::PhysicsWorld::Of(world).SyncTransforms();
            record.copy = copy;
            PlacementReport::Placed().Invoke(record);
            // Only placed interactions cost a frame; skipped ones go straight on to the next
            // entry.
            co_await engine::NextFrame{};
        }
        if (RadialProgressBar* progress = data_->ProgressBar.Get()) {
            // Skipped interactions count too, so the outer bar still reaches the total set from
            // interactions.size().
            progress->AddOutterProgress(1);
            progress->AddProgress(1);
        }
    }
    // Must wait until the loop ends, since each gallery is handed a pointer to this shared store.
    data_->DecodedPictures.clear();  // those no gallery took
    if (StandPointFacade* standPoints = StandPointFacade::Instance())
        standPoints->Initialize();
    if (engine::Component* executor = data_->Executor.Get()) {
        if (VideoFacade* videos = NamedFacade<VideoFacade>(executor->GetWorld()))
            videos->Initialize();
    }
}

// Adds the copy to the container's vertex counter and interaction registry. Either component may
// be absent without affecting the other; without a container nothing is recorded.
void InstantiateInteractionsProcess::Register(engine::GameObject& copy) {
    engine::GameObject* container = data_->InteractionContainer.Get();
    if (!container)
        return;
    if (auto* counter = container->GetComponent<InteractionObjectVertexCounter>())
        counter->RegisterInteractionMeshToVertexCounter(copy);
    if (auto* registry = container->GetComponent<InteractionObjectContainer>())
        registry->RegisterInteraction(&copy);
}

bool InstantiateInteractionsProcess::Configure(engine::GameObject& copy,
                                               const InteractionModel& model) {
    engine::World& world = copy.GetWorld();
    // Stays alive until Configure returns, so adding components, setting them up and registering
    // the copy all happen inside one build scope.
    engine::World::BuildScope build(world);
    switch (static_cast<InteractionKind>(model.Type)) {
        case InteractionKind::PopupInfo: {
            copy.AddComponent<PopupInfoInteraction>();
            copy.AddComponent<PopupQuizInteraction>()->setAnchorId(model.id);
            if (auto* text = copy.GetComponentInChildren<engine::Text>(true))
                text->SetText(model.data);
            if (auto* source = copy.GetComponentInChildren<engine::AudioSource>(true)) {
                // There is no break, so the last matching clip stays, whereas videos take the
                // first match. Null clips are passed over.
                for (const auto& clip : data_->DownloadedRecordedClips) {
                    if (clip && FileNameContainsId(clip->name, model.id))
                        source->clip = clip;
                }
            }
            break;
        }
        case InteractionKind::StandPoint: {
            auto* standPoint = copy.AddComponent<StandPointInteraction>();
            // Gives -1 when the text is empty or not a whole number; " +3 " gives 3.
            standPoint->StandPointIndex = model.StandPointIndex();
            // Names follow the order of the links, not of the objects: links 7, 4 give the name of
            // object 7 first. The first object with the id is used, and an id without an object
            // adds nothing.
            for (int linked : model.LinkedObjectModel) {
                for (const Object3DModel& object : objects_) {
                    if (object.id == linked) {
                        standPoint->BrandNames.push_back(object.name);
                        break;
                    }
                }
            }
            standPoint->SetState(false);
            if (StandPointFacade* facade = StandPointFacade::Instance())
                facade->RegisterStandPointInteraction(standPoint);
            break;
        }
        case InteractionKind::YouTube360:
        case InteractionKind::UploadedVideo360: {
            auto* video = copy.AddComponent<Video360Interaction>();
            video->IsBranded = model.IsBranded;
            // A YouTube entry carries its address in data and its title in descriptions. An
            // uploaded one is found by id among the downloaded files and titled with the file
            // name.
            if (model.Type == static_cast<int>(InteractionKind::YouTube360)) {
                video->SetUrl(model.data);
                video->SetVideoTitle(model.descriptions);
            } else {
                // Without a matching download the path is empty, and so is the title; the
                // interaction is still registered.
                const std::string path = FirstVideoPath(data_->DownloadedVideoClipPaths, model.id);
                video->SetUrlLocal(path);
                video->SetVideoTitle(FileName(path));
            }
            if (Video360Facade* facade = Video360Facade::Instance())
                facade->RegisterVideo(video);
            break;
        }
        case InteractionKind::YouTubeVideo:
        case InteractionKind::UploadedVideo: {
            auto* video = copy.AddComponent<VideoInteraction>();
            video->IsBranded = model.IsBranded;
            Video* player = PlayerChild(copy);
            if (model.Type == static_cast<int>(InteractionKind::YouTubeVideo)) {
                video->SetUrlAndVideo(model.data, player);
                video->SetVideoTitle(model.descriptions);
            } else {
                const std::string path = FirstVideoPath(data_->DownloadedVideoClipPaths, model.id);
                video->SetUrlAndVideoLocal(path, player);
                video->SetVideoTitle(FileName(path));
            }
            // A template without a player child still yields a configured interaction, but there
            // is then nothing to hide or to register with the video facade.
            if (player) {
                // Switches off only the player's child object; the interaction copy itself stays
                // as it is.
                player->GetGameObject().SetActive(false);
                if (VideoFacade* facade = NamedFacade<VideoFacade>(world))
                    facade->RegisterVideo(player);
            }
            break;
        }
        case InteractionKind::Portal: {
            auto* portal = copy.AddComponent<PortalInteraction>();
            portal->SetSceneUid(model.data);
            if (PortalFacade* facade = PortalFacade::Instance())
                facade->RegisterPortalInteraction(portal);
            break;
        }
        case InteractionKind::CustomImage: {
            auto* gallery = copy.AddComponent<CustomImageInteraction>();
            // Images are grouped under the interaction's id. Without an entry the gallery receives
            // no image data but is still initialized and registered.
            if (auto images = data_->DownloadedImagePaths.find(model.id);
                images != data_->DownloadedImagePaths.end())
                gallery->AddCustomImageData(images->second);
            // Follows AddCustomImageData so that the gallery has its paths before the display is
            // set up from them and the shared decoded pictures.
            gallery->InitializeDisplay(&data_->DecodedPictures);
            if (CustomImageFacade* facade = NamedFacade<CustomImageFacade>(world))
                facade->RegisterInteraction(gallery);
            break;
        }
        default:
            // Leaves before Register, so a kind not handled above is never added to the container.
            return false;
    }
    // Reached by each handled kind through its break, once its components are set up.
    Register(copy);
    return true;
}

}  // namespace orvana
