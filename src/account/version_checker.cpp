// Versions compare by their first three dotted numbers, a missing or malformed part counting as 0;
// a reply without "result" raises no event.
#include "src/account/version_checker.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "engine/net/http.h"
#include "engine/services/services.h"
#include "engine/services/url_opener.h"
#include "src/account/account_events.h"
#include "src/configuration/constant_strings.h"
#include "src/logging/log_handler.h"
#include "src/server_calls/orvana_form.h"

namespace orvana {
namespace {

// Drops `index` leading parts, then cuts at the next dot: for "1.12.3" and index 1, "12.3" is left
// and then "12".
long long PartAt(std::string_view version, int index) {
    for (int i = 0; i < index; ++i) {
        const std::size_t dot = version.find('.');
        if (dot == std::string_view::npos)
            return 0;
        version.remove_prefix(dot + 1);
    }
    // The last part has no dot after it; find then returns npos and substr keeps the whole rest.
    version = version.substr(0, version.find('.'));
    long long value = 0;
    auto [end, error] = std::from_chars(version.data(), version.data() + version.size(), value);
    // The number must fill the whole part: "3b" parses as 3 but stops before the end, so it counts
    // as 0. An empty part or one too large for long long sets `error` and also gives 0.
    if (error != std::errc() || end != version.data() + version.size())
        return 0;
    return value;
}

}  // namespace

bool VersionChecker::IsAppVersionOutdated(std::string_view appVersionString,
                                          std::string_view backendVersionString) {
    // The first differing part decides and later ones are not looked at. Comparing numbers rather
    // than text makes 1.9.0 older than 1.10.0, as 9 < 10.
    for (int i = 0; i < 3; ++i) {
        const long long app = PartAt(appVersionString, i);
        const long long backend = PartAt(backendVersionString, i);
        if (app != backend)
            return app < backend;
    }
    return false;
}

void VersionChecker::OpenPlayStore() const {
    engine::Services::Opener().Open("market://details?id=" + packageId);
}

engine::Task VersionChecker::Check() {
    OrvanaForm inner;
    inner.Fill("device", device);
    OrvanaForm outer;
    outer.Fill("data", inner);
    auto request = engine::HttpRequest::Post(
        ConstantStrings::Current().APIRootURL + std::string(ConstantStrings::APIGetVersion),
        outer.Serialize(), "application/json");
    request->SetMaxResponseBytes(64 * 1024);
    engine::AbortUnlessDone guard(request);
    engine::Http::Send(request);
    co_await engine::WaitFor(request);
    // Connection and HTTP failures differ only in the log line. Both raise OnCheckUpdateFailed and
    // leave before the body is parsed.
    if (request->Result() == engine::HttpResult::ConnectionError ||
        request->Result() == engine::HttpResult::DataProcessingError) {
        LogHandler::WriteToViewerLog("Version Checker Network Error : " + request->Error());
        OnCheckUpdateFailed.Invoke();
        co_return;
    }
    if (request->Result() == engine::HttpResult::ProtocolError) {
        LogHandler::WriteToViewerLog("Version Checker Http Error : " + request->Error());
        OnCheckUpdateFailed.Invoke();
        co_return;
    }
    Json reply;
    // These tests must come before `reply["result"]`, which would throw on an array or a string
    // and insert a null for a missing key.
    if (!ParseJsonText(request->Text(), reply) || !reply.is_object() || !reply.contains("result"))
        co_return;
    // A version left empty compares as 0.0.0, so an app at 1.0.0 passes.
    ViewerVersion server;
    ReadValue(reply["result"], server);
    const bool outdated = IsAppVersionOutdated(appVersion, server.version);
    // The force flag counts only for an outdated app: 2.1.0 against a forced 2.0.0 reports false
    // here and raises OnUpdateCheckPass below.
    AccountEvents::Version().Invoke({appVersion, server.version, outdated && server.force_update});
    if (outdated && server.force_update)
        OnForceUpdate.Invoke();
    else if (outdated)
        OnNormalUpdate.Invoke();
    else
        OnUpdateCheckPass.Invoke();
}

}  // namespace orvana
