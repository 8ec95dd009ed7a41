// The portal manager's events are wired to the panels here: a new look at a portal closes all
// three, and each other event opens its own. The popup facade takes its popups when loading ends.
#include "src/screens/viewer_panels.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "src/localization/runtime_text_localization.h"
#include "src/scene_loading/scene_load_driver.h"
#include "src/scene_runtime/popup_interactions.h"
#include "src/scene_runtime/portal_interaction.h"
#include "src/screens/ui_composition.h"
#include "src/widgets/observed_panel.h"

namespace orvana {
namespace {

using screens::Label;
using screens::UiObject;

// A hidden panel reported under `reported`, with its message text.
engine::GameObject* Panel(engine::World& world, std::string_view name, engine::GameObject& canvas,
                          std::string_view reported, engine::Text*& message) {
    engine::GameObject* panel = UiObject(world, name, canvas, false);
    message = Label(world, "Text", *panel, "");
    auto* observed = panel->AddComponent<ObservedPanel>();
    observed->panelName = std::string(reported);
    observed->message = message;
    return panel;
}

engine::Button* PanelButton(engine::World& world, std::string_view name, engine::GameObject& panel,
                            std::string_view label) {
    engine::GameObject* object = UiObject(world, name, panel);
    Label(world, "Text", *object, label);
    return object->AddComponent<engine::Button>();
}

void ShowPanel(const engine::Handle<engine::GameObject>& panel, bool shown) {
    if (engine::GameObject* object = panel.Get())
        object->SetActive(shown);
}

}  // namespace

void ComposeViewerPanels(engine::World& world, LoadAssetsFromPersistenceFile& loader) {
    auto* facade = world.CreateGameObject("Popup Facade")->AddComponent<PopupFacade>();
    engine::Handle<PopupFacade> popups(facade);
    loader._onLoadAssetFinished.AddListener([popups] {
        if (PopupFacade* live = popups.Get())
            live->OnRegister();
    });

    auto* manager = world.CreateGameObject("Portal Manager")->AddComponent<PortalManager>();
    engine::GameObject* canvas = world.CreateGameObject(std::string(ViewerPanelNames::Canvas));
    canvas->AddComponent<engine::Canvas>()->renderMode =
        engine::Canvas::RenderMode::ScreenSpaceOverlay;

    engine::Text* question = nullptr;
    engine::Handle<engine::GameObject> confirmation(
        Panel(world, ViewerPanelNames::Confirmation, *canvas, "portal-confirmation", question));
    manager->_confirmationText = question;
    engine::Handle<PortalManager> portals(manager);
    PanelButton(world, "Yes Button", *confirmation, "Yes")->onClick.AddListener([portals] {
        if (PortalManager* live = portals.Get())
            live->GoToScene();
    });
    PanelButton(world, "No Button", *confirmation, "No")->onClick.AddListener([confirmation] {
        ShowPanel(confirmation, false);
    });

    engine::Text* error = nullptr;
    engine::Handle<engine::GameObject> notDownloaded(
        Panel(world, ViewerPanelNames::NotDownloaded, *canvas, "portal-not-downloaded", error));
    manager->errorText = error;
    PanelButton(world, "OK Button", *notDownloaded, "OK")->onClick.AddListener([notDownloaded] {
        ShowPanel(notDownloaded, false);
    });

    engine::Text* failure = nullptr;
    engine::Handle<engine::GameObject> failed(
        Panel(world, ViewerPanelNames::Failed, *canvas, "portal-failed", failure));
    failure->SetText(std::string(ViewerPanelNames::FailedMessage));
    failure->GetGameObject().AddComponent<RuntimeTextLocalization>();
    PanelButton(world, "OK Button", *failed, "OK")->onClick.AddListener([failed] {
        ShowPanel(failed, false);
    });

    // A new look at a portal starts from closed panels; each event opens its own.
    manager->_onGazeReported.AddListener([confirmation, notDownloaded, failed] {
        ShowPanel(confirmation, false);
        ShowPanel(notDownloaded, false);
        ShowPanel(failed, false);
    });
    manager->_onReadyToLoad.AddListener([confirmation] { ShowPanel(confirmation, true); });
    manager->_onSceneDataNotDownloaded.AddListener(
        [notDownloaded] { ShowPanel(notDownloaded, true); });
    manager->_onLoadSceneFailed.AddListener([failed] { ShowPanel(failed, true); });
}

}  // namespace orvana
