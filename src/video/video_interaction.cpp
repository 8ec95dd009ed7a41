#include "src/video/video_interaction.h"

#include <utility>

namespace orvana {

void VideoInteraction::SetUrlAndVideo(std::string address, Video* player) {
    url_ = std::move(address);
    is_local_ = false;
    player_ = player;
    if (player) {
        player->url = url_;
        player->isLocal = false;
    }
}

void VideoInteraction::SetUrlAndVideoLocal(std::string path, Video* player) {
    SetUrlAndVideo(std::move(path), player);
    is_local_ = true;
    if (player)
        player->isLocal = true;
}

}  // namespace orvana
