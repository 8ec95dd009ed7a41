// Both reads are capped at 64 KB; a login-time reply whose "result" is not a string is kept as
// its JSON text.
#include "src/account/session_checks.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/net/http.h"
#include "src/account/orvana_data_manager.h"
#include "src/configuration/constant_strings.h"
#include "src/configuration/viewer_settings.h"
#include "src/records/json_serializable.h"

namespace orvana {

// `reachable` is a reference written only after the wait, so the caller's variable must outlive
// this task and keeps its earlier value until then.
engine::Task SessionChecks::InternetProbe(bool& reachable) {
    auto request = engine::HttpRequest::Get(ViewerSettings::Current().internetProbeUrl);
    request->SetTimeoutSeconds(kProbeTimeoutSeconds);
    request->SetMaxResponseBytes(64 * 1024);
    engine::AbortUnlessDone guard(request);
    engine::Http::Send(request);
    co_await engine::WaitFor(request);
    // The read opened: any HTTP answer counts, only a failed connection does not.
    reachable = request->Result() != engine::HttpResult::ConnectionError;
}

// With `unchanged` "90", the body `[]` returns "90" and clears isObject, `{}` returns "90" but
// sets it, and `{"result":95}` returns "95". The flag lets the caller tell an unusable body from
// an object that merely lacks the key.
std::string SessionChecks::LoginTimeFromReply(const std::string& body, bool& isObject,
                                              const std::string& unchanged) {
    Json tree;
    isObject = ParseJsonText(body, tree) && tree.is_object();
    if (!isObject)
        return unchanged;
    auto it = tree.find("result");
    if (it == tree.end())
        return unchanged;
    return it->is_string() ? it->get<std::string>() : it->dump();
}

engine::Task SessionChecks::FetchLoginTime() {
    auto request =
        engine::HttpRequest::Post(ConstantStrings::Current().APIRootURL + "getCurrentTime",
                                  R"({"data":{}})", "application/json");
    request->SetMaxResponseBytes(64 * 1024);
    engine::AbortUnlessDone guard(request);
    engine::Http::Send(request);
    co_await engine::WaitFor(request);
    bool is_object = false;
    std::string time;
    // LoginTime is read after the wait, so a reply without "result" keeps whatever value is stored
    // by then, even an empty one.
    if (request->Result() == engine::HttpResult::Success)
        time = LoginTimeFromReply(request->Text(), is_object, OrvanaDataManager::LoginTime);
    // A failed request never sets is_object, so it ends up on the device clock just like a body
    // that is not an object.
    if (!is_object)
        time = DeviceUnixSeconds();
    OrvanaDataManager::LoginTime = time;
}

std::string SessionChecks::DeviceUnixSeconds() {
    // The cast drops the fraction: 1000.9 seconds after the epoch gives "1000".
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count());
}

void SessionChecks::StartLoginTimeFetch(engine::World& world) {
    engine::GameObject* host = world.CreateGameObject(std::string(LoginTimeFetch::kObjectName));
    // Set before the component is added, so the fetch does not begin on an object that would go
    // with its screen.
    host->SetSurvivesScreenChanges(true);
    host->AddComponent<LoginTimeFetch>();
}

void LoginTimeFetch::Start() {
    StartTask(FetchThenLeave());
}

engine::Task LoginTimeFetch::FetchThenLeave() {
    co_await SessionChecks::FetchLoginTime();
    // Comes last because it destroys the object this task runs on. A failed fetch gets here too,
    // since FetchLoginTime falls back to the clock instead of stopping early.
    GetWorld().Destroy(&GetGameObject());
}

}  // namespace orvana
