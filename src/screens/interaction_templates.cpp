// Each interaction template is a small object tree: a root with a box collider that the gaze
// hits, a marker mesh the vertex counter sees (a generated picture of the kind: an info badge, a
// play badge, a ring), and the canvases, texts, audio sources and child objects that the kind's
// behaviour uses ("Popup Quiz Canvas", "Youtube Video", ...): the cards the student reads there
// (the information card, the question card, the name under a marker) in the visual language.
#include "src/screens/interaction_templates.h"
#include "src/screens/viewer_quiz.h"

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>

#include "engine/audio/audio_clip.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/material_resources.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer.h"
#include "engine/ui/text_measure.h"
#include "engine/ui/ui.h"
#include "src/scene_loading/scene_model.h"
#include "src/scene_placement/sky_loader.h"
#include "src/scene_runtime/custom_image_interaction.h"
#include "src/scene_runtime/hud.h"
#include "src/scene_runtime/popup_interactions.h"
#include "src/scene_runtime/scene_behaviours.h"
#include "src/screens/screen_sprites.h"
#include "src/screens/ui_composition.h"
#include "src/screens/viewer_quiz.h"
#include "src/screens/viewer_video.h"
#include "src/video/video.h"
#include "src/video/video_interaction.h"
#include "src/vr_input/bluetooth_controller_button.h"
#include "src/widgets/column_layout.h"
#include "src/widgets/observed_panel.h"

namespace orvana {
namespace {

// Sizes of the cards and markers: metres for markers, canvas units for cards (read as an
// overlay's at 2 m, ui_style's world-space canvases).
constexpr float kInfoIconSize = 0.5f;
constexpr float kInfoCardWidth = 440;
constexpr float kQuizCardWidth = 600;
constexpr engine::Vector2 kQuestionPicture{150, 150};
constexpr float kIconButton = 44;
constexpr float kIndicatorSize = 0.3f;
// An image gallery's page buttons, in its frame's units (a centimetre each).
constexpr float kGalleryButton = 24;
constexpr float kGalleryGap = 4;
constexpr engine::Vector2 kMarkerCaption{320, 40};
constexpr float kCaptionInset = 10;
constexpr std::string_view kPopupTitle = "Popup Title";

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

const std::shared_ptr<const engine::Material>& NarrationMarkerMaterial() {
    static const auto material = MarkerMaterial(
        "Narration Marker", screens::IconBadgeSprite(screens::Icon::Narration, 40, 150, 110));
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

// The indicator shown beside or above an interaction while it plays sound, a loudspeaker
// badge: it bobs and turns to the student.
void AudioIndicatorAt(engine::GameObject& indicator, engine::Vector3 place) {
    AddMarkerMesh(indicator, NarrationMarkerMaterial(), kIndicatorSize);
    // AudioIndicator turns its front to the student, where the other markers show their back:
    // mirrored, its picture reads the same way round.
    indicator.GetTransform().SetLocalScale({-kIndicatorSize, kIndicatorSize, 1});
    indicator.GetTransform().SetLocalPosition(place);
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

// A caption chip under a marker: the interaction's name (ShowInteractionName fills and shows
// it), read at one size from wherever the student stands.
engine::GameObject* MarkerCaption(engine::GameObject& root, std::string canvasName,
                                  std::string textName, float below) {
    engine::Text* text = CanvasText(root, std::move(canvasName), std::move(textName), false);
    engine::GameObject& canvas = text->GetGameObject().GetTransform().Parent()->GetGameObject();
    canvas.GetTransform().SetLocalPosition({0, -below, 0});
    // Hangs from its top edge, so that it grows away from the marker.
    auto* rect = canvas.GetComponent<engine::RectTransform>();
    rect->sizeDelta = {kMarkerCaption.x, kMarkerCaption.y};
    rect->pivot = {0.5f, 1};
    screens::DressPanel(canvas, screens::PanelLook::Raised);
    canvas.AddComponent<ReadingDistanceScaler>();
    // Gaze and taps pass through to the marker; near the view's edge it waits until it is in
    // view whole.
    canvas.AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
    canvas.AddComponent<ShownWhollyInView>();
    screens::DressText(*text, screens::TextRole::Body);
    screens::Place(&text->GetGameObject(), 0, 0, kMarkerCaption.x - 2 * kCaptionInset,
                   kMarkerCaption.y);
    return &canvas;
}

// A button of a quiz card: its background in the look and its caption "Text".
engine::Button* CardButton(engine::GameObject& parent, std::string name, std::string label,
                           engine::Vector2 size, screens::ButtonLook look) {
    engine::GameObject* object = TemplateUiChild(parent, std::move(name), size);
    TemplateUiChild(*object, "Text", size)->AddComponent<engine::Text>()->SetText(std::move(label));
    auto* button = object->AddComponent<engine::Button>();
    screens::DressButton(*object, look);
    return button;
}

// A round icon button (the picture's zoom and its close).
engine::Button* IconButton(engine::GameObject& parent, std::string name, screens::Icon icon) {
    engine::GameObject* object =
        TemplateUiChild(parent, std::move(name), {kIconButton, kIconButton});
    auto* button = object->AddComponent<engine::Button>();
    screens::DressButton(*object, screens::ButtonLook::Secondary);
    object->GetComponent<engine::Image>()->cornerRadius = kIconButton / 2;
    engine::GameObject* picture = TemplateUiChild(*object, "Icon", {28, 28});
    auto* image = picture->AddComponent<engine::Image>();
    image->sprite = screens::IconSprite(icon);
    image->color = engine::ui_style::kText;
    return button;
}

// The card's navigation along its foot: Prev on the left, Finish Quiz in the middle, Next on the
// right. They keep their place while the column above them closes up.
engine::Button* FootButton(engine::GameObject& card, std::string name, std::string label, float x,
                           float width, screens::ButtonLook look) {
    engine::Button* button = CardButton(card, std::move(name), std::move(label),
                                        {width, engine::ui_style::kControlHeight}, look);
    engine::GameObject& object = button->GetGameObject();
    object.AddComponent<engine::LayoutElement>()->ignoreLayout = true;
    screens::Dock(&object, {x, 0},
                  {x < 0.5f   ? engine::ui_style::kPadding
                   : x > 0.5f ? -engine::ui_style::kPadding
                              : 0,
                   engine::ui_style::kPadding},
                  {width, engine::ui_style::kControlHeight});
    screens::FitCaptions(object);
    return button;
}

ColumnLayout* Column(engine::GameObject& object, float top, float bottom, float spacing) {
    auto* column = object.AddComponent<ColumnLayout>();
    column->paddingTop = top;
    column->paddingBottom = bottom;
    column->spacing = spacing;
    return column;
}

// Popup Quiz Canvas > Question Panel > Layout > Mask Area (Masked Image > Close Button, Zoom
// Image Button) and Text; the two answer views; Next, Prev, Finish Quiz Button. The canvas is the
// question's card, placed 2 m in front of the student when the walk to it ends: the picture (when
// the question has one) above the question and its choices, one button each, and the navigation
// along the foot.
void PopupQuizCanvas(engine::GameObject& root) {
    constexpr float kInner = kQuizCardWidth - 2 * engine::ui_style::kPadding;
    engine::GameObject* canvas =
        TemplateChild(root, std::string(PopupQuizInteraction::kQuizCanvas));
    canvas->AddComponent<engine::Canvas>()->renderMode = engine::Canvas::RenderMode::WorldSpace;
    canvas->AddComponent<engine::RectTransform>()->sizeDelta = {kQuizCardWidth, 400};
    canvas->GetTransform().SetLocalScale(engine::Vector3(engine::ui_style::kWorldCanvasScale));
    screens::DressPanel(*canvas);
    Column(*canvas, engine::ui_style::kPadding,
           2 * engine::ui_style::kPadding + engine::ui_style::kControlHeight, 12);

    engine::GameObject* question = TemplateUiChild(*canvas, "Question Panel", {kInner, 0});
    Column(*question, 0, 0, 0);
    engine::GameObject* layout = TemplateUiChild(*question, "Layout", {kInner, 0});
    Column(*layout, 0, 0, 0);
    engine::GameObject* mask = TemplateUiChild(*layout, "Mask Area", kQuestionPicture);
    mask->AddComponent<engine::LayoutElement>();
    engine::GameObject* image = TemplateUiChild(*mask, "Masked Image", kQuestionPicture);
    image->AddComponent<engine::RawImage>()->color = {1, 1, 1, 1};
    engine::Button* close = IconButton(*image, "Close Button", screens::Icon::Close);
    screens::Dock(&close->GetGameObject(), {1, 1}, {-6, -6}, {kIconButton, kIconButton});
    close->GetGameObject().SetActive(false);
    engine::Button* zoom = IconButton(*mask, "Zoom Image Button", screens::Icon::Zoom);
    screens::Dock(&zoom->GetGameObject(), {1, 0}, {-6, 6}, {kIconButton, kIconButton});
    mask->SetActive(false);
    TemplateUiChild(*layout, "Text", {kInner, 0})->AddComponent<engine::Text>();
    ComposeAnswerPanels(*canvas);
    // Next and Prev are Bluetooth-capable; the popup attaches its actions to their own click.
    constexpr float kFootButton = 160;
    for (engine::Button* step :
         {FootButton(*canvas, "Next", "Next", 1, kFootButton, screens::ButtonLook::Primary),
          FootButton(*canvas, "Prev", "Prev", 0, kFootButton, screens::ButtonLook::Secondary)})
        step->GetGameObject().AddComponent<BluetoothControllerButton>()->button = step;
    FootButton(*canvas, "Finish Quiz Button", "Finish Quiz", 0.5f, 180,
               screens::ButtonLook::Danger);
}

// The information card: the teacher's text under the interaction's name, on a card that stands
// on the info icon's top edge and reads at one size from any stand point.
void PopupInfoCanvas(engine::GameObject& root) {
    constexpr float kInner = kInfoCardWidth - 2 * engine::ui_style::kPadding;
    engine::Text* text = CanvasText(root, "Popup Canvas", "Popup Text", false);
    engine::GameObject& canvas = text->GetGameObject().GetTransform().Parent()->GetGameObject();
    canvas.GetTransform().SetLocalPosition({0, kInfoIconSize / 2 + 0.05f, 0});
    auto* rect = canvas.GetComponent<engine::RectTransform>();
    rect->sizeDelta = {kInfoCardWidth, 120};
    rect->pivot = {0.5f, 0};
    screens::DressPanel(canvas);
    canvas.AddComponent<ReadingDistanceScaler>();
    // Gaze and taps pass through the card: the icon under it closes it.
    canvas.AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
    auto* panel = canvas.AddComponent<ObservedPanel>();
    panel->panelName = "popup";
    panel->message = text;
    // The title sits on top, out of the column, so that the teacher's text stays the first text
    // of the tree (placement writes "data" into it).
    constexpr float kTitleHeight = 32;
    Column(canvas, engine::ui_style::kPadding + kTitleHeight + 8, engine::ui_style::kPadding, 0)
        ->maxTextHeight = 260;
    screens::DressText(*text, screens::TextRole::Body, engine::TextAnchor::UpperLeft);
    screens::Place(&text->GetGameObject(), 0, 0, kInner, 22);
    engine::Text* title =
        screens::StyledText(canvas.GetWorld(), kPopupTitle, canvas, "", screens::TextRole::Heading,
                            engine::TextAnchor::MiddleLeft);
    title->GetGameObject().AddComponent<engine::LayoutElement>()->ignoreLayout = true;
    screens::Dock(&title->GetGameObject(), {0.5f, 1}, {0, -engine::ui_style::kPadding},
                  {kInner, kTitleHeight});
}

engine::GameObject* PopupInfoTemplate(engine::World& world, std::string_view name) {
    // The info icon is the popup's marker: hidden with it during a quiz.
    engine::GameObject* root = InteractionRoot(world, name, {0.6f, 0.6f, 0.1f}, nullptr);
    // The popup's text comes first: placement writes "data" into the first text of the tree.
    PopupInfoCanvas(*root);
    PopupQuizCanvas(*root);
    // The narration placement gives a clip sits on the anchor itself.
    root->AddComponent<engine::AudioSource>();
    TemplateChild(*root, std::string(PopupInfoInteraction::kSfx))
        ->AddComponent<engine::AudioSource>();
    // Shown while the narration plays: a loudspeaker badge beside the icon.
    AudioIndicatorAt(*TemplateChild(*root, std::string(PopupInfoInteraction::kAudioIndicator)),
                     {kInfoIconSize / 2 + 0.22f, 0, 0});
    AddMarkerMesh(*TemplateChild(*root, std::string(PopupInfoInteraction::kInfoIcon)),
                  InfoMarkerMaterial(), kInfoIconSize);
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
    MarkerCaption(*root, "Title Canvas", "Video Title", 0.32f);
    return root;
}

engine::GameObject* FlatVideoTemplate(engine::World& world, std::string_view name) {
    engine::GameObject* root = InteractionRoot(
        world, name, {kFlatVideoScreenSize.x, kFlatVideoScreenSize.y, 0.1f}, VideoMarkerMaterial());
    engine::GameObject* caption = MarkerCaption(*root, "Title Canvas", "Video Title", 0.32f);
    engine::GameObject* player =
        TemplateChild(*root, std::string(VideoInteraction::kPlayerObjectName));
    ComposeFlatVideoPlayer(*root, *player);
    // The caption would lie on the playing screen: it steps aside while the video plays.
    if (auto* video = player->GetComponent<Video>()) {
        engine::Handle<engine::GameObject> shown(caption);
        auto show = [shown](bool on) {
            if (engine::GameObject* object = shown.Get()) {
                const auto* text = object->GetComponentInChildren<engine::Text>(true);
                object->SetActive(on && text && !text->GetText().empty());
            }
        };
        video->OnVideoStarted.AddListener([show] { show(false); });
        video->OnVideoStopped.AddListener([show] { show(true); });
    }
    if (engine::Transform* indicator =
            root->GetTransform().Find(VideoInteraction::kAudioIndicatorName))
        AudioIndicatorAt(indicator->GetGameObject(), {0, kFlatVideoScreenSize.y / 2 + 0.25f, 0});
    return root;
}

engine::GameObject* PortalTemplate(engine::World& world, std::string_view name) {
    engine::GameObject* root =
        InteractionRoot(world, name, {1.0f, 2.0f, 0.2f}, RingMarkerMaterial(), 1.0f);
    MarkerCaption(*root, "Portal Canvas", "Portal Text", 0.55f);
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
    // Prev and Next on a small card that hangs under the picture's lower edge (the frame grows
    // with the picture, and its foot with it), large enough to press from afar.
    engine::GameObject* panel = TemplateChild(*ui, "Panel");
    auto* rect = panel->AddComponent<engine::RectTransform>();
    rect->anchor = {0.5f, 0};
    rect->pivot = {0.5f, 1};
    rect->anchoredPosition = {0, -4};
    rect->sizeDelta = {2 * kGalleryButton + 3 * kGalleryGap, kGalleryButton + 2 * kGalleryGap};
    screens::DressPanel(*panel, screens::PanelLook::Surface);
    panel->GetComponent<engine::Image>()->cornerRadius = kGalleryButton / 2 + kGalleryGap;
    panel->AddComponent<DistanceSizedControls>();
    const float apart = (kGalleryButton + kGalleryGap) / 2;
    for (const auto& [button, x, icon] : {std::tuple{"Prev", -apart, screens::Icon::Previous},
                                          std::tuple{"Next", apart, screens::Icon::Next}}) {
        engine::Button* control = IconButton(*panel, button, icon);
        screens::Place(&control->GetGameObject(), x, 0, kGalleryButton, kGalleryButton);
        control->GetGameObject().GetComponent<engine::Image>()->cornerRadius = kGalleryButton / 2;
        if (engine::Transform* picture = control->GetGameObject().GetTransform().Find("Icon"))
            screens::Place(&picture->GetGameObject(), 0, 0, kGalleryButton * 0.6f,
                           kGalleryButton * 0.6f);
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

void ShowInteractionName(engine::GameObject& copy, int kind, std::string_view name) {
    const char* caption = nullptr;
    switch (static_cast<InteractionKind>(kind)) {
        case InteractionKind::PopupInfo:
            if (engine::Transform* title = copy.GetTransform().Find("Popup Canvas/Popup Title"))
                if (auto* text = title->GetGameObject().GetComponent<engine::Text>())
                    text->SetText(std::string(name));
            return;
        case InteractionKind::YouTube360:
        case InteractionKind::YouTubeVideo:
        case InteractionKind::UploadedVideo:
        case InteractionKind::UploadedVideo360:
            caption = "Title Canvas";
            break;
        case InteractionKind::Portal:
            caption = "Portal Canvas";
            break;
        default:
            return;
    }
    engine::Transform* canvas = copy.GetTransform().Find(caption);
    if (!canvas)
        return;
    engine::GameObject& chip = canvas->GetGameObject();
    if (auto* text = chip.GetComponentInChildren<engine::Text>(true)) {
        text->SetText(std::string(name));
        // The chip as wide as its name (a long one wraps, then shrinks, inside the widest chip).
        const float width =
            std::clamp(engine::TextMeasure::Width(name, text->fontSize) + 2 * kCaptionInset + 4,
                       kMarkerCaption.y * 2, kMarkerCaption.x);
        chip.GetComponent<engine::RectTransform>()->sizeDelta.x = width;
        screens::Place(&text->GetGameObject(), 0, 0, width - 2 * kCaptionInset, kMarkerCaption.y);
    }
    chip.SetActive(!name.empty());
}

}  // namespace orvana
