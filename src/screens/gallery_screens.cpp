// The gallery screen's objects and wiring, both layouts. In the gallery layout every list panel
// is a strip of pages with its page indicator; taps open a classroom's scenes or a scene's
// preview, whose Enter button starts the viewer in the stored viewing mode. In the list layout
// every list is a paged container view; a ready scene's tap starts the viewer at once.
#include "src/screens/gallery_screens.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/storage/preferences.h"
#include "engine/ui/ui.h"
#include "src/app_shell/error_receiver.h"
#include "src/classrooms/classroom_collection_controller.h"
#include "src/classrooms/classroom_errors.h"
#include "src/code_entry/code_controller.h"
#include "src/code_entry/confirmation_panel.h"
#include "src/code_entry/join_classroom_keyboard.h"
#include "src/configuration/prefs_key.h"
#include "src/gallery/browsing_lists.h"
#include "src/gallery/classroom_collection_panel.h"
#include "src/gallery/gallery_controller.h"
#include "src/gallery/gallery_manager.h"
#include "src/gallery/gallery_view.h"
#include "src/localization/text_localization_manager.h"
#include "src/scene_entry/scene_selection.h"
#include "src/scene_entry/shared_content_loader.h"
#include "src/screens/screen_parts.h"
#include "src/screens/ui_composition.h"
#include "src/vr_input/bluetooth_controller_button.h"
#include "src/widgets/indexed_pagination.h"
#include "src/widgets/list_view.h"
#include "src/widgets/number_pad.h"
#include "src/widgets/observed_panel.h"
#include "src/widgets/page_controller.h"
#include "src/widgets/page_swiper.h"
#include "src/widgets/rectangle_divider.h"
#include "src/widgets/swipe_instruction.h"

namespace orvana {
namespace {

constexpr int kItemsPerPage = 6;
constexpr std::string_view kPageTemplate = "Prefabs/Gallery/Page";
constexpr std::string_view kItemTemplate = "Prefabs/Gallery/Item";
constexpr std::string_view kListContainerTemplate = "Prefabs/List/Container";
constexpr std::string_view kListItemTemplate = "Prefabs/List/Item";

engine::GameObject* Ui(engine::World& world, std::string_view name, engine::GameObject* parent) {
    engine::GameObject* object =
        world.CreateGameObject(std::string(name), parent ? &parent->GetTransform() : nullptr);
    object->AddComponent<engine::RectTransform>();
    return object;
}

engine::Text* Label(engine::World& world, std::string_view name, engine::GameObject* parent,
                    std::string_view text = "") {
    auto* label = Ui(world, name, parent)->AddComponent<engine::Text>();
    label->SetText(std::string(text));
    return label;
}

engine::Button* Button(engine::World& world, std::string_view name, engine::GameObject* parent) {
    return Ui(world, name, parent)->AddComponent<engine::Button>();
}

void Observe(engine::GameObject& object, std::string_view name, engine::Text* message = nullptr) {
    auto* panel = object.AddComponent<ObservedPanel>();
    panel->panelName = std::string(name);
    panel->message = message;
}

// Where things sit, in reference units from the canvas's (or their parent's) middle: the join
// keypad down the left, the list panels in rows on the right (the gallery layout), the list
// layout's panels beside its keypad, and modal panels in the middle.
constexpr float kPanelsX = 200, kPanelsWidth = 860, kPanelRow = 140;
constexpr engine::Vector2 kKey{80, 52};
constexpr engine::Vector2 kPanelButtonSize{180, 50};

// Keys "0" to "9", each a button whose object name is the digit it sends, in a telephone's grid
// (0 under 8) around (0, `top` - 1.5 rows).
std::vector<engine::Handle<NumberKey>> DigitKeys(engine::World& world, engine::GameObject* pad,
                                                 float top = 100) {
    std::vector<engine::Handle<NumberKey>> keys;
    for (int digit = 0; digit <= 9; ++digit) {
        engine::GameObject* key = Ui(world, std::to_string(digit), pad);
        key->AddComponent<engine::Button>();
        Label(world, "Text", key, std::to_string(digit));
        const int slot = digit == 0 ? 10 : digit - 1;
        screens::PlaceControl(key, static_cast<float>(slot % 3 - 1) * (kKey.x + 10),
                              top - static_cast<float>(slot / 3) * (kKey.y + 10), kKey.x, kKey.y);
        keys.emplace_back(key->AddComponent<NumberKey>());
    }
    return keys;
}

engine::Button* PlacedButton(engine::World& world, std::string_view name,
                             engine::GameObject* parent, float x, float y,
                             engine::Vector2 size = kPanelButtonSize) {
    engine::Button* button = Button(world, name, parent);
    screens::PlaceControl(&button->GetGameObject(), x, y, size.x, size.y);
    return button;
}

// A list item's button and its controller button, whose press raises the button's event (so a
// touch and a controller press take the same action).
void ControllerButton(engine::GameObject& item) {
    auto* controller = item.AddComponent<BluetoothControllerButton>();
    controller->button = item.AddComponent<engine::Button>();
    controller->UseButtonEvent();
}

std::shared_ptr<const engine::Texture> FallbackPicture() {
    auto texture = std::make_shared<engine::Texture>();
    texture->width = texture->height = 1;
    texture->rgba = {128, 128, 128, 255};
    return texture;
}

// A strip of pages with its indicator and go-to-page pad, and the view that fills it.
template <class View>
View* ComposeListPanel(engine::World& world, engine::GameObject* canvas, std::string_view name) {
    // A row: the strip of tiles, its indicator and buttons along the row's foot.
    engine::GameObject* panel = Ui(world, name, canvas);
    screens::Place(panel, kPanelsX, 0, kPanelsWidth, kPanelRow);
    engine::GameObject* strip = Ui(world, "Pages", panel);
    screens::Place(strip, 0, 10, kPanelsWidth, 80);
    engine::GameObject* indicator = Ui(world, "Pagination", panel);
    screens::Place(indicator, 0, -52, kPanelsWidth, 30);
    auto* pagination = indicator->AddComponent<IndexedPagination>();
    pagination->indexText = Label(world, "Index Text", indicator, "1 of 1");
    screens::Place(&pagination->indexText->GetGameObject(), 0, 0, 120, 30);
    constexpr engine::Vector2 kPageButton{80, 30};
    pagination->nextButton = PlacedButton(world, "Next Button", indicator, 120, 0, kPageButton);
    pagination->prevButton = PlacedButton(world, "Prev Button", indicator, -120, 0, kPageButton);
    pagination->goToFirstButton =
        PlacedButton(world, "First Button", indicator, -210, 0, kPageButton);
    pagination->goToLastButton = PlacedButton(world, "Last Button", indicator, 210, 0, kPageButton);
    pagination->goToIndexButton =
        PlacedButton(world, "Go To Page Button", indicator, 320, 0, kPageButton);
    engine::Text* warning = Label(world, "Warning Text", indicator);
    screens::Place(&warning->GetGameObject(), -330, 0, 180, 30);
    warning->GetGameObject().SetActive(false);
    pagination->warningText = warning;
    // The go-to-page pad opens above the indicator.
    engine::GameObject* goToPanel = Ui(world, "Go To Page Panel", indicator);
    screens::Place(goToPanel, 0, 200, 300, 360);
    pagination->goToIndexPanel = goToPanel;
    auto* pad = goToPanel->AddComponent<GoToIndexKeyboard>();
    pad->code = Label(world, "Entry", goToPanel);
    screens::Place(&pad->code->GetGameObject(), 0, 150, 260, 40);
    pad->keys = DigitKeys(world, goToPanel);
    pagination->keyboard = pad;
    goToPanel->SetActive(false);
    engine::Handle<IndexedPagination> p(pagination);
    engine::Handle<engine::GameObject> goTo(goToPanel);
    pagination->nextButton->onClick.AddListener([p] { p->NextPage(); });
    pagination->prevButton->onClick.AddListener([p] { p->PrevPage(); });
    pagination->goToFirstButton->onClick.AddListener([p] { p->GoToFirstPage(); });
    pagination->goToLastButton->onClick.AddListener([p] { p->GoToLastPage(); });
    pagination->goToIndexButton->onClick.AddListener([p, goTo] {
        goTo->SetActive(true);
        p->keyboard->GetGameObject().SetActive(true);
        p->ReceiveCodeInput();
    });
    engine::Handle<GoToIndexKeyboard> padHandle(pad);
    PlacedButton(world, "Confirm Page Button", goToPanel, 90, -86, kKey)
        ->onClick.AddListener([padHandle] { padHandle->Confirm(); });

    auto* swiper = strip->AddComponent<IndexedPageSwiper>();
    swiper->indexedPagination = pagination;
    auto* view = panel->AddComponent<View>();
    view->itemPerPage = kItemsPerPage;
    view->galleryParent = strip;
    view->indexedPagination = pagination;
    view->pageSwiper = swiper;
    view->galleryItem = std::string(kItemTemplate);
    view->galleryItemPanel = std::string(kPageTemplate);
    view->fallbackTexture = FallbackPicture();
    return view;
}

PreviewPopUp* ComposePreview(engine::World& world, engine::GameObject* canvas,
                             SceneSelection*& selection) {
    engine::GameObject* popup = Ui(world, GalleryScreenNames::Preview, canvas);
    screens::Place(popup, 0, 0, 640, 420);
    auto* preview = popup->AddComponent<PreviewPopUp>();
    preview->previewThumbnail =
        Ui(world, "Preview Thumbnail", popup)->AddComponent<engine::Image>();
    screens::Place(&preview->previewThumbnail->GetGameObject(), 0, 90, 320, 180);
    Observe(*popup, "scene-preview");

    selection = popup->AddComponent<SceneSelection>();
    // The viewing mode chosen at sign-in, unless a mode button changes it.
    selection->mode =
        ModeOfSceneLoader(engine::PlayerPrefs::GetString(PrefsKey::CurrentSceneLoader));
    selection->instructionPanel = Ui(world, "Headset Instruction", canvas);
    Observe(*selection->instructionPanel, "headset-instruction");
    selection->instructionPanel->SetActive(false);
    selection->instructionPanel360 = Ui(world, "360 Instruction", canvas);
    Observe(*selection->instructionPanel360, "360-instruction");
    selection->instructionPanel360->SetActive(false);
    engine::Handle<SceneSelection> s(selection);
    PlacedButton(world, "Enter Button", popup, -100, -150)->onClick.AddListener([s] {
        s->EnterScene();
    });
    PlacedButton(world, "VR Mode Button", popup, -200, -70)->onClick.AddListener([s] {
        s->ChangeMode("VR");
    });
    PlacedButton(world, "360 Mode Button", popup, 0, -70)->onClick.AddListener([s] {
        s->ChangeMode("360");
    });
    PlacedButton(world, "Touch Mode Button", popup, 200, -70)->onClick.AddListener([s] {
        s->ChangeMode("touch");
    });
    engine::Handle<engine::GameObject> p(popup);
    PlacedButton(world, "Close Button", popup, 100, -150)->onClick.AddListener([p] {
        p->SetActive(false);
    });
    popup->SetActive(false);
    return preview;
}

// The notice of a joined classroom, shown on `joined` for eight seconds.
void ComposeJoinSuccess(engine::World& world, engine::GameObject* canvas, engine::Event<>& joined) {
    engine::GameObject* notice = Ui(world, "Join Success", canvas);
    screens::Place(notice, 0, 300, 600, 60);
    Label(world, "Text", notice, "You have joined the classroom");
    notice->AddComponent<ClassroomSuccessJoinPanel>();
    Observe(*notice, "join-success");
    notice->SetActive(false);
    engine::Handle<engine::GameObject> n(notice);
    joined.AddListener([n] {
        if (n)
            n->SetActive(true);
    });
}

// Digit boxes, their keypad and caret, the join and leave handlers with their progress panel.
void ComposeJoin(engine::World& world, engine::GameObject* canvas, BrowsingLists& lists,
                 engine::GameObject& classroomScenePanel) {
    engine::GameObject* panel = Ui(world, GalleryScreenNames::JoinPanel, canvas);
    screens::Place(panel, -450, -20, 360, 600);
    auto* keyboard = panel->AddComponent<JoinClassroomKeyboard>();
    engine::GameObject* boxes = Ui(world, "Digit Boxes", panel);
    screens::Place(boxes, 0, 220, 330, 50);
    for (int i = 1; i <= 6; ++i) {
        keyboard->code.emplace_back(Label(world, "Digit Box " + std::to_string(i), boxes));
        screens::Place(&keyboard->code.back()->GetGameObject(), static_cast<float>(i) * 54 - 189, 0,
                       46, 50);
    }
    engine::GameObject* keypad = Ui(world, "Keypad", panel);
    screens::Place(keypad, 0, 20, 300, 300);
    keyboard->keys = DigitKeys(world, keypad);
    auto* caret = panel->AddComponent<CaretHandler>();
    engine::GameObject* caretObject = Ui(world, "Caret", panel);
    screens::Place(caretObject, 0, 0, 4, 40);
    caret->caret = caretObject;
    caret->caretSprite = caretObject->AddComponent<engine::Image>();
    keyboard->caretHandler = caret;
    caret->UpdateCaretPosition(keyboard->code.front()->GetTransform());

    engine::GameObject* progressPanel = Ui(world, "Join Progress", canvas);
    screens::Place(progressPanel, 0, 0, 600, 160);
    auto* progress = progressPanel->AddComponent<LoadingProgressHandler>();
    progress->taskStatusText = Label(world, "Status Text", progressPanel);
    progress->progressText = Label(world, "Percent Text", progressPanel, "0%");
    progress->progressBar = Ui(world, "Progress Bar", progressPanel)->AddComponent<engine::Image>();
    Observe(*progressPanel, "join-progress");
    progressPanel->SetActive(false);

    auto* join = panel->AddComponent<JoinClassroomHandler>();
    join->loadingProgress = progress;
    join->joinClassroomKeyboard = keyboard;
    engine::Handle<BrowsingLists> l(&lists);
    join->onSuccessJoinClassroom.AddListener([l] { l->RefreshClassroomList(); });
    ComposeJoinSuccess(world, canvas, join->onSuccessJoinClassroom);
    engine::Handle<JoinClassroomHandler> j(join);
    engine::Handle<JoinClassroomKeyboard> k(keyboard);
    PlacedButton(world, "Join Button", panel, -85, -230, {150, 50})->onClick.AddListener([j] {
        j->LoadNewClassroom();
    });
    PlacedButton(world, "Backspace Button", panel, 85, -230, {150, 50})->onClick.AddListener([k] {
        k->Backspace();
    });

    auto* leave = classroomScenePanel.AddComponent<ExitClassroomHandler>();
    leave->loadingProgress = progress;
    engine::Handle<engine::GameObject> scenes(&classroomScenePanel);
    leave->onSuccessExitClassroom.AddListener([l, scenes] {
        scenes->SetActive(false);
        l->RefreshClassroomList();
    });
    engine::Handle<ExitClassroomHandler> e(leave);
    PlacedButton(world, "Leave Classroom Button", &classroomScenePanel, 280, 52, {140, 30})
        ->onClick.AddListener([e] { e->ExitClassroom(); });
}

void ComposeSharedPanel(engine::World& world, engine::GameObject* canvas) {
    engine::GameObject* panel = Ui(world, "Shared Panel", canvas);
    screens::Place(panel, kPanelsX, -2 * kPanelRow, kPanelsWidth, kPanelRow);
    auto* shared = panel->AddComponent<SharedContentLoader>();
    shared->MasterColumn = Ui(world, "Shared Columns", panel);
    screens::Place(shared->MasterColumn.Get(), 0, 0, kPanelsWidth, 100);
    engine::GameObject* empty = Ui(world, "Shared Empty", panel);
    Label(world, "Text", empty, "No shared scene yet");
    shared->DefaultEmptyContent = empty;
    shared->DebugText = Label(world, "Debug Text", panel);
}

// A paged list: the view (with its container switch), its page controller and arrows, the
// arrows at the height `arrows_y` from the panel's middle.
ListView* ComposePagedList(engine::World& world, engine::GameObject* panel, std::string_view name,
                           PageController*& pages, float arrows_y = -200) {
    engine::GameObject* object = Ui(world, name, panel);
    screens::Place(object, 0, 20, 800, 400);
    auto* view = object->AddComponent<ListView>();
    auto* containers = object->AddComponent<ContainerParent>();
    view->contentPerContainer = 4;
    view->containerTemplate = std::string(kListContainerTemplate);
    view->containerParent = containers;
    pages = object->AddComponent<PageController>();
    view->pageController = pages;
    engine::Handle<PageController> p(pages);
    engine::Button* next = PlacedButton(world, "Next Page Button", panel, 380, arrows_y, {90, 44});
    next->onClick.AddListener([p] { p->AddPage(1); });
    engine::Button* prev = PlacedButton(world, "Prev Page Button", panel, -380, arrows_y, {90, 44});
    prev->onClick.AddListener([p] { p->AddPage(-1); });
    pages->observers = {containers, next->GetGameObject().AddComponent<NextPageArrow>(),
                        prev->GetGameObject().AddComponent<PrevPageArrow>()};
    engine::GameObject* empty = Ui(world, "Empty", panel);
    Label(world, "Text", empty, "Nothing here yet");
    empty->SetActive(false);
    view->emptyContent = empty;
    return view;
}

// A list-layout scene panel: its paged view, the observer controller that feeds it (added to
// `canvas`) and the panel itself, which locks its items while one is still loading.
template <class Panel, class Controller>
Panel* ComposeScenePanel(engine::World& world, engine::GameObject* canvas,
                         engine::GameObject* panelObject, std::string_view viewName,
                         Controller*& controller, float arrows_y = -200) {
    PageController* pages = nullptr;
    ListView* view = ComposePagedList(world, panelObject, viewName, pages, arrows_y);
    controller = canvas->AddComponent<Controller>();
    controller->observerParent = panelObject;
    controller->emptyContent = view->emptyContent;
    controller->orbittingCircleBar = Ui(world, std::string(viewName) + " Busy", panelObject);
    auto* panel = panelObject->AddComponent<Panel>();
    panel->scenesView = view;
    panel->scenePageController = pages;
    panel->sceneItemDisabler = view->GetGameObject().AddComponent<SceneItemDisabler>();
    return panel;
}

// What the gallery screen holds once, whichever layout it shows: the application shell (the app
// button quits), the diagnostics and the language manager.
void ComposeBrowsingShell(engine::World& world) {
    ComposeAppShell(world, NativeBackButton::Action::EXIT_APPLICATION);
    ComposeDiagnostics(world);
    world.CreateGameObject("Localization")
        ->AddComponent<TextLocalizationManager>()
        ->PopulateTextComponent(SharedTranslationTables());
}

engine::GameObject* LayoutCanvas(engine::World& world, std::string_view name) {
    engine::GameObject* canvas = world.CreateGameObject(std::string(name));
    canvas->AddComponent<engine::Canvas>()->renderMode =
        engine::Canvas::RenderMode::ScreenSpaceOverlay;
    return canvas;
}

}  // namespace

void RegisterGalleryTemplates(engine::World& world) {
    // A list item: its thumbnail above its caption with the author's picture (the divider sizes
    // the item to its cell).
    world.RegisterTemplate(std::string(kListItemTemplate), [](engine::World& w) {
        engine::GameObject* item = Ui(w, "Item", nullptr);
        ControllerButton(*item);
        engine::GameObject* caption = screens::Place(Ui(w, "Caption", item), 0, -60, 300, 50);
        screens::Place(&Label(w, "Text", caption)->GetGameObject(), 20, 0, 250, 50);
        screens::Place(Ui(w, "AuthorPhoto", caption), -135, 0, 30, 30)
            ->AddComponent<engine::Image>();
        screens::Place(Ui(w, "Screens", item), 0, 25, 200, 110)->AddComponent<engine::Image>();
        return item;
    });
    world.RegisterTemplate(std::string(kListContainerTemplate), [](engine::World& w) {
        engine::GameObject* container = Ui(w, "Container", nullptr);
        auto* divider = container->AddComponent<RectangleDivider>();
        divider->maxRow = 2;
        divider->maxColumn = 2;
        divider->initialSizeDelta = {800, 400};
        divider->cellTemplatePath = std::string(kListItemTemplate);
        divider->contentParent = container;
        return container;
    });
    // A page spans its strip; its tiles sit side by side (GalleryView places them).
    world.RegisterTemplate(std::string(kPageTemplate), [](engine::World& w) {
        return screens::Place(Ui(w, "Page", nullptr), 0, 0, kPanelsWidth, 80);
    });
    world.RegisterTemplate(std::string(kItemTemplate), [](engine::World& w) {
        engine::GameObject* item = Ui(w, "Item", nullptr);
        screens::Place(item, 0, 0, 130, 80);
        item->AddComponent<engine::Button>();
        engine::GameObject* mask = screens::Place(Ui(w, "Thumbnail Mask", item), 0, 10, 130, 60);
        screens::Place(Ui(w, "Thumbnail", mask), 0, 0, 130, 60)->AddComponent<engine::Image>();
        engine::GameObject* texts = screens::Place(Ui(w, "Text Background", item), 0, -25, 130, 30);
        screens::Place(&Label(w, "Name", texts)->GetGameObject(), 0, 6, 130, 16);
        screens::Place(&Label(w, "Author", texts)->GetGameObject(), 0, -8, 130, 14);
        return item;
    });
    world.RegisterTemplate(std::string(ContentLoader::kColumnTemplate),
                           [](engine::World& w) { return Ui(w, "ItemsColumn-Empty", nullptr); });
    world.RegisterTemplate(std::string(ContentLoader::kItemTemplate), [](engine::World& w) {
        engine::GameObject* item = Ui(w, "Item-Empty", nullptr);
        ControllerButton(*item);
        engine::GameObject* caption = Ui(w, "Caption", item);
        Label(w, "Text", caption);
        Ui(w, "AuthorPhoto", caption)->AddComponent<engine::Image>();
        Ui(w, "Screens", item)->AddComponent<engine::Image>();
        return item;
    });
}

namespace {

// The gallery layout on `canvas`. Its loaders feed `lists`, and its error observers `receiver`,
// only when it is the layout in use.
// Returns its swipe tutorial player.
SwipeInstruction* ComposeGalleryLayout(engine::World& world, engine::GameObject* canvas,
                                       BrowsingLists& lists, ErrorReceiver& receiver, bool inUse) {
    auto* classrooms =
        ComposeListPanel<GalleryClassroomView>(world, canvas, GalleryScreenNames::ClassroomPanel);
    auto* classroomScenes = ComposeListPanel<GalleryClassroomSceneView>(
        world, canvas, GalleryScreenNames::ClassroomScenePanel);
    auto* ownScenes =
        ComposeListPanel<GallerySceneView>(world, canvas, GalleryScreenNames::OwnScenePanel);
    auto* demoScenes =
        ComposeListPanel<GalleryDemoSceneView>(world, canvas, GalleryScreenNames::DemoScenePanel);
    // One row each, top to bottom (the shared scenes take the last).
    float row_y = 2 * kPanelRow;
    for (engine::Component* view : std::initializer_list<engine::Component*>{
             classrooms, classroomScenes, ownScenes, demoScenes}) {
        screens::Place(&view->GetGameObject(), kPanelsX, row_y, kPanelsWidth, kPanelRow);
        row_y -= kPanelRow;
    }

    engine::GameObject& scenePanel = classroomScenes->GetGameObject();
    Observe(scenePanel, "classroom-scenes");
    screens::Place(&Label(world, "Classroom Name", &scenePanel)->GetGameObject(), -280, 52, 280,
                   30);
    engine::Handle<GalleryClassroomSceneView> sv(classroomScenes);
    PlacedButton(world, "Back Button", &scenePanel, 380, 52, {90, 30})->onClick.AddListener([sv] {
        sv->ClosePanel();
        sv->GetGameObject().SetActive(false);
    });

    auto* classroomLoader = canvas->AddComponent<GalleryClassroomController>();
    classroomLoader->view = classrooms;
    auto* classroomSceneLoader = canvas->AddComponent<GalleryClassroomSceneController>();
    classroomSceneLoader->view = classroomScenes;
    classroomSceneLoader->galleryClassroomView = classrooms;
    classroomSceneLoader->classroomNameText = scenePanel.GetTransform()
                                                  .Find("Classroom Name")
                                                  ->GetGameObject()
                                                  .GetComponent<engine::Text>();
    engine::Handle<engine::GameObject> sp(&scenePanel);
    classrooms->OnClassroomClicked.AddListener(
        [sp](const std::string&, const std::string&) { sp->SetActive(true); });
    auto* ownLoader = canvas->AddComponent<GallerySceneController>();
    ownLoader->view = ownScenes;
    auto* demoLoader = canvas->AddComponent<GalleryDemoSceneController>();
    demoLoader->view = demoScenes;
    if (inUse) {
        lists.classrooms = classroomLoader;
        lists.ownScenes = ownLoader;
        lists.demoScenes = demoLoader;
    }

    ComposeJoin(world, canvas, lists, scenePanel);
    scenePanel.SetActive(false);
    ComposeSharedPanel(world, canvas);
    // The preview opens over the rows, so it comes after them.
    SceneSelection* selection = nullptr;
    PreviewPopUp* preview = ComposePreview(world, canvas, selection);
    for (GallerySceneViewBase* view :
         std::initializer_list<GallerySceneViewBase*>{classroomScenes, ownScenes, demoScenes})
        view->previewPopup = preview;

    engine::GameObject* notice = Ui(world, "Invalid Code Notice", canvas);
    screens::Place(notice, 0, 0, 600, 200);
    auto* invalidCode = notice->AddComponent<InvalidCodeError>();
    invalidCode->richText = Label(world, "Text", notice);
    screens::Place(&invalidCode->richText->GetGameObject(), 0, 40, 560, 60);
    Observe(*notice, "invalid-code", invalidCode->richText.Get());
    PlacedButton(world, "OK Button", notice, 0, -50)
        ->onClick.AddListener([invalidCode = engine::Handle<InvalidCodeError>(invalidCode)] {
            invalidCode->GetGameObject().SetActive(false);
        });
    notice->SetActive(false);
    if (inUse)
        receiver._observers.emplace_back(invalidCode);

    engine::GameObject* hint = Ui(world, "Swipe Hint", canvas);
    auto* swipe = hint->AddComponent<SwipeInstruction>();
    swipe->swipeAnimation = Ui(world, "Swipe Animation", hint);
    return swipe;
}

// The list layout on `canvas`; its lists feed `lists`, and its error observers `receiver`, only
// when it is the layout in use.
void ComposeListLayout(engine::World& world, engine::GameObject* canvas, BrowsingLists& lists,
                       ErrorReceiver& receiver, bool inUse) {
    auto* controller = canvas->AddComponent<ClassroomCollectionController>();
    if (inUse)
        lists.classroomList = controller;

    // Classrooms, the keypad and its confirmation question.
    // The classrooms on the right, their code keypad down the left.
    engine::GameObject* classroomPanel = Ui(world, GalleryScreenNames::ClassroomListPanel, canvas);
    screens::Place(classroomPanel, kPanelsX, 80, kPanelsWidth, 480);
    PageController* classroomPages = nullptr;
    ListView* classroomsView =
        ComposePagedList(world, classroomPanel, "Classrooms View", classroomPages);
    classroomsView->listKind = "classrooms";
    controller->classroomListView = classroomsView;
    controller->classroomPageController = classroomPages;
    controller->emptyContent = classroomsView->emptyContent;
    controller->orbittingCircleBar = Ui(world, "Classroom Busy", classroomPanel);

    engine::GameObject* keypad = Ui(world, "Code Keyboard", classroomPanel);
    screens::Place(keypad, -650, -100, 360, 600);
    auto* code = keypad->AddComponent<CodeController>();
    code->codeUI = Ui(world, "Code Text", keypad)->AddComponent<CodeUI>();
    screens::Place(&code->codeUI->GetGameObject(), 0, 200, 300, 50);
    code->codeUI->text = code->codeUI->GetGameObject().AddComponent<engine::Text>();
    engine::Handle<CodeController> c(code);
    for (const auto& key : DigitKeys(world, keypad)) {
        const int digit = std::stoi(key->GetGameObject().Name());
        key->OnKeyClicked.AddListener(
            [c, digit](const std::string&) { c->InsertCharacterToCode(digit); });
    }
    PlacedButton(world, "Delete Button", keypad, 85, -230, {150, 50})->onClick.AddListener([c] {
        c->DeleteCharacterFromCode();
    });
    engine::Handle<ClassroomCollectionController> cc(controller);
    PlacedButton(world, "Join Button", keypad, -85, -230, {150, 50})->onClick.AddListener([cc] {
        cc->LoadNewClassroomFromCodeController();
    });
    controller->codeController = code;
    controller->codeKeyboard = keypad;
    controller->orbittingCircleBarNewClassroom = Ui(world, "Code Busy", keypad);

    // The question, the refusal and the notices open in the middle.
    engine::GameObject* question = Ui(world, "Confirmation Panel", canvas);
    screens::Place(question, 0, 0, 640, 220);
    auto* confirmation = question->AddComponent<ConfirmationPanel>();
    confirmation->richText = Label(world, "Text", question);
    screens::Place(&confirmation->richText->GetGameObject(), 0, 40, 600, 60);
    confirmation->yesButton = PlacedButton(world, "Yes Button", question, -120, -50);
    confirmation->noButton = PlacedButton(world, "No Button", question, 120, -50);
    Observe(*question, "confirmation", confirmation->richText.Get());
    question->SetActive(false);
    controller->confirmationPanel = confirmation;
    engine::Handle<engine::GameObject> q(question);
    controller->onClassroomJoinCancelled.AddListener([q] { q->SetActive(false); });

    engine::GameObject* refused = Ui(world, "Join Refused", canvas);
    screens::Place(refused, 0, 0, 640, 220);
    controller->richText = Label(world, "Text", refused);
    screens::Place(&controller->richText->GetGameObject(), 0, 40, 600, 60);
    Observe(*refused, "join-refused", controller->richText.Get());
    refused->SetActive(false);
    engine::Handle<engine::GameObject> r(refused);
    controller->onJoinClassroomFailed.AddListener([r] { r->SetActive(true); });
    ComposeJoinSuccess(world, canvas, controller->onSuccessJoinClassroom);
    PlacedButton(world, "OK Button", refused, 0, -50)->onClick.AddListener([r] {
        r->SetActive(false);
    });

    engine::GameObject* offline = Ui(world, "Offline Notice", canvas);
    Label(world, "Text", offline, "Joining a classroom needs a connection");
    Observe(*offline, "offline-notice");
    offline->SetActive(false);
    controller->offlineNotification = offline;

    engine::GameObject* invalid = Ui(world, "Invalid Code Panel", canvas);
    screens::Place(invalid, 0, 0, 640, 220);
    auto* invalidCode = canvas->AddComponent<InvalidClassroomCodeError>();
    invalidCode->errorPanel = invalid;
    invalidCode->body = Label(world, "Text", invalid);
    screens::Place(&invalidCode->body->GetGameObject(), 0, 40, 600, 60);
    Observe(*invalid, "invalid-code", invalidCode->body.Get());
    engine::Handle<engine::GameObject> iv(invalid);
    PlacedButton(world, "OK Button", invalid, 0, -50)->onClick.AddListener([iv] {
        iv->SetActive(false);
    });
    invalid->SetActive(false);
    if (inUse)
        receiver._observers.emplace_back(invalidCode);

    // A classroom's scenes.
    engine::GameObject* scenePanel = Ui(world, GalleryScreenNames::ClassroomSceneListPanel, canvas);
    screens::Place(scenePanel, kPanelsX, 80, kPanelsWidth, 480);
    Observe(*scenePanel, "classroom-scenes");
    ClassroomSceneCollectionController* sceneController = nullptr;
    auto* scenes = ComposeScenePanel<ClassroomSceneCollectionPanel>(world, canvas, scenePanel,
                                                                    "Scenes View", sceneController);
    ListView* scenesView = scenes->scenesView.Get();
    scenesView->listKind = "classroom-scenes";
    engine::GameObject* stillLoading = Ui(world, "Scene Still Loading", canvas);
    Label(world, "Text", stillLoading, "The scene is still loading");
    Observe(*stillLoading, "scene-still-loading");
    stillLoading->SetActive(false);
    scenes->sceneStillLoadingPanel = stillLoading;

    auto* classrooms = classroomPanel->AddComponent<ClassroomCollectionPanel>();
    classrooms->classroomsView = classroomsView;
    classrooms->scenePageController = classroomPages;
    classrooms->classroomSceneController = sceneController;
    classrooms->classroomScenePanelParent = scenePanel;
    classrooms->classroomPanelParent = classroomPanel;
    classrooms->exitClassroomText = Label(world, "Left Classroom Text", canvas);
    controller->views = {classrooms};

    engine::Handle<engine::GameObject> cp(classroomPanel), sp(scenePanel);
    engine::Handle<ListView> sv(scenesView);
    scenes->backToClassroomEvent.AddListener([cp, sp, sv] {
        sv->ClearContainers();
        sp->SetActive(false);
        cp->SetActive(true);
    });
    engine::Handle<ClassroomSceneCollectionPanel> s(scenes);
    PlacedButton(world, "Back Button", scenePanel, -380, 215, {90, 44})->onClick.AddListener([s] {
        s->BackToClassroom();
    });
    PlacedButton(world, "Leave Classroom Button", scenePanel, 360, 215, {130, 44})
        ->onClick.AddListener([cc] { cc->ExitClassroom(); });
    engine::Handle<ClassroomCollectionPanel> cl(classrooms);
    engine::Handle<BrowsingLists> l(&lists);
    controller->OnClassroomDeleted.AddListener([s, cl, l] {
        s->BackToClassroom();
        cl->exitClassroomText->GetGameObject().SetActive(true);
        cl->UpdateExitClassroomText();
        l->RefreshClassroomList();
    });
    scenePanel->SetActive(false);

    // The user's own scenes, each item with the author's picture.
    engine::GameObject* ownPanel = Ui(world, GalleryScreenNames::OwnSceneListPanel, canvas);
    screens::Place(ownPanel, kPanelsX, -260, kPanelsWidth, 180);
    SceneCollectionController* ownController = nullptr;
    auto* own = ComposeScenePanel<SceneCollectionPanel>(world, canvas, ownPanel, "Own Scenes View",
                                                        ownController, -70);
    own->scenesView->listKind = "own-scenes";
    own->sceneStillLoadingPanel = stillLoading;
    if (inUse)
        lists.sceneList = ownController;
}

}  // namespace

void ComposeGalleryScreen(engine::World& world) {
    // First, so that it hides the layout not in use before that layout's components wake.
    auto* manager = world.CreateGameObject(std::string(GalleryScreenNames::Manager))
                        ->AddComponent<GalleryManager>();
    ComposeBrowsingShell(world);
    // One receiver for the screen: the observers of the layout in use and the session's.
    auto* receiver = world.CreateGameObject("Error Receiver")->AddComponent<ErrorReceiver>();
    engine::GameObject* galleryCanvas = LayoutCanvas(world, GalleryScreenNames::GalleryCanvas);
    engine::GameObject* listCanvas = LayoutCanvas(world, GalleryScreenNames::ListCanvas);
    // The lists the session loads and refreshes live on the canvas in use (its middle panel).
    const bool listLayout = GalleryManager::ShowsListLayout();
    auto* lists = (listLayout ? listCanvas : galleryCanvas)->AddComponent<BrowsingLists>();
    SwipeInstruction* swipe =
        ComposeGalleryLayout(world, galleryCanvas, *lists, *receiver, !listLayout);
    ComposeListLayout(world, listCanvas, *lists, *receiver, listLayout);

    // The list layout is the manager's utility view; the swiped gallery layout, swipe hint
    // included, is its swipe instruction panel, and the hint's player its controller.
    manager->util = listCanvas;
    manager->swipeInstructionPanel = galleryCanvas;
    manager->controller = swipe;
}

void RegisterGalleryScreens(engine::World& world) {
    RegisterGalleryTemplates(world);
    // "Gallery New", the older name of the gallery layout, opens the same screen.
    for (std::string_view name : {GalleryScreenNames::Screen, GalleryScreenNames::OlderName})
        world.RegisterScreen(std::string(name), [](engine::World& w) { ComposeGalleryScreen(w); });
}

}  // namespace orvana
