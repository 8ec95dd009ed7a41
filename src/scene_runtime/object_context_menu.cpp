// The menu is placed in the view plane at its depth and turned as the view is; a tap on the object
// already shown, or while the pointer rests on UI, opens nothing.
#include "src/scene_runtime/object_context_menu.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/services/vr_device.h"
#include "src/scene_loading/orvana_object_translate_manager.h"
#include "src/scene_runtime/object_context_options.h"
#include "src/scene_runtime/orvana_object.h"

namespace orvana {

// Opens a menu for the tapped OrvanaObject and fades it in and out. OnSelect asks Eligible first,
// then places the menu, stores the object in selectedObject, hands it to the options under
// RootContextUIContent and starts the fade. Fade writes the canvas group's interactable flag,
// which IsShown reads and Eligible relies on. Awake has to run before the first selection, since
// it creates the options and finds the name translator. The close button only raises events; its
// listeners do the closing.
void ObjectContextUISelectorResponse::Awake() {
    engine::World& world = GetWorld();
    manager_ = world.FindObjectOfType<OrvanaObjectTranslateManager>(true);
    if (engine::RectTransform* content = RootContextUIContent.Get()) {
        for (const std::string& path : optionTemplates)
            world.Instantiate(path, &content->GetTransform());
    }
    SetActiveUI(false);
}

engine::CanvasGroup* ObjectContextUISelectorResponse::MenuGroup() const {
    engine::GameObject* root = ObjectContextUIRoot.Get();
    return root ? root->GetComponentInChildren<engine::CanvasGroup>(true) : nullptr;
}

// During a fade in this stays false until the last step, and during a fade out it stays true until
// then, because Fade changes interactable only at its end.
bool ObjectContextUISelectorResponse::IsShown() const {
    engine::CanvasGroup* group = MenuGroup();
    return group && group->interactable;
}

bool ObjectContextUISelectorResponse::AnyOptionProcessing() const {
    engine::RectTransform* content = RootContextUIContent.Get();
    if (!content)
        return false;
    for (ObjectContextOption* option :
         content->GetGameObject().GetComponentsInChildren<ObjectContextOption>(true)) {
        if (option->isProcessingObject)
            return true;
    }
    return false;
}

bool ObjectContextUISelectorResponse::Eligible(engine::Transform* selection) const {
    if (!isEnabled || !selection)
        return false;
    OrvanaObject* tapped = selection->GetGameObject().GetComponentInParent<OrvanaObject>();
    // A tap on the same object is refused only while the menu is shown; after it has closed, the
    // tap opens it again even if selectedObject still names that object.
    if (tapped && tapped == selectedObject.Get() && IsShown())
        return false;
    return !AnyOptionProcessing() && !PointerRestsOnUI(GetWorld());
}

void ObjectContextUISelectorResponse::PlaceInView() {
    engine::GameObject* root = ObjectContextUIRoot.Get();
    engine::Transform* eye = ViewTransform(GetWorld());
    if (!root || !eye)
        return;
    const engine::Input& input = GetWorld().GetInput();
    float aspect = input.ScreenHeight() > 0 ? static_cast<float>(input.ScreenWidth()) /
                                                  static_cast<float>(input.ScreenHeight())
                                            : 16.0f / 9.0f;
    // In the headset's view each eye shows half the screen: the menu goes left of its centre.
    if (engine::VrDevice::Stereo())
        aspect /= 2;
    // The screen point's offset from the centre, in the view plane at the menu's depth.
    const float half_height = kMenuDepth * std::tan(glm::radians(fieldOfView) * 0.5f);
    // With a 60 degree view half_height is 5 * tan(30 degrees) = 2.89, so at 16:9 x is (0.25 * 2 -
    // 1) * 2.89 * 1.78 = -2.57, left of the centre; in stereo the halved aspect gives -1.28.
    const float x = (kMenuScreenX * 2 - 1) * half_height * aspect;
    root->GetTransform().SetPosition(eye->Position() +
                                     eye->Rotation() * engine::Vector3{x, 0, kMenuDepth});
    // Turned as the view is, so that it reads straight on.
    root->GetTransform().SetRotation(eye->Rotation());
}

void ObjectContextUISelectorResponse::OnSelect(engine::Transform* selection) {
    if (!Eligible(selection))
        return;
    PlaceInView();
    selectedObject = selection->GetGameObject().GetComponentInParent<OrvanaObject>();
    OrvanaObject* object = selectedObject.Get();
    if (!object)
        return;
    if (engine::Text* title = selectedObjectName.Get()) {
        OrvanaObjectTranslateManager* names = manager_.Get();
        title->SetText(names ? names->GetTranslatedName(object->ObjectName) : object->ObjectName);
    }
    if (engine::RectTransform* content = RootContextUIContent.Get()) {
        // The options get the object before the fade starts, so their controls already match it
        // when the menu becomes visible.
        for (ObjectContextOption* option :
             content->GetGameObject().GetComponentsInChildren<ObjectContextOption>(true))
            option->SetSelectedObject(&object->GetGameObject());
    }
    SetActiveUI(true);
}

void ObjectContextUISelectorResponse::OnDeselect(engine::Transform* selection) {
    OrvanaObject* object =
        selection ? selection->GetGameObject().GetComponentInParent<OrvanaObject>() : nullptr;
    if (object != selectedObject.Get())
        selectedObject = nullptr;
}

void ObjectContextUISelectorResponse::SetActiveUI(bool active) {
    StopTask(fade_);
    fade_ = StartTask(Fade(active));
}

engine::Task ObjectContextUISelectorResponse::Fade(bool active) {
    engine::CanvasGroup* group = MenuGroup();
    if (!group)
        co_return;
    engine::Handle<engine::CanvasGroup> fading(group);
    group->alpha = active ? 0.0f : 1.0f;
    // The group can go away while the task waits for the next frame, so the handle is read anew on
    // each round. At 60 frames a second a step is 4 / 60 = 0.067, about 15 frames in all.
    while (engine::CanvasGroup* g = fading.Get()) {
        if (active ? g->alpha >= 1 : g->alpha <= 0)
            break;
        const float step = kFadeSpeed * static_cast<float>(GetWorld().GetClock().DeltaTime());
        g->alpha += active ? step : -step;
        co_await engine::NextFrame{};
    }
    // The last step may overshoot, so alpha is set to its exact end value, and only now does the
    // menu start or stop taking input.
    if (engine::CanvasGroup* g = fading.Get()) {
        g->alpha = active ? 1.0f : 0.0f;
        g->interactable = active;
        g->blocksRaycasts = active;
    }
}

void CloseObjectUIButton::OnPointerDown(const engine::PointerEventData&) {
    if (isHovered)
        Close();
}

bool CloseObjectUIButton::OnPointerClick(const engine::PointerEventData& data) {
    // A pointer's press is already handled by OnPointerDown, so only a key closes here; closing on
    // every click would raise onClose twice for one tap.
    if (data.source == engine::PointerEventData::Source::Key)
        Close();
    return true;
}

void CloseObjectUIButton::Close() {
    onClose.Invoke();
    if (!engine::VrDevice::Enabled())
        StartTask(RaisePostClose());
}

engine::Task CloseObjectUIButton::RaisePostClose() {
    co_await engine::WaitSeconds{kPostCloseDelay};
    postClose.Invoke();
}

}  // namespace orvana
