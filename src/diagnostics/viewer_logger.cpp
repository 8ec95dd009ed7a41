// The post goes through the call convention; the request keeps itself alive in the HTTP layer
// until it ends, so nobody needs to hold the returned call.
#include "src/diagnostics/viewer_logger.h"

#include "src/configuration/app_settings.h"
#include "src/configuration/viewer_settings.h"
#include "src/logging/redaction.h"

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
