// The first screen's only component: fills in the viewing-mode defaults, then opens the gallery
// when a session is stored (with the stored VR device) and the sign-in screen otherwise.
#pragma once

#include "engine/core/component.h"
#include "engine/core/task.h"

namespace orvana {

class ShouldLogin : public engine::Component {
public:
    void Start() override { StartTask(DetermineShouldLogin()); }
    engine::Task DetermineShouldLogin();
};

}  // namespace orvana
