// The scene's sky (step 2 of the load chain): a sky material from an archive or the built-in
// default sky, after which the scene leaves its blank-sky state for the normal state.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/render/renderer.h"
#include "src/scene_loading/asset_load_data.h"
#include "src/scene_loading/process.h"
#include "src/scene_loading/scene_model.h"

namespace orvana {

class SkyLoader : public engine::Component {
public:
    static constexpr std::string_view kDefaultSkyPath = "Skybox/Materials/Sky";

    // Applies the sky a document describes (none: the default sky), then enters the normal state.
    engine::Task LoadSkyBoxAsync(std::optional<SkyModel> skyModelInfo);
    void LoadDefaultSkybox();

    // The text before the last "." of `file`; `file` itself when it has none.
    static std::string RemoveExtensions(std::string_view file);

    // Raised whenever a sky material is applied, with its name ("" for none).
    static engine::Event<const std::string&>& AnySkyApplied();

private:
    void ApplySky(std::shared_ptr<const engine::Material> material);
    void EnterNormalState();
};

class SkyLoadingProcess : public IProcess {
public:
    SkyLoadingProcess(std::shared_ptr<AssetLoadData> data, engine::Handle<SkyLoader> skyLoader)
        : data_(std::move(data)), sky_loader_(std::move(skyLoader)) {}

    engine::Task Execute() override;

private:
    std::shared_ptr<AssetLoadData> data_;
    engine::Handle<SkyLoader> sky_loader_;
};

}  // namespace orvana
