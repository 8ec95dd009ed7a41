// Classroom membership: the list and its offline copy, joining after the confirmation question,
// refusals reported with the server's message, registration against a running list load, and
// leaving.
#include <gtest/gtest.h>

#include "engine/storage/preferences.h"
#include "src/classrooms/classroom_collection_controller.h"
#include "src/classrooms/classroom_errors.h"
#include "src/code_entry/code_controller.h"
#include "src/code_entry/confirmation_panel.h"
#include "src/code_entry/join_classroom_keyboard.h"
#include "src/records/binary_save_handler.h"
#include "tests/support/browsing_test_environment.h"

namespace {

using namespace orvana;
using engine::FakeReply;
using orvana::testing::BrowsingTestEnvironment;

// The controller tests script server replies, call the controller, step the world's frames and
// then look at what was sent, shown and counted. The fixture wires the controller to a real
// confirmation panel and code entry, while RecordingView keeps the names from each display update.
// Replies must be scripted before the frames that send the request, and Settle must run before
// results are checked, because requests finish over several frames. The last two tests need no
// server: one compares Classroom records, the other hands errors straight to two observers.
class RecordingView : public ClassroomCollectionView {
public:
    // One entry for each update, so its size tells how often the display was refreshed as well as
    // with what.
    std::vector<std::vector<std::string>> shown;
    void UpdateDisplay(const ClassroomCollectionModel& model) override {
        // Names are copied out, so a later change to the model cannot alter what was recorded.
        std::vector<std::string> names;
        for (const Classroom& c : model.classroom_list)
            names.push_back(c.name);
        shown.push_back(names);
    }
};

// The answer to a code lookup. Its name must turn up in the question and its uid in the
// registration request.
const char* kKlubSains =
    R"({"result": {"uid": "kls-klub-sains", "name": "Klub Sains", "author": "Sari Wulandari",
                   "description": "", "owner_uid": "sari-wulandari"}})";

// The pointers refer to objects made in the environment's world; the fixture does not delete them.
struct ClassroomControllerTest : BrowsingTestEnvironment, ::testing::Test {
    ClassroomCollectionController* controller = nullptr;
    RecordingView* view = nullptr;
    ConfirmationPanel* confirmation = nullptr;
    engine::Button* yes = nullptr;
    engine::Button* no = nullptr;
    CodeController* code = nullptr;
    engine::GameObject* busy = nullptr;
    engine::GameObject* empty = nullptr;
    engine::GameObject* offlineNotice = nullptr;
    engine::Text* refusal = nullptr;
    // Each counter follows one controller event, so a test can also show that an event did not
    // fire.
    int joined = 0, failed = 0, cancelled = 0, deleted = 0;

    ClassroomControllerTest() {
        // The scope object lives until the constructor ends, so every object is created and wired
        // inside it.
        engine::World::BuildScope build(world);
        controller =
            world.CreateGameObject("Classrooms")->AddComponent<ClassroomCollectionController>();
        view = world.CreateGameObject("View")->AddComponent<RecordingView>();
        engine::GameObject* panel = world.CreateGameObject("Confirmation");
        confirmation = panel->AddComponent<ConfirmationPanel>();
        confirmation->richText = panel->AddComponent<engine::Text>();
        yes = world.CreateGameObject("Yes")->AddComponent<engine::Button>();
        no = world.CreateGameObject("No")->AddComponent<engine::Button>();
        confirmation->yesButton = yes;
        confirmation->noButton = no;
        // Hidden at first, so finding it active later proves that the question was asked.
        panel->SetActive(false);
        code = world.CreateGameObject("Code")->AddComponent<CodeController>();
        busy = world.CreateGameObject("Busy");
        empty = world.CreateGameObject("Empty");
        offlineNotice = world.CreateGameObject("Offline");
        offlineNotice->SetActive(false);
        refusal = world.CreateGameObject("Refusal")->AddComponent<engine::Text>();
        controller->confirmationPanel = confirmation;
        controller->codeController = code;
        controller->orbittingCircleBar = busy;
        controller->emptyContent = empty;
        controller->offlineNotification = offlineNotice;
        controller->richText = refusal;
        controller->onSuccessJoinClassroom.AddListener([this] { ++joined; });
        controller->onJoinClassroomFailed.AddListener([this] { ++failed; });
        controller->onClassroomJoinCancelled.AddListener([this] { ++cancelled; });
        controller->OnClassroomDeleted.AddListener([this] { ++deleted; });
    }
    // Enters the code digit by digit as a user would. Subtracting '0' turns the character '7' into
    // the number 7, so the string may hold digits only.
    void Type(const std::string& digits) {
        for (char c : digits)
            code->InsertCharacterToCode(c - '0');
    }
    bool Idle() const { return fake->ActiveCount() == 0 && !controller->isRegisteringClassroom; }
    // Sixty frames are enough for replies without a delay; a test that needs a request to stay
    // open gives its reply a longer one.
    void Settle() { world.StepFrames(60); }
};

TEST_F(ClassroomControllerTest, JoiningAsksFirstAndYesRegistersAndReloadsTheList) {
    Reply("viewerGetClassroomByCode", FakeReply::Ok(kKlubSains));
    Reply("viewerRegisterToClassroom", FakeReply::Ok(R"({"result": {"success": true}})"));
    Reply("viewerGetClassroomList",
          FakeReply::Ok(R"({"result": {"classroom_list": [{"uid": "kls-klub-sains",
                                                           "name": "Klub Sains"}]}})"));
    Type("004711");
    controller->LoadNewClassroomFromCodeController();
    Settle();
    // The whole body is compared, which also shows that the code travels as text: as a number,
    // 004711 would lose its zeros.
    EXPECT_EQ(Sent("viewerGetClassroomByCode").at(0),
              R"({"data":{"language":"english","classroom_code":"004711"}})");
    EXPECT_TRUE(confirmation->GetGameObject().ActiveSelf());
    // The class name in the question comes from the lookup reply, not from anything typed.
    EXPECT_EQ(confirmation->Quote(), "Are you sure you want to join Klub Sains class ?");

    // Clearing the code and closing the panel happen within the click, so they are checked before
    // any frame is stepped; the registration needs the frames that follow.
    yes->Click();
    EXPECT_EQ(code->GetCode(), "");
    EXPECT_FALSE(confirmation->GetGameObject().ActiveSelf());
    Settle();
    EXPECT_EQ(Sent("viewerRegisterToClassroom").at(0),
              R"({"data":{"language":"english","classroom_uid":"kls-klub-sains"}})");
    EXPECT_EQ(joined, 1);
    // A single update, from the list load that follows the registration; nothing is shown before
    // it.
    ASSERT_EQ(view->shown.size(), 1u);
    EXPECT_EQ(view->shown[0], std::vector<std::string>{"Klub Sains"});
    EXPECT_FALSE(busy->ActiveSelf());
}

TEST_F(ClassroomControllerTest, NoLeavesMembershipAloneAndClearsTheCode) {
    Reply("viewerGetClassroomByCode", FakeReply::Ok(kKlubSains));
    Type("004711");
    controller->LoadNewClassroomFromCodeController();
    Settle();
    no->Click();
    // Gives a registration request time to go out, so that the check for none below means
    // something.
    Settle();
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(code->GetCode(), "");
    EXPECT_TRUE(Sent("viewerRegisterToClassroom").empty());
}

TEST_F(ClassroomControllerTest, RefusalsReachTheObserversWithTheServersMessage) {
    struct Case {
        FakeReply reply;
        ErrorModel expected;
    };
    // Three ways to fail: an HTTP error status, a 200 whose body holds an error, and no
    // connection. The first two must give the same error, code 401 with the server's own message,
    // while the last gives code 0 and a fixed text.
    const std::vector<Case> cases = {
        {FakeReply::Status(404, R"({"error": {"status": "NOT_FOUND",
                                              "message": "No classroom has the code 4711."}})"),
         ErrorModel::Make("401", "INVALID_CLASSROOM_CODE", "No classroom has the code 4711.")},
        {FakeReply::Ok(R"({"error": {"status": "NOT_FOUND", "message": "Gone."}})"),
         ErrorModel::Make("401", "INVALID_CLASSROOM_CODE", "Gone.")},
        {FakeReply::NetworkError(), ErrorModel::Make("0", "NO_INTERNET", "Network Error")},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that exactly one error can be expected every time.
        errors->seen.clear();
        Reply("viewerGetClassroomByCode", c.reply);
        // Passes the code directly, without the code entry.
        controller->LoadNewClassroom("4711");
        Settle();
        ASSERT_EQ(errors->seen.size(), 1u);
        EXPECT_EQ(errors->seen[0], c.expected);
        EXPECT_FALSE(confirmation->GetGameObject().ActiveSelf());
    }
}

TEST_F(ClassroomControllerTest, ARefusedRegistrationShowsTheMessageAndStillReloads) {
    Reply("viewerRegisterToClassroom",
          FakeReply::Status(403, R"({"error": {"status": "PERMISSION_DENIED",
              "message": "The classroom Arsip IPA 2023 is closed and does not accept new students."}})"));
    Reply("viewerGetClassroomList", FakeReply::Ok(R"({"result": {"classroom_list": []}})"));
    // Called with the uid directly, so no lookup or question comes first.
    controller->RegisterClassroomToAccount("kls-arsip-2023");
    Settle();
    EXPECT_EQ(refusal->GetText(),
              "The classroom Arsip IPA 2023 is closed and does not accept new students.");
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(joined, 0);
    // The list is asked for again although the registration was refused.
    EXPECT_EQ(Sent("viewerGetClassroomList").size(), 1u);
    EXPECT_EQ(analytics->Events().at(0).name, "Register Classroom Error");
}

TEST_F(ClassroomControllerTest, ARegistrationStopsARunningListLoadAndLoadsTheListAfterwards) {
    // The delay of 1000 polls far outlasts the 100 frames this test steps, so the first load
    // cannot finish by itself.
    Reply("viewerGetClassroomList",
          FakeReply::Ok(R"({"result": {"classroom_list": []}})").DelayPolls(1000));
    controller->StartClassroomListLoadProcess();
    world.StepFrames(40);  // the list request is out
    // If no load were running here, the rest would pass without testing the interruption.
    ASSERT_TRUE(controller->isLoadingClassroomList);
    Reply("viewerRegisterToClassroom", FakeReply::Ok(R"({"result": {"success": true}})"));
    // Scripted only now, after the first load has taken the delayed reply, so this one answers the
    // load that follows the registration.
    Reply("viewerGetClassroomList",
          FakeReply::Ok(R"({"result": {"classroom_list": [{"name": "Klub Sains"}]}})"));
    controller->RegisterClassroomToAccount("kls-klub-sains");
    Settle();
    // Two requests: the one that was stopped and the one sent after registering.
    EXPECT_EQ(Sent("viewerGetClassroomList").size(), 2u);
    // Only the second load reaches the view. Had the stopped one been delivered too, an empty list
    // would have been recorded as well.
    ASSERT_EQ(view->shown.size(), 1u);
    EXPECT_EQ(view->shown[0], std::vector<std::string>{"Klub Sains"});
}

TEST_F(ClassroomControllerTest, OfflineTheListComesFromTheDeviceAndJoiningSendsNothing) {
    engine::PlayerPrefs::SetString(PrefsKey::CurrentSignInMode, "offline");
    // Offline with no saved copy, the view is not updated and the busy circle stays on.
    controller->StartClassroomListLoadProcess();
    EXPECT_TRUE(view->shown.empty());
    EXPECT_TRUE(busy->ActiveSelf());

    // Written with the same handler, folder and file name the controller reads from; a different
    // name would leave the next load without a list.
    BinarySaveHandler<std::vector<Classroom>>().SaveData(
        engine::DataDirectory::PersistentDataPath(), "classroomInfo.dat",
        {Classroom("kls-ipa-7a", "IPA Kelas 7A", "Sari Wulandari")});
    // No frames are stepped before the checks, so the saved list has to be shown within the call
    // itself.
    controller->StartClassroomListLoadProcess();
    ASSERT_EQ(view->shown.size(), 1u);
    EXPECT_EQ(view->shown[0], std::vector<std::string>{"IPA Kelas 7A"});
    EXPECT_FALSE(busy->ActiveSelf());

    // Joining offline ends at the notice. The request check after it covers the whole test, list
    // loads included.
    controller->LoadNewClassroomFromCodeController();
    EXPECT_TRUE(offlineNotice->ActiveSelf());
    EXPECT_TRUE(fake->Requests().empty());
}

TEST_F(ClassroomControllerTest, LeavingSendsTheCurrentClassroomAndAnErrorReplyKeepsIt) {
    // ExitClassroom takes no argument; the classroom to leave is the one stored in the
    // preferences.
    engine::PlayerPrefs::SetString(PrefsKey::CurrentClassroomUID, "kls-ipa-7a");
    // The two replies are used in the order scripted. The first has HTTP status 200 but an error
    // in its body, which must count as a failure.
    Reply("viewerUnregisterClassroom",
          FakeReply::Ok(R"({"error": {"status": "NOT_FOUND", "message": "x"}})"));
    Reply("viewerUnregisterClassroom", FakeReply::Ok(R"({"result": {"success": true}})"));
    controller->ExitClassroom();
    Settle();
    EXPECT_EQ(deleted, 0);
    controller->ExitClassroom();
    Settle();
    EXPECT_EQ(deleted, 1);
    // Index 1 is the second request. It still carries the uid, so the failed first attempt did not
    // clear the stored classroom.
    EXPECT_EQ(Sent("viewerUnregisterClassroom").at(1),
              R"({"data":{"classroom_uid":"kls-ipa-7a"}})");
}

TEST(ClassroomRecordTest, EqualityIgnoresDescriptionAndOwner) {
    Classroom a("kls", "Klub", "Sari", "one", "owner-a");
    Classroom b("kls", "Klub", "Sari", "two", "owner-b");
    EXPECT_EQ(a, b);
    // The author does count: the same uid and name with another author make a different classroom.
    EXPECT_NE(a, Classroom("kls", "Klub", "Budi"));
}

TEST(InvalidCodeErrorTest, BothObserversShowTheMessageOfTheirStatusOnly) {
    engine::World world;
    auto* notice = world.CreateGameObject("Notice")->AddComponent<InvalidCodeError>();
    notice->richText = world.CreateGameObject("Text")->AddComponent<engine::Text>();
    // This observer shows and hides its own object, while the other one below switches a separate
    // panel.
    notice->GetGameObject().SetActive(false);
    auto* panelError =
        world.CreateGameObject("Observer")->AddComponent<InvalidClassroomCodeError>();
    panelError->errorPanel = world.CreateGameObject("Panel");
    panelError->errorPanel->SetActive(false);
    panelError->body = world.CreateGameObject("Body")->AddComponent<engine::Text>();

    // The unrelated status comes first, because after the matching one both would already be
    // visible and this check would show nothing.
    for (ErrorObserver* o : std::vector<ErrorObserver*>{notice, panelError})
        o->ObserveError(ErrorModel::Make("0", "NO_INTERNET", "Network Error"));
    EXPECT_FALSE(notice->GetGameObject().ActiveSelf());
    EXPECT_FALSE(panelError->errorPanel->ActiveSelf());
    for (ErrorObserver* o : std::vector<ErrorObserver*>{notice, panelError})
        o->ObserveError(ErrorModel::Make("401", "INVALID_CLASSROOM_CODE", "No such code."));
    // Both react to code 401 and show the message they were given, not a text of their own.
    EXPECT_TRUE(notice->GetGameObject().ActiveSelf());
    EXPECT_EQ(notice->richText->GetText(), "No such code.");
    EXPECT_TRUE(panelError->errorPanel->ActiveSelf());
    EXPECT_EQ(panelError->body->GetText(), "No such code.");
}

}  // namespace
