// The portal manager's events are wired to the panels here: a new look at a portal closes all
// three, and each other event opens its own. The popup facade takes its popups when loading ends.
#include "src/screens/viewer_panels.h"

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_style.h"
#include "src/localization/runtime_text_localization.h"
#include "src/scene_loading/scene_load_driver.h"
#include "src/scene_runtime/hud.h"
#include "src/scene_runtime/popup_interactions.h"
#include "src/scene_runtime/portal_interaction.h"
#include "src/screens/ui_composition.h"
#include "src/widgets/observed_panel.h"

namespace orvana {
namespace {

using screens::Label;
using screens::UiObject;

// Builds three hidden message cards, gives them buttons, and connects them to a PortalManager and
// a PopupFacade created alongside. Events from the manager show or hide the cards, while the
// button clicks hide a card or send the manager on to the scene. Panel, PanelButton and
// LayOutPanel are used in that order for each card, since the layout needs the message and the
// buttons to exist. The callbacks outlive the composing function, so they capture handles by value
// and check them at the moment they run.
constexpr float kPortalCardWidth = 520;

// A hidden card reported under `reported`, with its message text: its own world-space canvas,
// standing 2 m in front of the student when it is shown.
engine::GameObject* Panel(engine::World& world, std::string_view name, std::string_view reported,
                          engine::Text*& message) {
    engine::GameObject* panel =
        screens::WorldCard(world, name, nullptr, {kPortalCardWidth, 200}, false);
    panel->AddComponent<PanelInView>();
    // The object name "Text" is a contract with LayOutPanel, which finds the message by it. The
    // text starts empty; the pointer goes back through the out parameter so the caller can fill it
    // or pass it to the portal manager.
    message = screens::StyledText(world, "Text", *panel, "", screens::TextRole::Heading);
    screens::Place(&message->GetGameObject(), 0, 0,
                   kPortalCardWidth - 2 * engine::ui_style::kPadding, 60);
    auto* observed = panel->AddComponent<ObservedPanel>();
    // The name reported to observers is separate from the object's own name, so either can change
    // without the other.
    observed->panelName = std::string(reported);
    observed->message = message;
    return panel;
}

engine::Button* PanelButton(engine::World& world, std::string_view name, engine::GameObject& panel,
                            std::string_view label,
                            screens::ButtonLook look = screens::ButtonLook::Primary) {
    // Created with an empty caption that is filled in below. This relies on StyledButton making a
    // text child even for an empty string, because the lookup result is used directly.
    engine::Button* button = screens::StyledButton(world, name, panel, "", look);
    // The caption keeps the name "Text" the panel's buttons have always had.
    engine::Text* caption = button->GetGameObject().GetComponentInChildren<engine::Text>(true);
    caption->GetGameObject().SetName("Text");
    caption->SetText(std::string(label));
    screens::Place(&button->GetGameObject(), 0, 0, 200, engine::ui_style::kControlHeight);
    return button;
}

void LayOutPanel(engine::GameObject& panel, const std::vector<engine::Button*>& buttons) {
    std::vector<engine::GameObject*> controls;
    for (engine::Button* button : buttons)
        controls.push_back(&button->GetGameObject());
    // The card must already have its "Text" child from Panel, as the result of the lookup is
    // dereferenced at once. Controls keep the order of the given list, so {no, yes} passes No
    // first.
    screens::LayOutCard(panel, {&panel.GetTransform().Find("Text")->GetGameObject()}, controls);
}

// Does nothing when the panel no longer exists, so a late click or event has no effect.
void ShowPanel(const engine::Handle<engine::GameObject>& panel, bool shown) {
    if (engine::GameObject* object = panel.Get())
        object->SetActive(shown);
}

}  // namespace

void ComposeViewerPanels(engine::World& world, LoadAssetsFromPersistenceFile& loader) {
    auto* facade = world.CreateGameObject("Popup Facade")->AddComponent<PopupFacade>();
    engine::Handle<PopupFacade> popups(facade);
    // Registration waits for the driver's finished event because the popups are placed by the load
    // chain and do not exist while this screen is being composed.
    loader._onLoadAssetFinished.AddListener([popups] {
        if (PopupFacade* live = popups.Get())
            live->OnRegister();
    });

    auto* manager = world.CreateGameObject("Portal Manager")->AddComponent<PortalManager>();

    engine::Text* question = nullptr;
    engine::Handle<engine::GameObject> confirmation(
        Panel(world, ViewerPanelNames::Confirmation, "portal-confirmation", question));
    // Panel has filled the pointer by now. The manager gets the text itself, so it can write the
    // question without knowing the card.
    manager->_confirmationText = question;
    engine::Handle<PortalManager> portals(manager);
    engine::Button* no =
        PanelButton(world, "No Button", *confirmation, "No", screens::ButtonLook::Secondary);
    // Declining only hides the card; the portal manager is not told.
    no->onClick.AddListener([confirmation] { ShowPanel(confirmation, false); });
    engine::Button* yes = PanelButton(world, "Yes Button", *confirmation, "Yes");
    // Accepting hands over to the manager and does not hide the card here.
    yes->onClick.AddListener([portals] {
        if (PortalManager* live = portals.Get())
            live->GoToScene();
    });
    LayOutPanel(*confirmation, {no, yes});

    engine::Text* error = nullptr;
    engine::Handle<engine::GameObject> notDownloaded(
        Panel(world, ViewerPanelNames::NotDownloaded, "portal-not-downloaded", error));
    manager->errorText = error;
    engine::Button* ok = PanelButton(world, "OK Button", *notDownloaded, "OK");
    ok->onClick.AddListener([notDownloaded] { ShowPanel(notDownloaded, false); });
    LayOutPanel(*notDownloaded, {ok});

    engine::Text* failure = nullptr;
    engine::Handle<engine::GameObject> failed(
        Panel(world, ViewerPanelNames::Failed, "portal-failed", failure));
    // The only one of the three messages with a fixed text; the other two text objects are given
    // to the manager. The English text is set before the localization component is added.
    failure->SetText(std::string(ViewerPanelNames::FailedMessage));
    failure->GetGameObject().AddComponent<RuntimeTextLocalization>();
    // Shares the object name "OK Button" with the not-downloaded card, so a lookup by name has to
    // start from the card.
    engine::Button* close = PanelButton(world, "OK Button", *failed, "OK");
    close->onClick.AddListener([failed] { ShowPanel(failed, false); });
    LayOutPanel(*failed, {close});

    // A new look at a portal starts from closed panels; each event opens its own.
    manager->_onGazeReported.AddListener([confirmation, notDownloaded, failed] {
        ShowPanel(confirmation, false);
        ShowPanel(notDownloaded, false);
        ShowPanel(failed, false);
    });
    // The opening listeners show their own card and leave the others alone, so having one card at
    // a time depends on the gaze event closing them first.
    manager->_onReadyToLoad.AddListener([confirmation] { ShowPanel(confirmation, true); });
    manager->_onSceneDataNotDownloaded.AddListener(
        [notDownloaded] { ShowPanel(notDownloaded, true); });
    manager->_onLoadSceneFailed.AddListener([failed] { ShowPanel(failed, true); });
}

}  // namespace orvana
