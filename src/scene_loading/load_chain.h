// The load chain: the steps of a scene load at named places, run in the order of the places. A
// screen builds its chain in one list and hands it to the load driver, which runs it as given.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "src/scene_loading/process.h"

namespace orvana {

// The places of the chain, in load order.
enum class LoadPlace : std::size_t {
    SceneData,       // the viewer's body and the light from the parsed document
    Sky,             // the sky, which ends the blank-sky state
    ProgressTotal,   // the progress display's total of units
    ObjectNames,     // the objects' names in the interface language
    Objects,         // the 3D objects from their archives
    Music,           // the background music
    RecordedAudio,   // the information popups' narration
    Images,          // the image galleries' pictures
    UploadedVideos,  // the uploaded video files
    Interactions,    // the interactions, once their media are on the device
    Questions,       // the scene's quiz
};
inline constexpr std::size_t kLoadPlaceCount = std::size_t(LoadPlace::Questions) + 1;

class LoadChain {
public:
    // Puts `step` at its place; a place holds one step, so a second one replaces the first.
    LoadChain& Set(LoadPlace place, std::shared_ptr<IProcess> step);
    // The steps in the order of their places, empty places left out.
    std::vector<std::shared_ptr<IProcess>> Steps() const;

private:
    std::array<std::shared_ptr<IProcess>, kLoadPlaceCount> steps_;
};

}  // namespace orvana
