// The music step: the first "bgms" entry's clip from its archive, started on the music object
// and counted as one unit of the load.
#include "src/scene_loading/bgm_loading_process.h"

#include <fmt/format.h>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/run_event.h"
#include "engine/core/world.h"
#include "src/scene_loading/asset_bundle_loader.h"

namespace orvana {
// Fetches the scene's background music and starts it. Execute takes the first entry, lets
// InstantiateAudioClipAsync download the archive and set the clip on the music object's source,
// then plays that source and raises AnyMusicStarted. An entry without a name still counts its unit
// of progress, while a scene without entries adds none. RemoveExtensions cuts at the last dot, so
// "theme.v2.ogg" gives "theme.v2"; without a dot, substr receives npos and keeps the whole text.
std::string BGMLoadingProcess::RemoveExtensions(std::string_view file) {
    const std::size_t dot = file.rfind('.');
    return std::string(file.substr(0, dot));
}

engine::Event<const std::string&, bool>& BGMLoadingProcess::AnyMusicStarted() {
    return engine::RunEvent<&BGMLoadingProcess::AnyMusicStarted>();
}

engine::Task BGMLoadingProcess::Execute() {
    if (!data_->LoadedSceneInfo || data_->LoadedSceneInfo->assets.bgms.empty())
        co_return;
    // A copy, so the entry stays valid across the waits whatever happens to the scene data.
    const BGMModel bgm = data_->LoadedSceneInfo->assets.bgms.front();
    RadialProgressBar* progress = data_->ProgressBar.Get();
    if (bgm.name.empty()) {
        if (progress)
            progress->AddProgress(1);
        co_return;
    }
    co_await InstantiateAudioClipAsync(bgm);
    engine::AudioSource* source =
        bgm_music_obj_ ? bgm_music_obj_->GetComponent<engine::AudioSource>() : nullptr;
    if (source) {
        source->Play();
        AnyMusicStarted().Invoke(source->clip ? source->clip->name : std::string(),
                                 source->IsPlaying());
    }
    // The bar is fetched anew, because the pointer taken before the download may be out of date by
    // now.
    if ((progress = data_->ProgressBar.Get()))
        progress->AddProgress(1);
}

engine::Task BGMLoadingProcess::InstantiateAudioClipAsync(BGMModel bgmInfo) {
    if (bgmInfo.sourcePath.empty())
        co_return;
    engine::Component* executor = data_->Executor.Get();
    AssetBundleLoader* loader = AssetBundleLoader::Instance();
    if (!executor || !loader)
        co_return;
    const double startedAt = executor->GetWorld().GetClock().RealtimeSinceStartup();
    const std::string path = bgmInfo.ArchivePath();
    // The asset is asked for in lower case: "Theme_A" becomes "theme_a".
    const std::string assetName = LowerAscii(bgmInfo.name);
    co_await loader->DownloadAssetBundle(path);
    // The source is looked up only after the download, so no pointer to it is held across the
    // wait.
    engine::AudioSource* source =
        bgm_music_obj_ ? bgm_music_obj_->GetComponent<engine::AudioSource>() : nullptr;
    if (source && (loader = AssetBundleLoader::Instance()))
        source->clip = loader->GetAsset<engine::AudioClip>(path, assetName);
    executor = data_->Executor.Get();
    const double elapsed =
        executor ? executor->GetWorld().GetClock().RealtimeSinceStartup() - startedAt : 0;
    // Shown on the log mirror: to the millisecond, not to the last binary digit.
    engine::Log::Info(
        fmt::format("{} was loaded successfully in {:.3f} seconds", bgmInfo.name, elapsed));
}

}  // namespace orvana
