// Ground menu leaves whose actions belong to other subsystems: the headset switch (the VR
// presentation) and the assessment list (the quiz). Each leaf calls its owner through a small
// interface, bound when the screen is composed or else found on the screen when the leaf starts;
// without an owner a click only logs.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "src/app_shell/ground_menu_item.h"

namespace orvana {

// Switches the view between the headset and the flat view.
class IHeadsetModeSwitch {
public:
    virtual ~IHeadsetModeSwitch() = default;
    virtual void ToggleHeadsetMode() = 0;
};

// Shows or hides the assessment kinds the scene offers.
class IAssessmentMenu {
public:
    virtual ~IAssessmentMenu() = default;
    virtual void ToggleAssessmentKinds() = 0;
};

class ToggleVRModeMenuItem : public GroundMenuItemLeaf {
public:
    // `owner` is a component implementing IHeadsetModeSwitch (others are ignored).
    void SetModeSwitch(engine::Component* owner);
    void Init() override;
    void OnClick() override;

private:
    engine::Handle<engine::Component> owner_;
};

class TakeAssessmentMenuItem : public GroundMenuItemLeaf {
public:
    // `owner` is a component implementing IAssessmentMenu (others are ignored).
    void SetAssessmentMenu(engine::Component* owner);
    void Init() override;
    void OnClick() override;

private:
    engine::Handle<engine::Component> owner_;
};

}  // namespace orvana
