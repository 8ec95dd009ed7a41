// Each interaction template is a small object tree: a root with a box collider that the gaze
// hits, a marker mesh the vertex counter sees (a generated picture of the kind: an info badge, a
// play badge, a ring), and the canvases, texts, audio sources and child objects that the kind's
// behaviour uses ("Popup Quiz Canvas", "Youtube Video", ...).
#include "src/screens/interaction_templates.h"
#include "src/screens/viewer_quiz.h"

#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/material_resources.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui.h"
#include "src/scene_loading/scene_model.h"
#include "src/scene_placement/sky_loader.h"
#include "src/scene_runtime/custom_image_interaction.h"
#include "src/scene_runtime/popup_interactions.h"
#include "src/scene_runtime/scene_behaviours.h"
#include "src/screens/screen_sprites.h"
#include "src/screens/viewer_quiz.h"
#include "src/screens/viewer_video.h"
#include "src/video/video_interaction.h"
#include "src/widgets/observed_panel.h"

namespace orvana {
namespace {

// A unit quad facing the viewer, shared by every marker: the built-in quad's shape and upright
// texture mapping, as a mesh of its own (the interaction vertex count sees it apart from the
// video screens' quad).
std::shared_ptr<const engine::Mesh> MarkerMesh() {
    static const auto mesh = [] {
        auto quad = std::make_shared<engine::Mesh>(*engine::QuadMesh());
        quad->name = "Interaction Marker";
        return std::shared_ptr<const engine::Mesh>(quad);
    }();
    return mesh;
}

engine::GameObject* TemplateChild(engine::GameObject& parent, std::string name) {
    return parent.GetWorld().CreateGameObject(std::move(name), &parent.GetTransform());
}

// What a kind's marker shows at rest: a picture that carries its own light, its transparent
// corners left out.
std::shared_ptr<const engine::Material> MarkerMaterial(
    std::string name, std::shared_ptr<const engine::Texture> icon) {
    auto material = std::make_shared<engine::Material>();
    material->name = std::move(name);
    material->shader = engine::Material::kUnlitShader;
    material->mainTexture = std::move(icon);
    return material;
}

const std::shared_ptr<const engine::Material>& InfoMarkerMaterial() {
    static const auto material = MarkerMaterial(
        "Info Marker", screens::BadgeSprite(128, 40, 110, 200, screens::BadgeMark::Info));
    return material;
}

const std::shared_ptr<const engine::Material>& VideoMarkerMaterial() {
    static const auto material = MarkerMaterial(
        "Video Marker", screens::BadgeSprite(128, 200, 60, 60, screens::BadgeMark::Play));
    return material;
}

const std::shared_ptr<const engine::Material>& RingMarkerMaterial() {
    static const auto material = MarkerMaterial("Ring Marker", screens::RingSprite(128, 0.25f));
    return material;
}

// The marker mesh with its picture on `object`, `size` metres across.
void AddMarkerMesh(engine::GameObject& object,
                   const std::shared_ptr<const engine::Material>& material, float size) {
    object.AddComponent<engine::MeshFilter>()->sharedMesh = MarkerMesh();
    object.AddComponent<engine::MeshRenderer>()->sharedMaterials = {material};
    object.GetTransform().SetLocalScale({size, size, 1});
}

// The indicator shown above an interaction while it plays sound: it bobs and turns to the
// student.
void AudioIndicatorAbove(engine::GameObject& indicator, float height) {
    indicator.GetTransform().SetLocalPosition({0, height, 0});
    indicator.AddComponent<AudioIndicator>();
}

// Root with its collider and, unless the kind carries it elsewhere, its marker.
engine::GameObject* InteractionRoot(engine::World& world, std::string_view name,
                                    engine::Vector3 size,
                                    const std::shared_ptr<const engine::Material>& marker,
                                    float markerSize = 0.5f) {
    engine::GameObject* root = world.CreateGameObject(std::string(name));
    root->AddComponent<engine::BoxCollider>()->size = size;
    if (marker)
        AddMarkerMesh(*TemplateChild(*root, "Marker"), marker, markerSize);
    return root;
}

engine::Text* CanvasText(engine::GameObject& parent, std::string canvasName, std::string textName,
                         bool active = true) {
    engine::GameObject* canvas = TemplateChild(parent, std::move(canvasName));
    canvas->AddComponent<engine::Canvas>()->renderMode = engine::Canvas::RenderMode::WorldSpace;
    canvas->AddComponent<engine::RectTransform>();
    engine::GameObject* text = TemplateChild(*canvas, std::move(textName));
    text->AddComponent<engine::RectTransform>();
    canvas->SetActive(active);
    return text->AddComponent<engine::Text>();
}

engine::GameObject* TemplateUiChild(engine::GameObject& parent, std::string name,
                                    engine::Vector2 size = {100, 100}) {
    engine::GameObject* child = TemplateChild(parent, std::move(name));
    child->AddComponent<engine::RectTransform>()->sizeDelta = size;
    return child;
}

engine::Button* LabelledButton(engine::GameObject& parent, std::string name, std::string label) {
    engine::GameObject* object = TemplateUiChild(parent, std::move(name));
    TemplateUiChild(*object, "Text")->AddComponent<engine::Text>()->SetText(std::move(label));
    return object->AddComponent<engine::Button>();
}

// Popup Quiz Canvas > Question Panel > Layout > Mask Area (Masked Image > Close Button, Zoom
// Image Button) and Text; the two answer views; Next, Prev, Finish Quiz Button.
void PopupQuizCanvas(engine::GameObject& root) {
    constexpr engine::Vector2 kImageArea{300, 300};
    engine::GameObject* canvas =
        TemplateChild(root, std::string(PopupQuizInteraction::kQuizCanvas));
    canvas->AddComponent<engine::Canvas>()->renderMode = engine::Canvas::RenderMode::WorldSpace;
    canvas->AddComponent<engine::RectTransform>();
    engine::GameObject* layout =
        TemplateUiChild(*TemplateUiChild(*canvas, "Question Panel"), "Layout");
    engine::GameObject* mask = TemplateUiChild(*layout, "Mask Area", kImageArea);
    mask->AddComponent<engine::LayoutElement>();
    engine::GameObject* image = TemplateUiChild(*mask, "Masked Image", kImageArea);
    image->AddComponent<engine::RawImage>();
    LabelledButton(*image, "Close Button", "X")->GetGameObject().SetActive(false);
    LabelledButton(*mask, "Zoom Image Button", "Zoom");
    mask->SetActive(false);
    TemplateUiChild(*layout, "Text")->AddComponent<engine::Text>();
    ComposeAnswerPanels(*canvas);
    LabelledButton(*canvas, "Next", "Next");
    LabelledButton(*canvas, "Prev", "Prev");
    LabelledButton(*canvas, "Finish Quiz Button", "Finish Quiz");
}

engine::GameObject* PopupInfoTemplate(engine::World& world, std::string_view name) {
    // The info icon is the popup's marker: hidden with it during a quiz.
    engine::GameObject* root = InteractionRoot(world, name, {0.6f, 0.6f, 0.1f}, nullptr);
    // The popup's text comes first: placement writes "data" into the first text of the tree.
    engine::Text* text = CanvasText(*root, "Popup Canvas", "Popup Text", false);
    auto* panel = text->GetGameObject()
                      .GetTransform()
                      .Parent()
                      ->GetGameObject()
                      .AddComponent<ObservedPanel>();
    panel->panelName = "popup";
    panel->message = text;
    PopupQuizCanvas(*root);
    // The narration placement gives a clip sits on the anchor itself.
    root->AddComponent<engine::AudioSource>();
    TemplateChild(*root, std::string(PopupInfoInteraction::kSfx))
        ->AddComponent<engine::AudioSource>();
    AudioIndicatorAbove(*TemplateChild(*root, std::string(PopupInfoInteraction::kAudioIndicator)),
                        0.5f);
    AddMarkerMesh(*TemplateChild(*root, std::string(PopupInfoInteraction::kInfoIcon)),
                  InfoMarkerMaterial(), 0.5f);
    return root;
}

engine::GameObject* StandPointTemplate(engine::World& world, std::string_view name) {
    // A ring lying on the floor where the student will stand.
    engine::GameObject* root =
        InteractionRoot(world, name, {1.0f, 0.1f, 1.0f}, RingMarkerMaterial(), 0.9f);
    root->GetTransform().Find("Marker")->SetLocalEulerAngles({90, 0, 0});
    CanvasText(*root, "Brand Canvas", "Brand Text");
    return root;
}

engine::GameObject* Video360Template(engine::World& world, std::string_view name) {
    engine::GameObject* root =
        InteractionRoot(world, name, {0.8f, 0.8f, 0.1f}, VideoMarkerMaterial());
    CanvasText(*root, "Title Canvas", "Video Title");
    return root;
}

engine::GameObject* FlatVideoTemplate(engine::World& world, std::string_view name) {
    engine::GameObject* root = InteractionRoot(
        world, name, {kFlatVideoScreenSize.x, kFlatVideoScreenSize.y, 0.1f}, VideoMarkerMaterial());
    CanvasText(*root, "Title Canvas", "Video Title");
    engine::GameObject* player =
        TemplateChild(*root, std::string(VideoInteraction::kPlayerObjectName));
    ComposeFlatVideoPlayer(*root, *player);
    if (engine::Transform* indicator =
            root->GetTransform().Find(VideoInteraction::kAudioIndicatorName))
        AudioIndicatorAbove(indicator->GetGameObject(), kFlatVideoScreenSize.y / 2 + 0.2f);
    return root;
}

engine::GameObject* PortalTemplate(engine::World& world, std::string_view name) {
    engine::GameObject* root =
        InteractionRoot(world, name, {1.0f, 2.0f, 0.2f}, RingMarkerMaterial(), 1.0f);
    CanvasText(*root, "Portal Canvas", "Portal Text");
    return root;
}

// A gallery: the display planes under "Pivot" (front and back of a unit square) and the frame
// with its page buttons under "Container/UI", 100 x 100 like the square it surrounds.
engine::GameObject* CustomImageTemplate(engine::World& world, std::string_view name) {
    // Its pictures are its marker.
    engine::GameObject* root = InteractionRoot(world, name, {0.8f, 0.8f, 0.1f}, nullptr);
    engine::GameObject* pivot =
        TemplateChild(*root, std::string(CustomImageInteraction::kPivotName));
    for (const char* side : {"Front Plane", "Back Plane"}) {
        engine::GameObject* plane = TemplateChild(*pivot, side);
        plane->AddComponent<engine::MeshFilter>()->sharedMesh = MarkerMesh();
        plane->AddComponent<engine::MeshRenderer>();
    }
    engine::GameObject* container = TemplateChild(*root, "Container");
    container->AddComponent<engine::Canvas>()->renderMode = engine::Canvas::RenderMode::WorldSpace;
    engine::GameObject* ui = TemplateChild(*container, "UI");
    ui->AddComponent<engine::RectTransform>()->sizeDelta = {100, 100};
    engine::GameObject* panel = TemplateChild(*ui, "Panel");
    panel->AddComponent<engine::RectTransform>();
    for (const char* button : {"Prev", "Next"}) {
        engine::GameObject* child = TemplateChild(*panel, button);
        child->AddComponent<engine::RectTransform>();
        child->AddComponent<engine::Image>();
        child->AddComponent<engine::Button>();
    }
    return root;
}

using Builder = engine::GameObject* (*)(engine::World&, std::string_view);

// By interaction kind, 0 to 7.
constexpr Builder kBuilders[] = {PopupInfoTemplate, StandPointTemplate, Video360Template,
                                 FlatVideoTemplate, PortalTemplate,     CustomImageTemplate,
                                 FlatVideoTemplate, Video360Template};

}  // namespace

void RegisterInteractionTemplates(engine::World& world) {
    for (int type = 0; type < static_cast<int>(std::size(kBuilders)); ++type) {
        const std::optional<std::string_view> path = InteractionTemplatePath(type);
        if (!path)
            continue;
        const std::string name(path->substr(path->rfind('/') + 1));
        const Builder build = kBuilders[type];
        world.RegisterTemplate(std::string(*path),
                               [build, name](engine::World& w) { return build(w, name); });
    }
    auto sky = std::make_shared<engine::Material>();
    sky->name = "Sky";
    sky->shader = "Skybox/Procedural";
    engine::MaterialResources::Register(world, std::string(SkyLoader::kDefaultSkyPath),
                                        std::move(sky));
}

}  // namespace orvana
