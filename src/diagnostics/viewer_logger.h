// Posts texts to the server's log function "viewerPostLog", authorised with the configured
// logger token ("ViewerLogger.testToken") rather than the user's. The reply is not read.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "src/server_calls/cloud_function_call.h"

namespace orvana {

class ViewerLogger : public engine::Component {
public:
    ViewerLogger();

    // The most recently created logger; null once it is destroyed.
    static ViewerLogger* Instance() { return instance_.Get(); }

    std::string testLog;    // posted once when the component starts
    std::string testToken;  // bearer token of the posts; from the settings

    // Posts {"log_text": log} and returns the call (callers may ignore it).
    std::shared_ptr<CloudFunctionCall> Log(std::string_view log);

    void Start() override;

private:
    static inline engine::Handle<ViewerLogger> instance_;
};

}  // namespace orvana
