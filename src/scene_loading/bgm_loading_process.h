// Step 6 of the load chain: the scene's background music, the first entry of "bgms", taken from
// its archive and started on the music object's audio source.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "src/scene_loading/asset_load_data.h"
#include "src/scene_loading/process.h"

namespace orvana {

class BGMLoadingProcess : public IProcess {
public:
    BGMLoadingProcess(std::shared_ptr<AssetLoadData> data,
                      engine::Handle<engine::GameObject> bgmMusicObj)
        : data_(std::move(data)), bgm_music_obj_(std::move(bgmMusicObj)) {}

    engine::Task Execute() override;

    // The text before the last "." of `file`; `file` itself when it has none.
    static std::string RemoveExtensions(std::string_view file);

    // Raised when the music is started, with the clip's name ("" without a clip) and whether the
    // source plays.
    static engine::Event<const std::string&, bool>& AnyMusicStarted();

private:
    engine::Task InstantiateAudioClipAsync(BGMModel bgmInfo);

    std::shared_ptr<AssetLoadData> data_;
    engine::Handle<engine::GameObject> bgm_music_obj_;
};

}  // namespace orvana
