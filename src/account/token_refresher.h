// Keeps "JWTToken" current: every token-change notice of the authentication service (a new
// token, or one about to expire) asks for the current token with a forced refresh and writes it
// back. While that runs, FetchingToken is set; the gallery's list loads wait for it to clear.
#pragma once

#include <atomic>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"

namespace orvana {

class TokenRefresher : public engine::Component {
public:
    TokenRefresher();

    // The refresher of the open screen; null when it has none.
    static TokenRefresher* Instance() { return instance_.Get(); }

    std::atomic<bool> FetchingToken{false};

    // A list load waits on this before it builds its request: it resumes once no refresh runs
    // (at once when the screen has no refresher).
    static engine::WaitUntil WaitForToken();

    void Awake() override;
    // A refresh stopped with the screen leaves no flag behind.
    void OnDisable() override { FetchingToken = false; }
    void OnDestroy() override;
    // The handler of the service's token-change notice.
    void OnTokenChanged();

private:
    engine::Task Refresh();

    static inline engine::Handle<TokenRefresher> instance_;
    engine::ListenerId subscription_ = 0;
    bool subscribed_ = false;
};

}  // namespace orvana
