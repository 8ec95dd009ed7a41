// Events tolerate changes while raised; Euler angles follow the scene's Z, X, Y order.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"

namespace {

TEST(Event, ListenersMayBeAddedAndRemovedWhileRaised) {
    engine::Event<int> event;
    std::vector<int> calls;
    engine::ListenerId second = 0;
    // This listener changes the list from inside its own call. It captures `second` by reference,
    // so it sees the id that is assigned further down, before the first Invoke.
    event.AddListener([&](int v) {
        calls.push_back(v);
        event.RemoveListener(second);
        event.AddListener([&](int w) { calls.push_back(w * 100); });
    });
    second = event.AddListener([&](int v) { calls.push_back(v * 10); });
    event.Invoke(1);
    // The listener added during this call is not reached either, or 100 would follow the 1.
    EXPECT_EQ(calls, (std::vector<int>{1})) << "a removed listener not yet reached is skipped";
    calls.clear();
    event.Invoke(2);
    // The 200 comes from the listener added in the first round. The one added in this round stays
    // silent, and removing `second` again has no effect.
    EXPECT_EQ(calls, (std::vector<int>{2, 200}));
    event.RemoveAllListeners();
    event.Invoke(3);
    EXPECT_EQ(calls.size(), 2u);
}

TEST(Math, EulerAnglesAreAppliedZThenXThenY) {
    using engine::Vector3;
    // +90 about Y turns forward to the right; +90 about X turns forward down (left-handed).
    Vector3 right = engine::math::Euler({0, 90, 0}) * engine::math::Forward;
    EXPECT_NEAR(right.x, 1, 1e-5);
    Vector3 down = engine::math::Euler({90, 0, 0}) * engine::math::Forward;
    EXPECT_NEAR(down.y, -1, 1e-5);
    engine::Quaternion composed = engine::math::Euler({30, 40, 50});
    // The rightmost factor acts on a vector first, so this product applies Z, then X, then Y.
    engine::Quaternion manual = engine::math::Euler({0, 40, 0}) * engine::math::Euler({30, 0, 0}) *
                                engine::math::Euler({0, 0, 50});
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1.
    EXPECT_NEAR(glm::abs(glm::dot(composed, manual)), 1, 1e-5);
    // Different angle triples can give one rotation, so the round trip compares rotations and not
    // the angles themselves.
    for (Vector3 e : {Vector3{30, 40, 50}, Vector3{350, 10, 200}, Vector3{0, 270, 0}}) {
        Vector3 back = engine::math::EulerAngles(engine::math::Euler(e));
        engine::Quaternion again = engine::math::Euler(back);
        EXPECT_NEAR(glm::abs(glm::dot(again, engine::math::Euler(e))), 1, 1e-4);
    }
    Vector3 back = engine::math::EulerAngles(engine::math::Euler({10, 20, 30}));
    EXPECT_NEAR(back.x, 10, 1e-3);
    EXPECT_NEAR(back.y, 20, 1e-3);
    EXPECT_NEAR(back.z, 30, 1e-3);
}

TEST(Math, LookRotationPointsForwardAtTheTarget) {
    engine::Vector3 dir = glm::normalize(engine::Vector3{1, 1, 1});
    // Both vectors have length 1, so their dot product is the cosine of the angle between them and
    // 1 means the same direction.
    engine::Vector3 f = engine::math::LookRotation(dir) * engine::math::Forward;
    EXPECT_NEAR(glm::dot(f, dir), 1, 1e-5);
}

}  // namespace
