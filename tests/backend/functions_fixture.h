// The cloud functions' test fixture: a back end on loopback with tokens for two students and a
// teacher, and the check of a refused call's reply.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/backend/backend_fixture.h"

namespace orvana::backend::testing {

inline void ExpectError(const Reply& reply, int http_status, const std::string& status) {
    EXPECT_EQ(reply.status, http_status) << reply.text;
    EXPECT_EQ(reply.json["error"]["status"], status) << reply.text;
    EXPECT_TRUE(reply.json["error"]["message"].is_string()) << reply.text;
}

class FunctionsTest : public ::testing::Test {
protected:
    TestBackend backend_;
    std::string budi_ = backend_.TokenFor("s-budi");
    std::string dewi_ = backend_.TokenFor("s-dewi");
    std::string teacher_ = backend_.TokenFor("t-ayu");
};

}  // namespace orvana::backend::testing
