// Code entry: the six-digit keypad, the digit boxes with their caret, the confirmation panel's
// callbacks and the invalid-code notice's timing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "src/code_entry/code_controller.h"
#include "src/code_entry/confirmation_panel.h"
#include "src/code_entry/join_classroom_keyboard.h"
#include "src/widgets/number_pad.h"

namespace {

using engine::GameObject;
using namespace orvana;

// The tests build small object trees in an engine::World, drive them through clicks and direct
// calls, and move time on with world.Step(). Two separate ways of typing a code are covered:
// CodeController keeps one string and passes it to the Text beside CodeUI, while
// JoinClassroomKeyboard spreads the code over one Text per box and moves a caret to the next empty
// one. The rest checks that a confirmation panel holds just its latest pair of callbacks and that
// overlapping notices keep their own end times.
TEST(KeypadTest, HoldsSixDigitsAndDeletesFromTheEnd) {
    engine::World world;
    CodeController* controller = nullptr;
    engine::Text* shown = nullptr;
    {
        engine::World::BuildScope build(world);
        GameObject* ui = world.CreateGameObject("Code UI");
        shown = ui->AddComponent<engine::Text>();
        auto* codeUI = ui->AddComponent<CodeUI>();
        controller = world.CreateGameObject("Code")->AddComponent<CodeController>();
        controller->codeUI = codeUI;
    }
    world.Step();
    // Deleting from an empty code must leave it empty rather than fail.
    controller->DeleteCharacterFromCode();
    EXPECT_EQ(controller->GetCode(), "");
    // Seven digits go in and the seventh, 9, is dropped. The two leading zeros survive because the
    // code is kept as text: 0, 0, 4, 7, 1, 1 reads "004711", not 4711.
    for (int digit : {0, 0, 4, 7, 1, 1, 9})
        controller->InsertCharacterToCode(digit);
    EXPECT_EQ(controller->GetCode(), "004711");
    EXPECT_EQ(shown->GetText(), "004711");
    controller->DeleteCharacterFromCode();
    EXPECT_EQ(shown->GetText(), "00471");
    // Unlike the delete above, which takes one digit off the end, this empties the whole code:
    // "00471" becomes "".
    controller->ClearCharacterFromCode();
    EXPECT_EQ(shown->GetText(), "");
}

// Fixture with six boxes, four keys and a caret, wired into the keyboard by hand. The caret's
// picture sits on a different object from its handler, so a test can hide the handler's object and
// then see what happens to the picture.
struct DigitBoxTest : ::testing::Test {
    engine::World world;
    JoinClassroomKeyboard* keyboard = nullptr;
    CaretHandler* caret = nullptr;
    GameObject* caretObject = nullptr;
    std::vector<engine::Text*> boxes;
    std::vector<NumberKey*> keys;

    DigitBoxTest() {
        engine::World::BuildScope build(world);
        GameObject* root = world.CreateGameObject("Join");
        for (int i = 0; i < 6; ++i) {
            boxes.push_back(
                world.CreateGameObject("Box", &root->GetTransform())->AddComponent<engine::Text>());
        }
        // The order here fixes the indexes that Press takes: 0 is the key "1", 1 is "2", 2 is "0"
        // and 3 is "42". The object's name is what the key types.
        for (const char* name : {"1", "2", "0", "42"}) {
            GameObject* key = world.CreateGameObject(name);
            key->AddComponent<engine::Button>();
            keys.push_back(key->AddComponent<NumberKey>());
        }
        caret = world.CreateGameObject("Caret Handler")->AddComponent<CaretHandler>();
        caretObject = world.CreateGameObject("Caret");
        caret->caret = caretObject;
        caret->caretSprite = caretObject->AddComponent<engine::Image>();
        keyboard = root->AddComponent<JoinClassroomKeyboard>();
        for (engine::Text* box : boxes)
            keyboard->code.emplace_back(box);
        for (NumberKey* key : keys)
            keyboard->keys.emplace_back(key);
        keyboard->caretHandler = caret;
    }
    // Takes an index into keys, not the digit to type, so Press(0) types "1" and Press(2) types
    // "0". It clicks the real Button, so the link from button to key to keyboard is tested as
    // well.
    void Press(int key) {
        keys[static_cast<std::size_t>(key)]->GetComponent<engine::Button>()->Click();
    }
    // The caret is moved by giving it a new parent, so its parent is the box it marks.
    engine::Transform* CaretBox() const { return caretObject->GetTransform().Parent(); }
};

TEST_F(DigitBoxTest, ASeventhDigitIsIgnoredAndBackspaceReopensTheLastBox) {
    // With nothing typed, Backspace must not take nextIndex below 0, since it is used as a
    // position among the boxes.
    keyboard->Backspace();
    EXPECT_EQ(keyboard->nextIndex, 0);
    // As key indexes these type 0, 0, 1, 2, 1, 1, 2. The first six fill the boxes as "001211" and
    // the last 2 has no box left.
    for (int key : {2, 2, 0, 1, 0, 0, 1})
        Press(key);
    EXPECT_EQ(keyboard->GetCode(), "001211");
    // A full code has no next box, so the caret is hidden and its blinking stops.
    EXPECT_FALSE(caretObject->ActiveSelf());
    EXPECT_FALSE(caret->IsBlinking());

    // Backspace clears the last filled box, index 5, and that box becomes the next one to fill, so
    // the caret returns there.
    keyboard->Backspace();
    EXPECT_EQ(keyboard->GetCode(), "00121");
    EXPECT_EQ(boxes[5]->GetText(), "");
    EXPECT_TRUE(caretObject->ActiveSelf());
    EXPECT_EQ(CaretBox(), &boxes[5]->GetTransform());
    EXPECT_TRUE(caret->IsBlinking());
}

TEST_F(DigitBoxTest, CaretBlinksAndFollowsTheNextBox) {
    Press(0);
    EXPECT_EQ(CaretBox(), &boxes[1]->GetTransform());
    engine::Image* sprite = caret->caretSprite.Get();
    const bool before = sprite->Enabled();
    // At 60 frames a second, 31 frames is just over half a second, enough for the blink to turn
    // the picture to its other state.
    for (int i = 0; i < 31; ++i)
        world.Step();
    EXPECT_NE(sprite->Enabled(), before);

    Press(3);  // a key named "42" fills one box with both characters
    EXPECT_EQ(boxes[1]->GetText(), "42");
    keyboard->Clear();
    EXPECT_EQ(keyboard->GetCode(), "");
    EXPECT_EQ(CaretBox(), &boxes[0]->GetTransform());
    EXPECT_EQ(keyboard->nextIndex, 0);
}

// The caret handler's object stands for the join panel: hidden while the caret's picture is in its
// off half, the panel shows the caret again, blinking, when it comes back; a full code keeps it
// hidden.
TEST_F(DigitBoxTest, AKeypadHiddenMidBlinkShowsItsCaretAgain) {
    engine::Image* sprite = caret->caretSprite.Get();
    // One digit leaves the caret waiting in the second box, while six fill the code and hide it.
    for (int typed : {1, 6}) {
        SCOPED_TRACE(std::to_string(typed) + " digits typed");
        keyboard->Clear();
        for (int i = 0; i < typed; ++i)
            Press(0);
        const bool caret_shown = typed < 6;
        // Steps to the off half of the blink. The limit of 60 frames makes a caret that never
        // blinks fail the assertion below instead of looping for ever. A full code skips the loop
        // because nothing blinks.
        for (int i = 0; i < 60 && sprite->Enabled() && caret_shown; ++i)
            world.Step();
        if (caret_shown) {
            ASSERT_FALSE(sprite->Enabled()) << "the blink's off half";
        }
        caret->GetGameObject().SetActive(false);
        world.Step();
        caret->GetGameObject().SetActive(true);
        // The caret object is active again only for the unfinished code, but its picture must be
        // enabled in both cases. Otherwise a caret hidden in its off half could come back
        // invisible.
        EXPECT_EQ(caretObject->ActiveSelf(), caret_shown);
        EXPECT_TRUE(sprite->Enabled());
        EXPECT_EQ(caret->IsBlinking(), caret_shown);
        for (int i = 0; i < 31; ++i)
            world.Step();
        // After another 31 frames the blinking picture is off again. With a full code no blink
        // runs, so the picture stays enabled on its hidden object.
        EXPECT_EQ(sprite->Enabled(), !caret_shown) << "it blinks on";
    }
}

TEST(ConfirmationPanelTest, EachQuoteReplacesTheCallbacks) {
    engine::World world;
    auto* panel = world.CreateGameObject("Confirm")->AddComponent<ConfirmationPanel>();
    auto* yes = world.CreateGameObject("Yes")->AddComponent<engine::Button>();
    auto* no = world.CreateGameObject("No")->AddComponent<engine::Button>();
    auto* rich = world.CreateGameObject("Text")->AddComponent<engine::Text>();
    panel->yesButton = yes;
    panel->noButton = no;
    panel->richText = rich;
    std::vector<std::string> calls;
    panel->setConfirmationQuote(
        "first", [&] { calls.push_back("yes 1"); }, [&] { calls.push_back("no 1"); });
    // The second quote is set before any click. If callbacks were added rather than replaced, "yes
    // 1" and "no 1" would show up in calls too.
    panel->setConfirmationQuote(
        "second", [&] { calls.push_back("yes 2"); }, [&] { calls.push_back("no 2"); });
    yes->Click();
    no->Click();
    EXPECT_EQ(calls, (std::vector<std::string>{"yes 2", "no 2"}));
    EXPECT_EQ(rich->GetText(), "second");
}

TEST(InvalidCodeUITest, EachNoticeHidesTwoSecondsAfterItsOwnStart) {
    engine::World world;  // 60 frames a second
    InvalidCodeUI* notice = nullptr;
    {
        engine::World::BuildScope build(world);
        GameObject* object = world.CreateGameObject("Invalid Code");
        object->AddComponent<engine::Image>();
        world.CreateGameObject("Text", &object->GetTransform())->AddComponent<engine::Text>();
        // The test never assigns the notice's text, so the component has to find the Text on the
        // child object by itself.
        notice = object->AddComponent<InvalidCodeUI>();
    }
    world.Step();
    notice->EnableThenDisable("Wrong code");
    EXPECT_TRUE(notice->IsShown());
    EXPECT_EQ(notice->text->GetText(), "Wrong code");
    for (int i = 0; i < 60; ++i)
        world.Step();
    // The second notice starts at frame 60, so its two seconds end at frame 180, while the first
    // ends at frame 120. The 62 steps that follow reach frame 122, just past the first end.
    notice->EnableThenDisable();
    for (int i = 0; i < 62; ++i)
        world.Step();
    EXPECT_FALSE(notice->IsShown());  // hidden by the first notice's end
    // Shows the notice again so that the second end has something to hide: 60 more steps reach
    // frame 182, past frame 180.
    notice->Enable();
    for (int i = 0; i < 60; ++i)
        world.Step();
    EXPECT_FALSE(notice->IsShown());  // and again by the second's
}

}  // namespace
