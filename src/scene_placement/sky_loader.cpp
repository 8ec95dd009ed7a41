// The sky step: the default sky or an archive's sky material, then the normal state.
#include "src/scene_placement/sky_loader.h"

#include "engine/core/run_event.h"
#include "engine/render/material_resources.h"
#include "src/scene_loading/asset_bundle_loader.h"
#include "src/scene_loading/bgm_loading_process.h"
#include "src/scene_runtime/orvana_state_manager.h"

namespace orvana {

// Sets the world's skybox and then moves the scene to its normal state. The loading step passes
// the document's sky to the component, which picks the built-in material or waits for an
// archive's. Both routes store the material through one function that also raises the event, and
// the state change comes after it, so listeners hear of the sky first.
engine::Event<const std::string&>& SkyLoader::AnySkyApplied() {
    return engine::RunEvent<&SkyLoader::AnySkyApplied>();
}

std::string SkyLoader::RemoveExtensions(std::string_view file) {
    return BGMLoadingProcess::RemoveExtensions(file);
}

void SkyLoader::ApplySky(std::shared_ptr<const engine::Material> material) {
    // A reference into the world's render settings, so the assignment below is what changes the
    // sky. A null material clears it and is reported as an empty name.
    std::shared_ptr<const engine::Material>& skybox = engine::RenderSettings::Of(GetWorld()).skybox;
    skybox = std::move(material);
    AnySkyApplied().Invoke(skybox ? skybox->name : std::string());
}

void SkyLoader::EnterNormalState() {
    if (OrvanaStateManager* states = OrvanaStateManager::Instance())
        states->setState(std::make_shared<OrvanaNormalState>());
}

void SkyLoader::LoadDefaultSkybox() {
    ApplySky(engine::MaterialResources::Load(GetWorld(), kDefaultSkyPath));
    EnterNormalState();
}

engine::Task SkyLoader::LoadSkyBoxAsync(std::optional<SkyModel> skyModelInfo) {
    if (!skyModelInfo || skyModelInfo->name.empty() || skyModelInfo->SelectsDefaultSky()) {
        LoadDefaultSkybox();
        co_return;
    }
    // A named sky without a source path leaves the current skybox as it is; only the state
    // changes.
    if (!skyModelInfo->sourcePath.empty()) {
        const std::string path = skyModelInfo->ArchivePath();
        // The asset is looked up by its lower-case name, unlike 3D objects, whose names are passed
        // as written.
        const std::string skyName = LowerAscii(skyModelInfo->name);
        if (AssetBundleLoader* loader = AssetBundleLoader::Instance()) {
            co_await loader->DownloadAssetBundle(path);
            // Fetched again because the loader may have gone during the wait; without one the sky
            // is cleared.
            loader = AssetBundleLoader::Instance();
            ApplySky(loader ? loader->GetAsset<engine::Material>(path, skyName) : nullptr);
        } else {
            ApplySky(nullptr);
        }
    }
    EnterNormalState();
}

engine::Task SkyLoadingProcess::Execute() {
    if (RadialProgressBar* progress = data_->ProgressBar.Get())
        progress->SetInfoText("Sky");
    // An empty sky name ends the step before the loader is asked, so this step then changes
    // neither sky nor state.
    if (!data_->LoadedSceneInfo || data_->LoadedSceneInfo->assets.sky.name.empty())
        co_return;
    if (SkyLoader* loader = sky_loader_.Get())
        co_await loader->LoadSkyBoxAsync(data_->LoadedSceneInfo->assets.sky);
}

}  // namespace orvana
