// Ground menu leaves whose actions belong to other subsystems: the headset switch (the VR
// presentation) and the assessment list (the quiz). Each leaf calls its owner through a small
// interface, bound when the screen is composed or else found on the screen when the leaf starts;
// without an owner a click only logs.
#pragma once

#include <string_view>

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

// A leaf that hands its click to the component implementing `Owner`.
template <typename Owner>
class OwnedMenuLeaf : public GroundMenuItemLeaf {
public:
    // `owner` must implement Owner (others are ignored).
    void SetOwner(engine::Component* owner) {
        owner_ = dynamic_cast<Owner*>(owner) ? owner : nullptr;
    }
    // The label and the manager; the owner found on the screen when none was set.
    void Init() override;
    void OnClick() override;

protected:
    // The owner's action and what the log says when there is no owner.
    virtual void Act(Owner& owner) = 0;
    virtual std::string_view NoOwnerLine() const = 0;

private:
    engine::Handle<engine::Component> owner_;
};

class ToggleVRModeMenuItem : public OwnedMenuLeaf<IHeadsetModeSwitch> {
public:
    void SetModeSwitch(engine::Component* owner) { SetOwner(owner); }

protected:
    void Act(IHeadsetModeSwitch& owner) override { owner.ToggleHeadsetMode(); }
    std::string_view NoOwnerLine() const override {
        return "ToggleVRModeMenuItem: no headset switch on this screen";
    }
};

class TakeAssessmentMenuItem : public OwnedMenuLeaf<IAssessmentMenu> {
public:
    void SetAssessmentMenu(engine::Component* owner) { SetOwner(owner); }

protected:
    void Act(IAssessmentMenu& owner) override { owner.ToggleAssessmentKinds(); }
    std::string_view NoOwnerLine() const override {
        return "TakeAssessmentMenuItem: no assessment menu on this screen";
    }
};

}  // namespace orvana
