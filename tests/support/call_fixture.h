// A small application for tests of server calls: a fresh data directory and preference store,
// the fake HTTP transport, a world whose network phase polls it, and the process-wide settings,
// server constants and secrets put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/net/fake_transport.h"
#include "engine/net/http.h"
#include "engine/storage/preferences.h"
#include "src/configuration/constant_strings.h"
#include "src/configuration/viewer_settings.h"
#include "src/logging/redaction.h"
#include "tests/support/temp_data_directory.h"

namespace orvana::testing {

class CallTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine::PlayerPrefs::Open());
        fake = &engine::FakeTransport::Install();
        world.SetNetworkPhase([] { engine::Http::Poll(0); });
    }
    void TearDown() override {
        engine::Http::SetTransport(nullptr);
        engine::PlayerPrefs::Close();
        ViewerSettings::Reset();
        ConstantStrings::Configure({});
        Redaction::ClearSecrets();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Step();
    }

    TempDataDirectory data;
    engine::FakeTransport* fake = nullptr;
    engine::World world;
};

}  // namespace orvana::testing
