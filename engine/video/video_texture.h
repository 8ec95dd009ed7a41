// Shows a video player's picture on a renderer: each LateUpdate the player's current frame is
// copied into one owned texture (its buffer reused), which becomes the main texture of the
// renderer's first material. Headless runs hold the copy too; only a window draws it.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/video/video_player.h"

namespace engine {

class VideoTexture : public Component {
public:
    Handle<VideoPlayer> videoPlayer;
    Handle<MeshRenderer> targetRenderer;

    // The picture; its version is raised once for every new frame copied into it.
    const Texture& Picture() const { return *texture_; }

    void LateUpdate() override;

private:
    std::shared_ptr<Texture> texture_ = std::make_shared<Texture>();
    std::shared_ptr<const Material> material_;  // the renderer's first material with the picture
    std::uint64_t copied_serial_ = 0;
};

}  // namespace engine
