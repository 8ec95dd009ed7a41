// A frame is copied only when the player's frame serial changed; the renderer gets a copy of its
// material carrying the video texture.
#include "engine/video/video_texture.h"

namespace engine {

void VideoTexture::LateUpdate() {
    VideoPlayer* player = videoPlayer.Get();
    MeshRenderer* renderer = targetRenderer.Get();
    if (!player || !renderer)
        return;
    const VideoFrame* frame = player->CurrentFrame();
    // The size test keeps a half-described frame out: 1920 by 1080 needs exactly 8,294,400 bytes.
    if (!frame || player->FrameSerial() == copied_serial_ || frame->width <= 0 ||
        frame->height <= 0 ||
        frame->rgba.size() != static_cast<std::size_t>(frame->width) * frame->height * 4)
        return;
    copied_serial_ = player->FrameSerial();
    texture_->width = frame->width;
    texture_->height = frame->height;
    texture_->rgba.assign(frame->rgba.begin(), frame->rgba.end());
    ++texture_->version;

    // The composed material is copied once; a material set later by someone else is copied too.
    if (!material_ || renderer->SharedMaterial() != material_) {
        auto copy = std::make_shared<Material>();
        if (auto composed = renderer->SharedMaterial())
            *copy = *composed;
        // The picture goes into a private copy, so other renderers sharing the composed material
        // keep their own texture.
        copy->mainTexture = texture_;
        material_ = copy;
        if (renderer->sharedMaterials.empty())
            renderer->sharedMaterials.push_back(material_);
        else
            renderer->sharedMaterials.front() = material_;
    }
}

}  // namespace engine
