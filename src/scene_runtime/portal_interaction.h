// Portals: an interaction that leads to another scene, named by its uid, and their scene-wide
// registry. Travelling through comes with the portals' own work.
#pragma once

#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "src/scene_runtime/interaction_object.h"
#include "src/scene_runtime/scene_instance.h"

namespace orvana {

class PortalInteraction : public InteractionObject {
public:
    void SetSceneUid(std::string uid) { scene_uid_ = std::move(uid); }
    const std::string& SceneUid() const { return scene_uid_; }

    void OnGazed(Player* gazedBy) override { (void)gazedBy; }

private:
    std::string scene_uid_;
};

class PortalFacade : public SceneInstance<PortalFacade> {
public:
    void RegisterPortalInteraction(PortalInteraction* portal) { portals_.emplace_back(portal); }
    const std::vector<engine::Handle<PortalInteraction>>& Portals() const { return portals_; }

private:
    std::vector<engine::Handle<PortalInteraction>> portals_;
};

}  // namespace orvana
