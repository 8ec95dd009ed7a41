// What the interaction tests run in: a fresh data directory and preference file, the fake HTTP
// transport behind a world that polls it, a recording analytics sink, the scene's facades and a
// player, with builders for stand points and popups as placement makes them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/net/fake_transport.h"
#include "engine/net/http.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "engine/services/analytics_sink.h"
#include "engine/services/services.h"
#include "engine/storage/preferences.h"
#include "src/configuration/constant_strings.h"
#include "src/configuration/viewer_settings.h"
#include "src/diagnostics/analytics_object.h"
#include "src/scene_runtime/player.h"
#include "src/scene_runtime/stand_point_interaction.h"
#include "tests/support/temp_data_directory.h"

namespace orvana::testing {

class InteractionTest : public ::testing::Test {
protected:
    static constexpr const char* kFunctions = "http://functions.test/";

    void SetUp() override {
        ASSERT_TRUE(engine::PlayerPrefs::Open());
        fake = &engine::FakeTransport::Install();
        ViewerSettings addresses;
        addresses.cloudFunctionBaseUrl = kFunctions;
        ConstantStrings::Configure(addresses);
        auto sink = std::make_unique<engine::RecordingAnalyticsSink>();
        analytics = sink.get();
        engine::Services::SetAnalytics(std::move(sink));
        world.SetNetworkPhase([] { engine::Http::Poll(0); });
        world.CreateGameObject("Analytics")->AddComponent<AnalyticsObject>();
        standPoints =
            world.CreateGameObject("Stand Point Facade")->AddComponent<StandPointFacade>();
        engine::GameObject* body = world.CreateGameObject("Player");
        body->SetTag("Player");
        body->GetTransform().SetPosition({0, 1.6f, 0});
        player = body->AddComponent<Player>();
    }

    void TearDown() override {
        engine::Services::SetAnalytics(nullptr);
        engine::Http::SetTransport(nullptr);
        ConstantStrings::Configure({});
        engine::PlayerPrefs::Close();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Step();
    }
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }
    double Now() const { return world.GetClock().Time(); }

    // A marker on the floor at `position` (x, z) with its collider and renderer, registered.
    StandPointInteraction* MakeStandPoint(int index, float x, float z = 0) {
        engine::GameObject* root = world.CreateGameObject("Stand Point " + std::to_string(index));
        root->GetTransform().SetPosition({x, 0, z});
        root->AddComponent<engine::BoxCollider>();
        world.CreateGameObject("Marker", &root->GetTransform())
            ->AddComponent<engine::MeshRenderer>();
        auto* standPoint = root->AddComponent<StandPointInteraction>();
        standPoint->StandPointIndex = index;
        standPoint->SetState(false);
        standPoints->RegisterStandPointInteraction(standPoint);
        return standPoint;
    }

public:
    static bool Selectable(StandPointInteraction* standPoint) {
        return standPoint->GetComponent<engine::BoxCollider>()->Enabled();
    }
    static bool Visible(StandPointInteraction* standPoint) {
        return standPoint->GetGameObject()
            .GetComponentInChildren<engine::MeshRenderer>(true)
            ->Enabled();
    }

protected:
    // Activates the stand point and runs frames until the walk there has ended.
    void WalkTo(StandPointInteraction* standPoint) {
        standPoint->OnGazed(player);
        for (int i = 0; i < 6000 && standPoint->IsWalkingHere(); ++i)
            world.Step();
        ASSERT_FALSE(standPoint->IsWalkingHere());
    }

    TempDataDirectory data;
    engine::FakeTransport* fake = nullptr;
    engine::RecordingAnalyticsSink* analytics = nullptr;
    engine::World world;
    StandPointFacade* standPoints = nullptr;
    Player* player = nullptr;
};

}  // namespace orvana::testing
