// Popups: an info popup's narration ducks the music while it plays, opening another popup closes
// the first, a running quiz silences them, and a quiz popup's question image zooms and returns
// to exactly the layout it had.
#include <cmath>
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/physics/collider.h"
#include "engine/ui/ui.h"
#include "src/scene_loading/question_model.h"
#include "src/scene_loading/scene_model.h"
#include "src/scene_runtime/audio_manager.h"
#include "src/scene_runtime/playable_interaction_state_manager.h"
#include "src/scene_runtime/popup_interactions.h"
#include "src/screens/interaction_templates.h"
#include "tests/scene_runtime/interaction_fixture.h"

namespace orvana::testing {
namespace {

// Makes a silent mono clip of a given length. At 100 samples a second, 10 seconds need 1000
// samples, so even the minute of music stays small. The sample count and the frequency must change
// together, or the clip no longer lasts `seconds`.
std::shared_ptr<const engine::AudioClip> Clip(float seconds) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "rekaman-101";
    clip->channels = 1;
    clip->frequency = 100;
    clip->samples.assign(static_cast<std::size_t>(seconds * 100), 0.0f);
    return clip;
}

// Adds to the interaction scene what popups rely on: their templates, looping music under an audio
// manager, and the facade that reaches all of them. The tests drive popups through direct calls
// and read the music's volume to see who is using the sound.
class PopupTest : public InteractionTest {
protected:
    void SetUp() override {
        InteractionTest::SetUp();
        // The templates must be registered before MakePopup loads one by its path.
        RegisterInteractionTemplates(world);
        music = world.CreateGameObject("BGM Music")->AddComponent<engine::AudioSource>();
        music->loop = true;
        music->clip = Clip(60);
        music->Play();
        // The manager fades this very source, so `music->volume` shows the ducking directly.
        world.CreateGameObject("Audio Manager")->AddComponent<AudioManager>()->bgmSource = music;
        world.CreateGameObject("Playables")->AddComponent<PlayableInteractionStateManager>();
        facade = world.CreateGameObject("Popup Facade")->AddComponent<PopupFacade>();
    }

    // A popup as placement makes it, with a narration of `narration` seconds (none for 0).
    PopupInfoInteraction* MakePopup(float narration) {
        engine::GameObject* copy =
            world.Instantiate(*world.LoadTemplate(*InteractionTemplatePath(0)));
        {
            // The components and the clip are added inside one build scope, which ends before the
            // popup is handed out, so a test gets it complete.
            engine::World::BuildScope build(world);
            copy->AddComponent<PopupInfoInteraction>();
            // Each popup also carries a quiz interaction. The quiz tests ask for a popup without
            // narration and fetch this component from it.
            copy->AddComponent<PopupQuizInteraction>()->setAnchorId(101);
            if (narration > 0)
                copy->GetComponent<engine::AudioSource>()->clip = Clip(narration);
        }
        return copy->GetComponent<PopupInfoInteraction>();
    }

    engine::AudioSource* music = nullptr;
    PopupFacade* facade = nullptr;
};

TEST_F(PopupTest, NarrationDucksTheMusicUntilItEndsOrThePopupCloses) {
    PopupInfoInteraction* popup = MakePopup(10);
    // The same call opens a closed popup and closes an open one, so the number of gazes so far
    // decides what the next one does.
    popup->OnGazed(player);
    EXPECT_TRUE(popup->IsShown());
    EXPECT_TRUE(popup->Narration()->IsPlaying());
    EXPECT_TRUE(popup->AudioIndicator()->ActiveSelf());
    Seconds(0.5);
    EXPECT_GT(music->volume, 0.0f);
    EXPECT_LT(music->volume, 1.0f) << "fading over about a second";
    Seconds(0.5);
    EXPECT_FLOAT_EQ(music->volume, 0.0f);
    // This makes 10.2 seconds since the opening. The narration of 10 seconds is over, but the
    // music has only begun to rise, and the next second brings it to full volume.
    Seconds(9.2);
    EXPECT_FALSE(popup->Narration()->IsPlaying());
    EXPECT_FALSE(popup->AudioIndicator()->ActiveSelf()) << "hidden when the narration ends";
    EXPECT_LT(music->volume, 1.0f);
    Seconds(1);
    EXPECT_FLOAT_EQ(music->volume, 1.0f) << "back about ten seconds after it started";
    EXPECT_TRUE(popup->IsShown()) << "the text stays open";

    // Closed before its end: the music comes back at once, and not again later.
    popup->OnGazed(player);
    EXPECT_FALSE(popup->IsShown());
    popup->OnGazed(player);
    // Two seconds are more than the fade needs, so the music is fully down before the popup is
    // closed in the middle of its narration.
    Seconds(2);
    EXPECT_FLOAT_EQ(music->volume, 0.0f);
    popup->OnGazed(player);
    EXPECT_FALSE(popup->Narration()->IsPlaying());
    EXPECT_FALSE(popup->AudioIndicator()->ActiveSelf());
    Seconds(1);
    EXPECT_FLOAT_EQ(music->volume, 1.0f);
    // One opening ended by itself and the other was cut short. A count of zero shows that both
    // gave the music back, so nobody is left holding it down.
    EXPECT_EQ(AudioManager::instance()->AudioUserCount(), 0u);
}

TEST_F(PopupTest, TheNarrationIndicatorBobsBesideThePopupAndTurnsToThePlayer) {
    PopupInfoInteraction* popup = MakePopup(10);
    popup->GetTransform().SetPosition({3, 1.6f, 3});
    popup->OnGazed(player);
    Seconds(0.1);
    // A reference is kept to the transform but a copy of its height, so the later reading can be
    // compared with the earlier one.
    engine::Transform& indicator = popup->AudioIndicator()->GetTransform();
    const float first = indicator.Position().y;
    Seconds(0.2);
    EXPECT_NE(indicator.Position().y, first) << "it bobs";
    EXPECT_NEAR(indicator.Position().y, 1.6f, 0.1f + 1e-4f) << "at the icon's height";
    EXPECT_GT(indicator.Position().x, 3 + 0.25f) << "right of the icon, clear of it";
    // It turns about the vertical axis to face the player, who stands at the origin.
    const engine::Vector3 away =
        glm::normalize(engine::Vector3(-indicator.Position().x, 0, -indicator.Position().z));
    // The vector above runs from the indicator to the origin with its height left out. An
    // indicator at x 3.5 and z 3, for example, gives (-3.5, 0, -3) before it is scaled to length
    // one.
    const engine::Vector3 forward = indicator.Forward();
    EXPECT_NEAR(forward.x, away.x, 1e-3);
    EXPECT_NEAR(forward.z, away.z, 1e-3);
}

// The first popup is never gazed at a second time, so only the opening of the other one can have
// closed it.
TEST_F(PopupTest, OpeningPopupBClosesPopupAAndTheMusicStaysDown) {
    PopupInfoInteraction* a = MakePopup(10);
    PopupInfoInteraction* b = MakePopup(10);
    a->OnGazed(player);
    Seconds(2);
    b->OnGazed(player);
    EXPECT_FALSE(a->IsShown());
    EXPECT_FALSE(a->Narration()->IsPlaying());
    EXPECT_TRUE(b->IsShown());
    EXPECT_TRUE(b->Narration()->IsPlaying());
    // This is long enough for the music to have come back if the closing of the first popup had
    // released it regardless of the second.
    Seconds(2);
    EXPECT_FLOAT_EQ(music->volume, 0.0f) << "B still speaks";
    b->OnGazed(player);
    Seconds(1);
    EXPECT_FLOAT_EQ(music->volume, 1.0f);

    // A popup without narration opens silently and leaves the music alone.
    PopupInfoInteraction* quiet = MakePopup(0);
    quiet->OnGazed(player);
    EXPECT_TRUE(quiet->IsShown());
    Seconds(1);
    EXPECT_FLOAT_EQ(music->volume, 1.0f);
}

TEST_F(PopupTest, DuringAQuizGazeDoesNothingAndAfterItThePopupIsBack) {
    PopupInfoInteraction* popup = MakePopup(10);
    // The facade was made before the popup, so it is told to collect the popups now. The size
    // check guards the rest of the test, as the notices below would otherwise reach nobody.
    facade->OnRegister();
    ASSERT_EQ(facade->Interactions().size(), 1u);
    engine::GameObject& anchor = popup->GetGameObject();
    engine::GameObject* icon = &anchor.GetTransform().Find("Info Icon")->GetGameObject();

    facade->NotifyOnQuiz();
    // The call goes straight to the popup and skips the pointer. The disabled collider cannot stop
    // it, so the popup itself has to refuse while a quiz runs.
    popup->OnGazed(player);
    EXPECT_FALSE(popup->IsShown());
    EXPECT_FALSE(anchor.GetComponent<engine::Collider>()->Enabled());
    EXPECT_FALSE(icon->ActiveSelf());
    EXPECT_FALSE(popup->InfoCanvas()->Enabled());

    facade->NotifyOnQuizStopped();
    EXPECT_TRUE(anchor.GetComponent<engine::Collider>()->Enabled());
    EXPECT_TRUE(icon->ActiveSelf());
    // An enabled canvas does not mean an open popup. It is still closed here, which is why the
    // next gaze opens it.
    EXPECT_TRUE(popup->InfoCanvas()->Enabled());
    popup->OnGazed(player);
    EXPECT_TRUE(popup->IsShown());

    // Hidden while its narration ducks the music: the music comes back, and the popup opens
    // again at the first gaze afterwards.
    Seconds(1);
    ASSERT_FLOAT_EQ(music->volume, 0.0f);
    facade->Deactivate();
    Seconds(1);
    EXPECT_FLOAT_EQ(music->volume, 1.0f);
    facade->Activate();
    EXPECT_FALSE(popup->IsShown());
    popup->OnGazed(player);
    EXPECT_TRUE(popup->IsShown());
}

TEST_F(PopupTest, ZoomingInAndOutRestoresExactlyTheControlsThatWereShown) {
    auto* quiz = MakePopup(0)->GetComponent<PopupQuizInteraction>();
    engine::GameObject& canvas = quiz->QuizCanvas()->GetGameObject();
    // Looks up a control by its path below the quiz canvas. The result is used without a check, so
    // the paths must match the template's names exactly.
    auto object = [&](const char* path) {
        return &canvas.GetTransform().Find(path)->GetGameObject();
    };
    engine::GameObject* prev = object("Prev");
    engine::GameObject* next = object("Next");
    engine::GameObject* text = object("Question Panel/Layout/Text");
    engine::GameObject* zoom = object("Question Panel/Layout/Mask Area/Zoom Image Button");
    // The image area and the picture's size are set by hand, so the zoom can be tested without
    // showing a question first.
    quiz->MaskArea()->GetGameObject().SetActive(true);
    quiz->MaskedImage()->sizeDelta = {225, 150};
    prev->SetActive(false);  // the first question has no previous one

    quiz->ZoomIn();
    EXPECT_FALSE(next->ActiveSelf() || text->ActiveSelf() || zoom->ActiveSelf());
    EXPECT_FALSE(quiz->CloseButton()->ActiveSelf()) << "shown once the area has grown";
    // The growth takes about a second, and the wait goes slightly past it. The area then has the
    // picture's full 225 x 150 instead of cropping it to a square.
    Seconds(1.1);
    EXPECT_TRUE(quiz->CloseButton()->ActiveSelf());
    EXPECT_EQ(quiz->MaskArea()->sizeDelta, engine::Vector2(225, 150));
    // While zoomed, the area is taken out of the layout, which could otherwise set its size again.
    // Zooming out has to put it back.
    EXPECT_TRUE(quiz->MaskArea()->GetComponent<engine::LayoutElement>()->ignoreLayout);

    quiz->ZoomOut();
    EXPECT_FALSE(quiz->CloseButton()->ActiveSelf());
    Seconds(1.1);
    EXPECT_EQ(quiz->MaskArea()->sizeDelta, engine::Vector2(150, 150));
    EXPECT_TRUE(next->ActiveSelf() && text->ActiveSelf() && zoom->ActiveSelf());
    EXPECT_FALSE(prev->ActiveSelf()) << "what was hidden before stays hidden";
    EXPECT_FALSE(quiz->MaskArea()->GetComponent<engine::LayoutElement>()->ignoreLayout);
}

TEST_F(PopupTest, AQuestionShowsItsAnswerViewAndPictureAndPullsThePlayer) {
    auto* quiz = MakePopup(0)->GetComponent<PopupQuizInteraction>();
    engine::GameObject& canvas = quiz->QuizCanvas()->GetGameObject();
    engine::GameObject* single =
        &canvas.GetTransform().Find("Quiz UI - Multiple Choice")->GetGameObject();
    engine::GameObject* multiple =
        &canvas.GetTransform().Find("Quiz UI - Multiple Answer")->GetGameObject();
    EXPECT_FALSE(quiz->QuizCanvas()->Enabled()) << "hidden until a question is shown";

    QuestionModel question;
    question.text = "Pilih semua planet berbatu.";
    question.type = "multiple_answer";
    auto picture = std::make_shared<engine::Texture>();
    picture->width = 1200;
    picture->height = 800;
    question.questionImage = picture;
    quiz->DisplayConfig(question);
    // The player knows its quiz as soon as the question is set, before the walk has ended.
    EXPECT_EQ(player->CurrentQuizInteraction(), quiz);
    Seconds(2);  // the walk there; the canvas is shown on arrival
    EXPECT_FALSE(player->IsWalking);
    EXPECT_TRUE(quiz->QuizCanvas()->Enabled());
    EXPECT_EQ(quiz->currentQuizType, 1);
    EXPECT_TRUE(multiple->ActiveSelf());
    EXPECT_FALSE(single->ActiveSelf());
    EXPECT_TRUE(quiz->MaskArea()->GetGameObject().ActiveSelf());
    // The picture is 1200 x 800. Its shorter side is scaled to 150, a factor of 0.1875, and the
    // longer side becomes 1200 x 0.1875 = 225, so the square area is filled and the sides are
    // cropped.
    EXPECT_EQ(quiz->MaskedImage()->sizeDelta, engine::Vector2(225, 150))
        << "the shorter side fills the 150 x 150 area";

    question.type = "multiple_choice";
    question.questionImage = nullptr;
    // The same popup is used again on purpose: the new question must switch off the other answer
    // view and the image area that the first one had turned on.
    quiz->DisplayConfig(question);
    EXPECT_EQ(quiz->currentQuizType, 0);
    EXPECT_TRUE(single->ActiveSelf());
    EXPECT_FALSE(multiple->ActiveSelf());
    EXPECT_FALSE(quiz->MaskArea()->GetGameObject().ActiveSelf()) << "no picture, no image area";
    quiz->Hide();
    EXPECT_FALSE(quiz->QuizCanvas()->Enabled());
}

}  // namespace
}  // namespace orvana::testing
