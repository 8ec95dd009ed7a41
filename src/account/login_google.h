// The diagnostic sign-in button: a text that mirrors the engine log (by the log mirror's
// 300-character rule) and a Google sign-in of its own, whose result is written to the same text.
// It shows the account's display name, never a token.
#pragma once

#include <string>

#include "src/diagnostics/log_mirror.h"

namespace orvana {

class LoginGoogle : public DebugBuild {
public:
    std::string webClientId;

    // The sign-in button's action.
    void SignIn();

private:
    int attempt_ = 0;  // a callback of an older attempt is ignored
};

}  // namespace orvana
