// Error reporting: the text forms, the receiver's order of notification, and error panels.
#include "src/app_shell/error_receiver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace orvana {
namespace {

// An observer that reacts to one status by writing its name into a shared journal.
class StatusObserver : public ErrorObserver {
public:
    std::string name, status;
    // Not owned: it points to the fixture's journal, which the observers share so that the order
    // of their reactions can be read from one list.
    std::vector<std::string>* journal = nullptr;
    // The observer compares the status itself, so it can be offered any model and simply ignores
    // those of another status.
    void ObserveError(const ErrorModel& model) override {
        if (model.status == status)
            journal->push_back(name + ":" + model.message);
    }
};

struct ErrorReceiverTest : ::testing::Test {
    engine::World world;
    std::vector<std::string> journal;

    StatusObserver* Observer(const std::string& name, const std::string& status) {
        auto* observer = world.CreateGameObject(name)->AddComponent<StatusObserver>();
        observer->name = name;
        observer->status = status;
        observer->journal = &journal;
        return observer;
    }
};

TEST(ErrorModel, TextFormsAndTheWrappedReplyError) {
    const ErrorModel model = ErrorModel::Make("401", "INVALID_CLASSROOM_CODE", "wrong code");
    EXPECT_EQ(model.ToString(),
              "Code : 401 - Message : wrong code - Status : INVALID_CLASSROOM_CODE");
    // The reply has no code, which leaves that field empty, and its details are not kept. The
    // empty code is why the text form below has two spaces after the first colon.
    const auto wrapper = ErrorModelWrapper::TryCreateFromJSON(
        R"({"error":{"status":"UNAUTHENTICATED","message":"expired","details":{}}})");
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->error, ErrorModel::Make("", "UNAUTHENTICATED", "expired"));
    EXPECT_EQ(wrapper->ToString(), "Code :  - Message : expired - Status : UNAUTHENTICATED");
}

TEST_F(ErrorReceiverTest, ObserversOfOneStatusAllReactInListOrder) {
    auto* receiver = world.CreateGameObject("Receiver")->AddComponent<ErrorReceiver>();
    auto* second = Observer("second", "NO_INTERNET");
    auto* other = Observer("other", "MAINTENANCE");
    auto* first = Observer("first", "NO_INTERNET");
    // The list order differs on purpose from the order of creation (second, other, first), so the
    // journal shows which of the two Notify follows.
    receiver->_observers = {first, other, second};
    receiver->Notify(ErrorModel::Make("0", "NO_INTERNET", "offline"));
    EXPECT_EQ(journal, (std::vector<std::string>{"first:offline", "second:offline"}));

    journal.clear();
    receiver->Notify(ErrorModel::Make("0", "NOBODY_CLAIMS_THIS"));
    EXPECT_TRUE(journal.empty()) << "an unclaimed model is dropped silently";

    // The test leaves the destroyed observer in the receiver's list. Destruction takes effect in
    // the Step, and the next Notify must pass over that entry and still reach the one behind it.
    world.Destroy(&first->GetGameObject());
    world.Step();
    receiver->Notify(ErrorModel::Make("0", "NO_INTERNET", "again"));
    EXPECT_EQ(journal, std::vector<std::string>{"second:again"})
        << "a destroyed observer is skipped";
}

// A newer receiver replaces the older one as the instance. Once the newer one is destroyed the
// instance is null; it does not fall back to the gallery's receiver, though that one still exists.
TEST_F(ErrorReceiverTest, InstanceIsTheMostRecentReceiver) {
    // The instance is shared by the process, so this also shows that receivers from tests run
    // earlier have left nothing behind.
    EXPECT_EQ(ErrorReceiver::Instance(), nullptr);
    auto* gallery = world.CreateGameObject("Gallery")->AddComponent<ErrorReceiver>();
    EXPECT_EQ(ErrorReceiver::Instance(), gallery);
    auto* dashboard = world.CreateGameObject("Dashboard")->AddComponent<ErrorReceiver>();
    EXPECT_EQ(ErrorReceiver::Instance(), dashboard);
    world.Destroy(&dashboard->GetGameObject());
    world.Step();
    EXPECT_EQ(ErrorReceiver::Instance(), nullptr);
}

TEST_F(ErrorReceiverTest, ErrorContentWritesEachTextWidgetThatIsSet) {
    struct Case {
        bool plain, rich;
    };
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}}) {
        engine::GameObject* panel = world.CreateGameObject("Panel");
        auto* content = panel->AddComponent<ErrorContent>();
        engine::Text* plain = world.CreateGameObject("Plain")->AddComponent<engine::Text>();
        engine::Text* rich = world.CreateGameObject("Rich")->AddComponent<engine::Text>();
        if (c.plain)
            content->_errorText = plain;
        if (c.rich)
            content->richText = rich;
        panel->SetActive(false);
        content->Enable("Kode kelas tidak valid");
        EXPECT_TRUE(panel->ActiveSelf());
        EXPECT_EQ(plain->GetText(), c.plain ? "Kode kelas tidak valid" : "");
        EXPECT_EQ(rich->GetText(), c.rich ? "Kode kelas tidak valid" : "");
        content->Disable();
        EXPECT_FALSE(panel->ActiveSelf());
        content->Enable();
        EXPECT_TRUE(panel->ActiveSelf());
    }
}

}  // namespace
}  // namespace orvana
