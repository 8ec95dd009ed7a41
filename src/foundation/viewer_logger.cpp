// The post goes through the call convention; the request keeps itself alive in the HTTP layer
// until it ends, so nobody needs to hold the returned call.
#include "src/foundation/viewer_logger.h"

#include "src/foundation/app_settings.h"
#include "src/foundation/redaction.h"
#include "src/foundation/viewer_settings.h"

namespace orvana {

ViewerLogger::ViewerLogger() : testToken(ViewerSettings::Current().viewerLoggerTestToken) {
    instance_ = this;
}

std::shared_ptr<CloudFunctionCall> ViewerLogger::Log(std::string_view log) {
    OrvanaForm data;
    // The server keeps these texts: a credential inside one is redacted like in every other log.
    data.Fill("log_text", Redact(log));
    return CloudFunctionCall::Post(AppSettings::GetViewerLogURL(), data, testToken);
}

void ViewerLogger::Start() {
    Log(testLog);
}

}  // namespace orvana
