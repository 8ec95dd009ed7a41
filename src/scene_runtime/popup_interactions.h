// The information popup interaction: its text and narration live on the template's objects;
// the quiz popup beside it is anchored to the popup's id, which the scene's questions name.
// Their gaze behaviour comes with the popups' own work.
#pragma once

#include "src/scene_runtime/interaction_object.h"

namespace orvana {

class PopupInfoInteraction : public InteractionObject {
public:
    void OnGazed(Player* gazedBy) override { (void)gazedBy; }
};

class PopupQuizInteraction : public InteractionObject {
public:
    void setAnchorId(int id) { anchor_id_ = id; }
    int AnchorId() const { return anchor_id_; }

    void OnGazed(Player* gazedBy) override { (void)gazedBy; }

private:
    int anchor_id_ = 0;
};

}  // namespace orvana
