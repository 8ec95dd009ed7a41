// The object context menu: a tap on a placed 3D object opens it left of the centre of view with
// the object's translated name and the options the object supports; it fades in and out over a
// quarter of a second. While an option holds an object, or during a quiz, taps open nothing.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/ui.h"
#include "src/scene_runtime/raycast_based_selector.h"

namespace orvana {

class OrvanaObject;
class OrvanaObjectTranslateManager;

class ObjectContextUISelectorResponse : public engine::Component, public ISelectionResponse {
public:
    static constexpr float kMenuDepth = 5;        // units in front of the camera
    static constexpr float kFadeSpeed = 4;        // alpha per second
    static constexpr float kMenuScreenX = 0.25f;  // of the screen width, at half its height

    // Settings of the composed screen: the option templates' resource paths, built in order.
    std::vector<std::string> optionTemplates;
    // The camera's vertical field of view, degrees (places the menu on the screen).
    float fieldOfView = 60;

    engine::Handle<engine::Text> selectedObjectName;
    engine::Handle<engine::GameObject> ObjectContextUIRoot;
    engine::Handle<engine::RectTransform> RootContextUIContent;
    bool isEnabled = true;
    engine::Handle<OrvanaObject> selectedObject;

    // Finds the name translator, builds the options and fades the menu out.
    void Awake() override;

    void OnSelect(engine::Transform* selection) override;
    void OnDeselect(engine::Transform* selection) override;
    void Enable(bool enabled) override { isEnabled = enabled; }
    // Fades the menu in or out; a later fade replaces a running one.
    void SetActiveUI(bool active);

    // The menu's canvas group (its first among the root's descendants).
    engine::CanvasGroup* MenuGroup() const;
    bool IsShown() const;
    // Whether some option is processing (holding) an object.
    bool AnyOptionProcessing() const;

private:
    engine::Task Fade(bool active);
    bool Eligible(engine::Transform* selection) const;
    void PlaceInView();

    engine::Handle<OrvanaObjectTranslateManager> manager_;
    engine::TaskId fade_ = 0;
};

// The menu's close control: a press while the pointer rests on it closes the menu (as does
// Enter on it); in the flat view `postClose` follows 0.2 seconds later.
class CloseObjectUIButton : public engine::Component,
                            public engine::IPointerHoverHandler,
                            public engine::IPointerPressHandler,
                            public engine::IPointerClickHandler {
public:
    static constexpr double kPostCloseDelay = 0.2;

    engine::Event<> onClose;
    engine::Event<> postClose;
    bool isHovered = false;

    void Close();

    void OnPointerEnter() override { isHovered = true; }
    void OnPointerExit() override { isHovered = false; }
    // The press closes, not the release.
    void OnPointerDown(const engine::PointerEventData& data) override;
    void OnPointerUp(const engine::PointerEventData&) override {}
    bool OnPointerClick(const engine::PointerEventData& data) override;

private:
    engine::Task RaisePostClose();
};

}  // namespace orvana
