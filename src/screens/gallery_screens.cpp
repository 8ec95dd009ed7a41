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

// Keys "0" to "9", each a button whose object name is the digit it sends.
std::vector<engine::Handle<NumberKey>> DigitKeys(engine::World& world, engine::GameObject* pad) {
    std::vector<engine::Handle<NumberKey>> keys;
    for (int digit = 0; digit <= 9; ++digit) {
        engine::GameObject* key = Ui(world, std::to_string(digit), pad);
        key->AddComponent<engine::Button>();
        keys.emplace_back(key->AddComponent<NumberKey>());
    }
    return keys;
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
    engine::GameObject* panel = Ui(world, name, canvas);
    engine::GameObject* strip = Ui(world, "Pages", panel);
    engine::GameObject* indicator = Ui(world, "Pagination", panel);
    auto* pagination = indicator->AddComponent<IndexedPagination>();
    pagination->indexText = Label(world, "Index Text", indicator, "1 of 1");
    pagination->nextButton = Button(world, "Next Button", indicator);
    pagination->prevButton = Button(world, "Prev Button", indicator);
    pagination->goToFirstButton = Button(world, "First Button", indicator);
    pagination->goToLastButton = Button(world, "Last Button", indicator);
    pagination->goToIndexButton = Button(world, "Go To Page Button", indicator);
    engine::Text* warning = Label(world, "Warning Text", indicator);
    warning->GetGameObject().SetActive(false);
    pagination->warningText = warning;
    engine::GameObject* goToPanel = Ui(world, "Go To Page Panel", indicator);
    pagination->goToIndexPanel = goToPanel;
    auto* pad = goToPanel->AddComponent<GoToIndexKeyboard>();
    pad->code = Label(world, "Entry", goToPanel);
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
    Button(world, "Confirm Page Button", goToPanel)->onClick.AddListener([padHandle] {
        padHandle->Confirm();
    });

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
    auto* preview = popup->AddComponent<PreviewPopUp>();
    preview->previewThumbnail =
        Ui(world, "Preview Thumbnail", popup)->AddComponent<engine::Image>();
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
    Button(world, "Enter Button", popup)->onClick.AddListener([s] { s->EnterScene(); });
    Button(world, "VR Mode Button", popup)->onClick.AddListener([s] { s->ChangeMode("VR"); });
    Button(world, "360 Mode Button", popup)->onClick.AddListener([s] { s->ChangeMode("360"); });
    Button(world, "Touch Mode Button", popup)->onClick.AddListener([s] { s->ChangeMode("touch"); });
    engine::Handle<engine::GameObject> p(popup);
    Button(world, "Close Button", popup)->onClick.AddListener([p] { p->SetActive(false); });
    popup->SetActive(false);
    return preview;
}

// The notice of a joined classroom, shown on `joined` for eight seconds.
void ComposeJoinSuccess(engine::World& world, engine::GameObject* canvas, engine::Event<>& joined) {
    engine::GameObject* notice = Ui(world, "Join Success", canvas);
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
    auto* keyboard = panel->AddComponent<JoinClassroomKeyboard>();
    engine::GameObject* boxes = Ui(world, "Digit Boxes", panel);
    for (int i = 1; i <= 6; ++i)
        keyboard->code.emplace_back(Label(world, "Digit Box " + std::to_string(i), boxes));
    engine::GameObject* keypad = Ui(world, "Keypad", panel);
    keyboard->keys = DigitKeys(world, keypad);
    auto* caret = panel->AddComponent<CaretHandler>();
    engine::GameObject* caretObject = Ui(world, "Caret", panel);
    caret->caret = caretObject;
    caret->caretSprite = caretObject->AddComponent<engine::Image>();
    keyboard->caretHandler = caret;
    caret->UpdateCaretPosition(keyboard->code.front()->GetTransform());

    engine::GameObject* progressPanel = Ui(world, "Join Progress", canvas);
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
    Button(world, "Join Button", panel)->onClick.AddListener([j] { j->LoadNewClassroom(); });
    Button(world, "Backspace Button", panel)->onClick.AddListener([k] { k->Backspace(); });

    auto* leave = classroomScenePanel.AddComponent<ExitClassroomHandler>();
    leave->loadingProgress = progress;
    engine::Handle<engine::GameObject> scenes(&classroomScenePanel);
    leave->onSuccessExitClassroom.AddListener([l, scenes] {
        scenes->SetActive(false);
        l->RefreshClassroomList();
    });
    engine::Handle<ExitClassroomHandler> e(leave);
    Button(world, "Leave Classroom Button", &classroomScenePanel)->onClick.AddListener([e] {
        e->ExitClassroom();
    });
}

void ComposeSharedPanel(engine::World& world, engine::GameObject* canvas) {
    engine::GameObject* panel = Ui(world, "Shared Panel", canvas);
    auto* shared = panel->AddComponent<SharedContentLoader>();
    shared->MasterColumn = Ui(world, "Shared Columns", panel);
    engine::GameObject* empty = Ui(world, "Shared Empty", panel);
    Label(world, "Text", empty, "No shared scene yet");
    shared->DefaultEmptyContent = empty;
    shared->DebugText = Label(world, "Debug Text", panel);
}

// A paged list: the view (with its container switch), its page controller and arrows.
ListView* ComposePagedList(engine::World& world, engine::GameObject* panel, std::string_view name,
                           PageController*& pages) {
    engine::GameObject* object = Ui(world, name, panel);
    auto* view = object->AddComponent<ListView>();
    auto* containers = object->AddComponent<ContainerParent>();
    view->contentPerContainer = 4;
    view->containerTemplate = std::string(kListContainerTemplate);
    view->containerParent = containers;
    pages = object->AddComponent<PageController>();
    view->pageController = pages;
    engine::Handle<PageController> p(pages);
    engine::Button* next = Button(world, "Next Page Button", panel);
    next->onClick.AddListener([p] { p->AddPage(1); });
    engine::Button* prev = Button(world, "Prev Page Button", panel);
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
                         Controller*& controller) {
    PageController* pages = nullptr;
    ListView* view = ComposePagedList(world, panelObject, viewName, pages);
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
    world.RegisterTemplate(std::string(kListItemTemplate), [](engine::World& w) {
        engine::GameObject* item = Ui(w, "Item", nullptr);
        ControllerButton(*item);
        engine::GameObject* caption = Ui(w, "Caption", item);
        Label(w, "Text", caption);
        Ui(w, "AuthorPhoto", caption)->AddComponent<engine::Image>();
        Ui(w, "Screens", item)->AddComponent<engine::Image>();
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
    world.RegisterTemplate(std::string(kPageTemplate),
                           [](engine::World& w) { return Ui(w, "Page", nullptr); });
    world.RegisterTemplate(std::string(kItemTemplate), [](engine::World& w) {
        engine::GameObject* item = Ui(w, "Item", nullptr);
        item->AddComponent<engine::Button>();
        engine::GameObject* mask = Ui(w, "Thumbnail Mask", item);
        Ui(w, "Thumbnail", mask)->AddComponent<engine::Image>();
        engine::GameObject* texts = Ui(w, "Text Background", item);
        Label(w, "Name", texts);
        Label(w, "Author", texts);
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
    SceneSelection* selection = nullptr;
    PreviewPopUp* preview = ComposePreview(world, canvas, selection);

    auto* classrooms =
        ComposeListPanel<GalleryClassroomView>(world, canvas, GalleryScreenNames::ClassroomPanel);
    auto* classroomScenes = ComposeListPanel<GalleryClassroomSceneView>(
        world, canvas, GalleryScreenNames::ClassroomScenePanel);
    auto* ownScenes =
        ComposeListPanel<GallerySceneView>(world, canvas, GalleryScreenNames::OwnScenePanel);
    auto* demoScenes =
        ComposeListPanel<GalleryDemoSceneView>(world, canvas, GalleryScreenNames::DemoScenePanel);
    for (GallerySceneViewBase* view :
         std::initializer_list<GallerySceneViewBase*>{classroomScenes, ownScenes, demoScenes})
        view->previewPopup = preview;

    engine::GameObject& scenePanel = classroomScenes->GetGameObject();
    Observe(scenePanel, "classroom-scenes");
    Label(world, "Classroom Name", &scenePanel);
    engine::Handle<GalleryClassroomSceneView> sv(classroomScenes);
    Button(world, "Back Button", &scenePanel)->onClick.AddListener([sv] {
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

    engine::GameObject* notice = Ui(world, "Invalid Code Notice", canvas);
    auto* invalidCode = notice->AddComponent<InvalidCodeError>();
    invalidCode->richText = Label(world, "Text", notice);
    Observe(*notice, "invalid-code", invalidCode->richText.Get());
    Button(world, "OK Button", notice)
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
    engine::GameObject* classroomPanel = Ui(world, GalleryScreenNames::ClassroomListPanel, canvas);
    PageController* classroomPages = nullptr;
    ListView* classroomsView =
        ComposePagedList(world, classroomPanel, "Classrooms View", classroomPages);
    classroomsView->listKind = "classrooms";
    controller->classroomListView = classroomsView;
    controller->classroomPageController = classroomPages;
    controller->emptyContent = classroomsView->emptyContent;
    controller->orbittingCircleBar = Ui(world, "Classroom Busy", classroomPanel);

    engine::GameObject* keypad = Ui(world, "Code Keyboard", classroomPanel);
    auto* code = keypad->AddComponent<CodeController>();
    code->codeUI = Ui(world, "Code Text", keypad)->AddComponent<CodeUI>();
    code->codeUI->text = code->codeUI->GetGameObject().AddComponent<engine::Text>();
    engine::Handle<CodeController> c(code);
    for (const auto& key : DigitKeys(world, keypad)) {
        const int digit = std::stoi(key->GetGameObject().Name());
        key->OnKeyClicked.AddListener(
            [c, digit](const std::string&) { c->InsertCharacterToCode(digit); });
    }
    Button(world, "Delete Button", keypad)->onClick.AddListener([c] {
        c->DeleteCharacterFromCode();
    });
    engine::Handle<ClassroomCollectionController> cc(controller);
    Button(world, "Join Button", keypad)->onClick.AddListener([cc] {
        cc->LoadNewClassroomFromCodeController();
    });
    controller->codeController = code;
    controller->codeKeyboard = keypad;
    controller->orbittingCircleBarNewClassroom = Ui(world, "Code Busy", keypad);

    engine::GameObject* question = Ui(world, "Confirmation Panel", canvas);
    auto* confirmation = question->AddComponent<ConfirmationPanel>();
    confirmation->richText = Label(world, "Text", question);
    confirmation->yesButton = Button(world, "Yes Button", question);
    confirmation->noButton = Button(world, "No Button", question);
    Observe(*question, "confirmation", confirmation->richText.Get());
    question->SetActive(false);
    controller->confirmationPanel = confirmation;
    engine::Handle<engine::GameObject> q(question);
    controller->onClassroomJoinCancelled.AddListener([q] { q->SetActive(false); });

    engine::GameObject* refused = Ui(world, "Join Refused", canvas);
    controller->richText = Label(world, "Text", refused);
    Observe(*refused, "join-refused", controller->richText.Get());
    refused->SetActive(false);
    engine::Handle<engine::GameObject> r(refused);
    controller->onJoinClassroomFailed.AddListener([r] { r->SetActive(true); });
    ComposeJoinSuccess(world, canvas, controller->onSuccessJoinClassroom);
    Button(world, "OK Button", refused)->onClick.AddListener([r] { r->SetActive(false); });

    engine::GameObject* offline = Ui(world, "Offline Notice", canvas);
    Label(world, "Text", offline, "Joining a classroom needs a connection");
    Observe(*offline, "offline-notice");
    offline->SetActive(false);
    controller->offlineNotification = offline;

    engine::GameObject* invalid = Ui(world, "Invalid Code Panel", canvas);
    auto* invalidCode = canvas->AddComponent<InvalidClassroomCodeError>();
    invalidCode->errorPanel = invalid;
    invalidCode->body = Label(world, "Text", invalid);
    Observe(*invalid, "invalid-code", invalidCode->body.Get());
    engine::Handle<engine::GameObject> iv(invalid);
    Button(world, "OK Button", invalid)->onClick.AddListener([iv] { iv->SetActive(false); });
    invalid->SetActive(false);
    if (inUse)
        receiver._observers.emplace_back(invalidCode);

    // A classroom's scenes.
    engine::GameObject* scenePanel = Ui(world, GalleryScreenNames::ClassroomSceneListPanel, canvas);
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
    Button(world, "Back Button", scenePanel)->onClick.AddListener([s] { s->BackToClassroom(); });
    Button(world, "Leave Classroom Button", scenePanel)->onClick.AddListener([cc] {
        cc->ExitClassroom();
    });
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
    SceneCollectionController* ownController = nullptr;
    auto* own = ComposeScenePanel<SceneCollectionPanel>(world, canvas, ownPanel, "Own Scenes View",
                                                        ownController);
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
