// The session's objects, laid out for 1280 x 720: the header band across the top (its groups are
// the session controller's left, profile and right panels, shown once the user is signed in),
// the background behind everything, and the session's modal panels in the middle.
#include "src/screens/gallery_session.h"

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/storage/preferences.h"
#include "engine/ui/ui.h"
#include "src/account/account_error_observers.h"
#include "src/account/google_state_controller.h"
#include "src/account/token_refresher.h"
#include "src/app_shell/error_receiver.h"
#include "src/browsing/browsing_context.h"
#include "src/configuration/prefs_key.h"
#include "src/gallery/browsing_lists.h"
#include "src/localization/text_localization_data.h"
#include "src/localization/text_localization_manager.h"
#include "src/screens/screen_parts.h"
#include "src/screens/ui_composition.h"

namespace orvana {
namespace {
namespace session_parts {

namespace style = engine::ui_style;
using screens::ButtonLook;
using screens::TextRole;

constexpr float kHeaderButtonHeight = 44;
constexpr engine::Vector2 kSessionCard{560, 240};

engine::Button* HeaderButton(engine::World& world, std::string_view name,
                             engine::GameObject& parent, std::string_view caption, ButtonLook look,
                             float x, float width) {
    engine::Button* button =
        screens::Translated(screens::StyledButton(world, name, parent, caption, look));
    screens::PlaceControl(&button->GetGameObject(), x, 0, width, kHeaderButtonHeight);
    return button;
}

engine::Vector2 SizeOf(const engine::GameObject& object) {
    const auto* rect = object.GetComponent<engine::RectTransform>();
    return rect ? rect->sizeDelta : engine::Vector2{0, 0};
}

// A group spanning its band, made hidden (the session shows it once the user is signed in).
engine::GameObject* BandGroup(engine::World& world, std::string_view name,
                              engine::GameObject& band) {
    const engine::Vector2 size = SizeOf(band);
    return screens::Place(screens::UiObject(world, name, band, false), 0, 0, size.x, size.y);
}

// Where the language choice's button goes in the header: under `group`, centred at `at`.
struct LanguageSlot {
    engine::GameObject* group = nullptr;
    engine::Vector2 at;
};
constexpr float kLanguageButtonWidth = 120;

// The title with the offline mark from the left of its band; the account buttons, then the
// profile picture and name, from the right of theirs. The language choice's button goes at the
// right end of the title's band when it has one of its own (the headset view), else beside the
// account buttons; its place is returned.
LanguageSlot ComposeHeader(engine::World& world, const GalleryHeader& places,
                           GoogleStateController& controller) {
    LanguageSlot language;
    if (places.canvas) {
        controller.backgroundImage =
            screens::Place(screens::Panel(world, "Background Image", *places.canvas,
                                          screens::PanelLook::Surface, false),
                           0, 0, 4096, 4096);
        controller.backgroundImage->GetComponent<engine::Image>()->color = style::kScreen;
        controller.backgroundImage->GetComponent<engine::Image>()->cornerRadius = 0;
        // Drawn under the header.
        controller.backgroundImage->GetTransform().SetAsFirstSibling();
    }
    engine::GameObject& title_band = *places.titleBand;
    const float left = -SizeOf(title_band).x / 2 + style::kPadding;
    engine::GameObject* title_group = BandGroup(world, "Left Panel", title_band);
    controller.leftPanel = title_group;
    constexpr float kTitleWidth = 160;
    engine::Text* title = screens::StyledText(world, "Title", *title_group, "Orvana Lab",
                                              TextRole::Title, engine::TextAnchor::MiddleLeft);
    screens::Place(&title->GetGameObject(), left + kTitleWidth / 2, 0, kTitleWidth, 40);
    if (IsOfflineMode()) {
        engine::Text* mark = screens::Translated(screens::Badge(
            world, GallerySessionNames::OfflineMark, *title_group, ComposedCaption::Offline));
        engine::GameObject& badge = mark->GetGameObject().GetTransform().Parent()->GetGameObject();
        const float width = badge.GetComponent<engine::RectTransform>()->Width();
        screens::Place(&badge, left + kTitleWidth + style::kSpacing + width / 2, 0, width,
                       style::kBadgeHeight);
    }

    if (places.titleBand != places.profileBand) {
        language = {title_group,
                    {SizeOf(title_band).x / 2 - style::kPadding - kLanguageButtonWidth / 2, 0}};
    }

    // From the right edge: sign-out, refresh, the language choice, then the name and picture.
    engine::GameObject& profile_band = *places.profileBand;
    engine::GameObject* actions = BandGroup(world, "Right Panel", profile_band);
    controller.rightPanel = actions;
    float x = SizeOf(profile_band).x / 2 - style::kPadding;
    auto next = [&x](float width) {
        const float centre = x - width / 2;
        x -= width + style::kSpacing;
        return centre;
    };
    engine::Handle<GoogleStateController> self(&controller);
    HeaderButton(world, GallerySessionNames::SignOutButton, *actions, ComposedCaption::SignOut,
                 ButtonLook::Danger, next(130), 130)
        ->onClick.AddListener([self] {
            if (self)
                self->DoGoogleSignOut();
        });
    HeaderButton(world, GallerySessionNames::RefreshButton, *actions, ComposedCaption::Refresh,
                 ButtonLook::Secondary, next(120), 120)
        ->onClick.AddListener([self] {
            if (self)
                self->Refresh();
        });
    if (!language.group)
        language = {actions, {next(kLanguageButtonWidth), 0}};

    engine::GameObject* profile = BandGroup(world, GallerySessionNames::ProfilePanel, profile_band);
    controller.profilePanel = profile;
    constexpr float kPicture = 44;
    x -= style::kSpacing;
    // As wide as the band leaves, 240 at most.
    const float name_width = std::min(
        240.0f, x + SizeOf(profile_band).x / 2 - style::kPadding - kPicture - style::kSpacing);
    // The picture, and before it the name, ending at the picture.
    const float picture_x = next(kPicture);
    const float name_x = next(name_width);
    controller.nameText = screens::StyledText(world, "Name Text", *profile, "", TextRole::Body,
                                              engine::TextAnchor::MiddleRight);
    screens::Place(&controller.nameText->GetGameObject(), name_x, 0, name_width, 40);
    // Until the picture arrives (or without one) a round mark with the name's first letter.
    engine::GameObject* avatar =
        screens::Place(screens::Panel(world, "Avatar", *profile, screens::PanelLook::Raised),
                       picture_x, 0, kPicture, kPicture);
    avatar->GetComponent<engine::Image>()->cornerRadius = kPicture / 2;
    const std::string name = engine::PlayerPrefs::GetString(PrefsKey::AccountDisplayName);
    engine::Text* initial =
        screens::StyledText(world, "Initial", *avatar, name.substr(0, 1), TextRole::Heading);
    screens::Place(&initial->GetGameObject(), 0, 0, kPicture, kPicture);
    engine::GameObject* picture =
        screens::Place(screens::UiObject(world, "Profile Image", *profile, false), picture_x, 0,
                       kPicture, kPicture);
    controller.profileImage = picture->AddComponent<engine::Image>();
    controller.profileImage->color = {1, 1, 1, 1};
    return language;
}

// A modal panel with a heading, a line of explanation and two buttons; `observer` shows it.
template <class Observer>
Observer* SessionPanel(engine::World& world, std::string_view name, engine::GameObject& canvas,
                       std::string_view heading, std::string_view body) {
    screens::Modal modal = screens::ModalPanel(world, name, canvas, kSessionCard);
    const float inner = kSessionCard.x - 2 * style::kPadding;
    screens::Place(&screens::Translated(screens::StyledText(world, "Heading", *modal.card, heading,
                                                            TextRole::Heading))
                        ->GetGameObject(),
                   0, 72, inner, 36);
    screens::Place(
        &screens::Translated(screens::StyledText(world, "Text", *modal.card, body, TextRole::Body))
             ->GetGameObject(),
        0, 14, inner, 56);
    return modal.root->AddComponent<Observer>();
}

// At the foot of a session panel: its action, and Close, which hides the panel.
void PanelButtons(engine::World& world, engine::GameObject& panel, std::string_view name,
                  std::string_view caption, std::function<void()> action) {
    engine::GameObject* row =
        screens::Place(screens::UiObject(world, "Buttons", panel), 0, -72,
                       kSessionCard.x - 2 * style::kPadding, style::kControlHeight);
    engine::Button* first = screens::Translated(screens::StyledButton(world, name, *row, caption));
    engine::Button* close = screens::Translated(screens::StyledButton(
        world, "Close Button", *row, ComposedCaption::Close, ButtonLook::Secondary));
    for (engine::Button* button : {first, close})
        screens::PlaceControl(&button->GetGameObject(), 0, 0, 200, style::kControlHeight);
    screens::StackAcross({&first->GetGameObject(), &close->GetGameObject()});
    engine::Handle<engine::GameObject> shown(&panel);
    first->onClick.AddListener([shown, action = std::move(action)] {
        if (shown)
            shown->SetActive(false);
        action();
    });
    close->onClick.AddListener([shown] {
        if (shown)
            shown->SetActive(false);
    });
}

// The expired session leads back to the sign-in screen; no connection offers to load again.
engine::GameObject* ComposeSessionPanels(engine::World& world, GoogleStateController& controller) {
    engine::GameObject* canvas = world.CreateGameObject("Gallery Session Panels Canvas");
    canvas->AddComponent<engine::Canvas>()->renderMode =
        engine::Canvas::RenderMode::ScreenSpaceOverlay;
    engine::Handle<GoogleStateController> self(&controller);

    auto* expired = SessionPanel<SessionExpiredError>(
        world, GallerySessionNames::SessionExpiredPanel, *canvas, GalleryCaption::SessionExpired,
        GalleryCaption::SessionExpiredText);
    PanelButtons(world, expired->GetGameObject(), "Sign In Again Button",
                 GalleryCaption::SignInAgain, [self] {
                     if (self)
                         self->DoGoogleSignOut();
                 });
    auto* network =
        SessionPanel<NetworkError>(world, GallerySessionNames::NoInternetPanel, *canvas,
                                   ComposedCaption::NoInternet, GalleryCaption::CheckConnection);
    PanelButtons(world, network->GetGameObject(), "Retry Button", ComposedCaption::Retry, [self] {
        if (self)
            self->Refresh();
    });

    // One receiver a screen: the session's observers join the one the lists report to.
    auto* receiver = world.FindObjectOfType<ErrorReceiver>();
    if (!receiver)
        receiver = ComposeErrorReceiver(world);
    receiver->_observers.emplace_back(expired);
    receiver->_observers.emplace_back(network);
    return canvas;
}

}  // namespace session_parts
}  // namespace

GalleryHeader MakeGalleryHeader(engine::World& world) {
    GalleryHeader header;
    header.canvas = world.CreateGameObject(std::string(GallerySessionNames::Canvas));
    header.canvas->AddComponent<engine::Canvas>()->renderMode =
        engine::Canvas::RenderMode::ScreenSpaceOverlay;
    constexpr float kMargin = 12;
    header.titleBand = header.profileBand = screens::Place(
        screens::Panel(world, GallerySessionNames::Header, *header.canvas), 0,
        360 - kMargin - kGalleryHeaderHeight / 2, 1280 - 2 * kMargin, kGalleryHeaderHeight);
    return header;
}

GoogleStateController* ComposeGallerySession(engine::World& world, BrowsingLists* lists,
                                             GalleryHeader header) {
    using namespace session_parts;
    engine::GameObject* root = world.CreateGameObject("Gallery Session");
    world.CreateGameObject("Token Refresher", &root->GetTransform())
        ->AddComponent<TokenRefresher>();
    if (!header.titleBand || !header.profileBand)
        header = MakeGalleryHeader(world);
    auto* controller = root->AddComponent<GoogleStateController>();
    const LanguageSlot language = ComposeHeader(world, header, *controller);
    // The lists' canvas is the gallery's middle panel: shown while signed in, hidden at sign-out.
    controller->middlePanel =
        lists ? &lists->GetGameObject()
              : screens::UiObject(world, "Middle Panel", *header.profileBand, false);
    if (lists) {
        // The session loads the lists once it knows the user is signed in.
        lists->loadOnStart = false;
        engine::Handle<BrowsingLists> l(lists);
        auto call = [l](void (BrowsingLists::*operation)()) {
            return [l, operation] {
                if (BrowsingLists* live = l.Get())
                    (live->*operation)();
            };
        };
        controller->lists.loadSceneList = call(&BrowsingLists::RefreshSceneLists);
        controller->lists.stopSceneList = call(&BrowsingLists::StopSceneLists);
        controller->lists.loadClassroomList = call(&BrowsingLists::RefreshClassroomList);
        controller->lists.stopClassroomList = call(&BrowsingLists::StopClassroomList);
        controller->lists.clearListViews = {call(&BrowsingLists::ClearListViews)};
        controller->lists.resetPageControllers = {call(&BrowsingLists::ResetPageControllers)};
    }
    engine::GameObject* panels = ComposeSessionPanels(world, *controller);
    // The language choice: its button in the header, its panel over the gallery.
    if (auto* manager = world.FindObjectOfType<TextLocalizationManager>()) {
        const LanguageChoice choice =
            ComposeLanguageChoice(world, *panels, *manager, nullptr, nullptr, false);
        choice.opener->GetTransform().SetParent(&language.group->GetTransform(), false);
        screens::PlaceControl(choice.opener, language.at.x, language.at.y, kLanguageButtonWidth,
                              kHeaderButtonHeight);
    }
    ComposeNotificationPanel(world, true);
    return controller;
}

}  // namespace orvana
