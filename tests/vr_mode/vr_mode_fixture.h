// A world on the fixed clock with a fresh preference store, a player with its main camera, and
// helpers to run frames and feed touches.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/services/vr_device.h"
#include "engine/storage/preferences.h"
#include "tests/support/temp_data_directory.h"

namespace orvana::testing {

class VrModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PlayerPrefs::Open(engine::DataDirectory::Root() / "prefs.sqlite");
        engine::VrDevice::Reset();
        world.GetInput().SetScreenSize(1000, 500);
        player = world.CreateGameObject("Player");
        camera_object = world.CreateGameObject("Main Camera", &player->GetTransform());
        camera_object->SetTag(engine::Camera::kMainCameraTag);
        camera_object->AddComponent<engine::Camera>();
    }
    void TearDown() override {
        engine::VrDevice::Reset();
        engine::PlayerPrefs::Close();
    }

    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            engine::VrDevice::Advance();
            world.Step();
        }
    }
    // One finger at `position`, moved by `delta` since the last frame (Began when delta is zero).
    void Finger(engine::Vector2 position, engine::Vector2 delta, int finger = 0) {
        engine::Touch touch;
        touch.fingerId = finger;
        touch.position = position;
        touch.deltaPosition = delta;
        touch.phase = delta == engine::Vector2(0, 0) ? engine::Touch::Phase::Began
                                                     : engine::Touch::Phase::Moved;
        world.GetInput().SetTouches({touch});
    }
    void NoFingers() { world.GetInput().SetTouches({}); }
    void Tap() {
        world.GetInput().SetPrimaryPressed(true);
        Frames();
        world.GetInput().SetPrimaryPressed(false);
        Frames();
    }
    engine::Transform& CameraTransform() { return camera_object->GetTransform(); }

    TempDataDirectory directory;
    engine::World world{1.0 / 60.0};
    engine::GameObject* player = nullptr;
    engine::GameObject* camera_object = nullptr;
};

// Angle in degrees between two rotations.
inline float AngleBetween(const engine::Quaternion& a, const engine::Quaternion& b) {
    const float dot = std::abs(glm::dot(glm::normalize(a), glm::normalize(b)));
    return glm::degrees(2.0f * std::acos(std::min(1.0f, dot)));
}

}  // namespace orvana::testing
