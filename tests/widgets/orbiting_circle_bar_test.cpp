// The busy spinner: ring layout, the tail running one bar per 0.02 s step and wrapping, and
// resuming where it stopped after being switched off.
#include "src/widgets/orbiting_circle_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"

namespace {

using engine::Color;
using engine::GameObject;
using orvana::OrbittingCircleBar;

constexpr int kBars = 12;
// The tail blends at j / 4, so its four bars stand at 0, 0.25, 0.5 and 0.75 of the way to the
// visible colour. The rearmost bar therefore looks unlit and none reaches the full visible colour.
constexpr int kTail = 4;
const Color kInvisible{0, 0, 0, 0};
const Color kVisible{1, 1, 1, 1};

struct OrbittingCircleBarTest : ::testing::Test {
    // One frame per 0.02 s step, so every frame shows the next step.
    engine::World world{OrbittingCircleBar::kStepSeconds};
    // Relies on members being initialised in declaration order: the world has to stand above the
    // spinner it creates.
    GameObject* spinner = world.CreateGameObject("Spinner");
    OrbittingCircleBar* orbit = nullptr;

    // Settings are made before the first frame, as a screen composer does.
    OrbittingCircleBarTest() {
        orbit = spinner->AddComponent<OrbittingCircleBar>();
        orbit->smoothness = kBars;
        orbit->orbitLength = kTail;
        orbit->radiusMultiplier = 10;
        orbit->invisibleColor = kInvisible;
        orbit->visibleColor = kVisible;
        // Bars and images are parallel lists: index i in both must mean the same bar, since the
        // layout is checked through one and the colours through the other.
        for (int i = 0; i < kBars; ++i) {
            GameObject* bar =
                world.CreateGameObject("Bar" + std::to_string(i), &spinner->GetTransform());
            orbit->bars.emplace_back(bar->AddComponent<engine::RectTransform>());
            auto* image = bar->AddComponent<engine::Image>();
            image->color = kInvisible;
            orbit->images.emplace_back(image);
        }
    }

    Color ColourOf(int bar) const { return orbit->images[bar]->color; }

    // After step `step`, bars step .. step + 3 (wrapping) carry the tail, all others are unlit.
    void ExpectTailAt(int step) const {
        for (int k = 0; k < kBars; ++k) {
            // How far bar k lies ahead of the tail's rear. Adding kBars keeps the remainder from
            // going negative: at step 10, bar 1 gives (1 - 10 + 12) % 12 = 3, the brightest bar of
            // a wrapped tail.
            const int j = (k - step + kBars) % kBars;
            const Color expected =
                j < kTail ? Color::Lerp(kInvisible, kVisible, static_cast<float>(j) / kTail)
                          : kInvisible;
            EXPECT_EQ(ColourOf(k), expected) << "bar " << k << " after step " << step;
        }
    }
};

TEST_F(OrbittingCircleBarTest, LaysOutBarsClockwiseFromTheTop) {
    world.Step();
    struct Case {
        int bar;
        engine::Vector3 position;
        float z_degrees;
    };
    // Twelve bars stand 30 degrees apart, so these four land on the axes. Angles grow
    // counterclockwise while the ring runs clockwise: bar 3 is turned by -90, which reads back as
    // 270.
    for (const Case& c : {Case{0, {0, 10, 0}, 0}, Case{3, {10, 0, 0}, 270},
                          Case{6, {0, -10, 0}, 180}, Case{9, {-10, 0, 0}, 90}}) {
        const engine::Transform& t = orbit->bars[c.bar]->GetTransform();
        EXPECT_NEAR(t.LocalPosition().x, c.position.x, 1e-4) << "bar " << c.bar;
        EXPECT_NEAR(t.LocalPosition().y, c.position.y, 1e-4) << "bar " << c.bar;
        EXPECT_NEAR(t.LocalEulerAngles().z, c.z_degrees, 1e-3) << "bar " << c.bar;
        const engine::Vector2 drawn = orbit->bars[c.bar]->anchoredPosition;
        EXPECT_NEAR(drawn.x, c.position.x, 1e-4) << "bar " << c.bar << " as drawn";
        EXPECT_NEAR(drawn.y, c.position.y, 1e-4) << "bar " << c.bar << " as drawn";
    }
}

TEST_F(OrbittingCircleBarTest, TailAdvancesOneBarPerStepAndWraps) {
    // The first frame already shows step 0, not step 1. Fifteen frames go through a full turn and
    // then steps 0 to 2 again.
    for (int step = 0; step < kBars + 3; ++step) {
        world.Step();
        ExpectTailAt(step % kBars);
    }
}

TEST_F(OrbittingCircleBarTest, ResumesFromTheStepWhereItStopped) {
    for (int i = 0; i < 5; ++i)
        world.Step();
    ExpectTailAt(4);
    spinner->SetActive(false);
    for (int i = 0; i < 10; ++i)
        world.Step();
    // Being switched off freezes the colours as they were; it does not clear the tail.
    ExpectTailAt(4);
    EXPECT_FALSE(orbit->IsOrbiting());

    spinner->SetActive(true);
    // Switching on shows the next step at once, before any frame has run, so the following frame
    // is already step 6.
    ExpectTailAt(5);
    world.Step();
    ExpectTailAt(6);
}

TEST(OrbittingCircleBar, RingWithoutBarsNeitherHangsNorColours) {
    engine::World world;
    auto* orbit = world.CreateGameObject("Spinner")->AddComponent<OrbittingCircleBar>();
    // A ring of zero bars must neither divide by its size nor spin without yielding; the loop
    // still counts as running.
    orbit->smoothness = 0;
    for (int i = 0; i < 10; ++i)
        world.Step();
    EXPECT_TRUE(orbit->IsOrbiting());
}

}  // namespace
