// Shared links: "orvana-lab://scene?uid=<author id>&name=<scene name>&author=<author name>", the
// values percent-encoded. A link whose values are missing, or would not be a safe folder name
// (the author id and the scene name name folders on the server and the device), is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {
class World;
}

namespace orvana {

struct SharedLink {
    std::string uid;
    std::string sceneName;
    std::string authorName;
};

// The link's values, or none (with `why` set) when the link is refused.
std::optional<SharedLink> ParseSharedLink(std::string_view link, std::string* why = nullptr);
// The link of a scene, its values percent-encoded; ParseSharedLink reads it back.
std::string FormatSharedLink(const SharedLink& link);

// A link handed to the viewer at start, waiting in the run for the gallery's shared-scene panel.
class PendingSharedLink {
public:
    static void Set(engine::World& world, SharedLink link);
    static std::optional<SharedLink> Take(engine::World& world);
    // Whether a link waits (a screen shows the shared scene first).
    static bool Waiting(engine::World& world);
};

}  // namespace orvana
