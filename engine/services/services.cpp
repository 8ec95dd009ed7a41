// One lazily made slot per service; Poll() and PollNetwork() advance the VR switch and the
// services that have been created, and make none.
#include "engine/services/services.h"

#include "engine/account/authentication_service.h"
#include "engine/account/google_sign_in.h"
#include "engine/account/push_messaging.h"
#include "engine/net/http.h"
#include "engine/services/bluetooth_adapter.h"
#include "engine/services/system_settings.h"
#include "engine/services/url_opener.h"
#include "engine/services/vr_device.h"
#include "engine/video/stream_resolver.h"

namespace engine {
namespace {

// Each type T gets its own function-local static, empty until something fills it. The caller
// receives a reference to the owning pointer itself, so the accessors can fill it, the setters can
// replace it and Poll can test it without creating anything.
template <class T>
std::unique_ptr<T>& Slot() {
    static std::unique_ptr<T> slot;
    return slot;
}

}  // namespace

// The returned reference lasts only until the next SetDialog, which destroys the service it refers
// to, so fetch it again rather than keep it. The other slot accessors follow the same rule.
DialogService& Services::Dialog() {
    auto& slot = Slot<DialogService>();
    if (!slot)
        slot = std::make_unique<HeadlessDialogService>();
    return *slot;
}

void Services::SetDialog(std::unique_ptr<DialogService> service) {
    // The assignment destroys the previous service at once, along with the dialogs it held. A null
    // pointer just empties the slot; the replacement is made by the next Dialog() call.
    Slot<DialogService>() = std::move(service);
}

AnalyticsSink& Services::Analytics() {
    auto& slot = Slot<AnalyticsSink>();
    if (!slot)
        slot = std::make_unique<RecordingAnalyticsSink>();
    return *slot;
}

void Services::SetAnalytics(std::unique_ptr<AnalyticsSink> sink) {
    Slot<AnalyticsSink>() = std::move(sink);
}

UrlOpener& Services::Opener() {
    // The opener has no slot here: UrlOpener holds the current one, and both opener functions only
    // forward to it.
    return UrlOpener::Current();
}

void Services::SetOpener(std::unique_ptr<UrlOpener> opener) {
    UrlOpener::SetCurrent(std::move(opener));
}

SystemSettings& Services::Settings() {
    auto& slot = Slot<SystemSettings>();
    if (!slot)
        slot = std::make_unique<HeadlessSystemSettings>();
    return *slot;
}

void Services::SetSettings(std::unique_ptr<SystemSettings> settings) {
    Slot<SystemSettings>() = std::move(settings);
}

BluetoothAdapter& Services::Bluetooth() {
    auto& slot = Slot<BluetoothAdapter>();
    if (!slot)
        slot = std::make_unique<HeadlessBluetoothAdapter>();
    return *slot;
}

void Services::SetBluetooth(std::unique_ptr<BluetoothAdapter> adapter) {
    Slot<BluetoothAdapter>() = std::move(adapter);
}

GoogleSignIn& Services::SignIn() {
    auto& slot = Slot<GoogleSignIn>();
    if (!slot)
        slot = std::make_unique<LoopbackGoogleSignIn>(nullptr);
    return *slot;
}

void Services::SetSignIn(std::unique_ptr<GoogleSignIn> service) {
    Slot<GoogleSignIn>() = std::move(service);
}

AuthenticationService& Services::Authentication() {
    auto& slot = Slot<AuthenticationService>();
    if (!slot)
        slot = std::make_unique<RestAuthenticationService>(nullptr);
    return *slot;
}

void Services::SetAuthentication(std::unique_ptr<AuthenticationService> service) {
    Slot<AuthenticationService>() = std::move(service);
}

PushMessaging& Services::Push() {
    auto& slot = Slot<PushMessaging>();
    if (!slot)
        slot = std::make_unique<PushMessaging>();
    return *slot;
}

void Services::SetPush(std::unique_ptr<PushMessaging> service) {
    Slot<PushMessaging>() = std::move(service);
}

VideoStreamResolver& Services::StreamResolver() {
    auto& slot = Slot<VideoStreamResolver>();
    if (!slot)
        slot = std::make_unique<CommandStreamResolver>();
    return *slot;
}

void Services::SetStreamResolver(std::unique_ptr<VideoStreamResolver> resolver) {
    Slot<VideoStreamResolver>() = std::move(resolver);
}

void Services::Poll(double now) {
    VrDevice::Advance();
    // Tests the slot instead of calling SignIn(), which would create the default service merely to
    // poll it.
    if (auto& sign_in = Slot<GoogleSignIn>())
        sign_in->Poll(now);
    if (auto& auth = Slot<AuthenticationService>())
        auth->Poll(now);
    if (auto& push = Slot<PushMessaging>())
        push->Poll(now);
    if (auto& resolver = Slot<VideoStreamResolver>())
        resolver->Poll(now);
}

void Services::PollNetwork(double max_wait_seconds, double now) {
    const auto& push = Slot<PushMessaging>();
    // The push channel's held request must not count, or every frame would wait for it. With one
    // active request that push holds, 1 - 1 = 0 and there is no wait; with a second request, 2 - 1
    // = 1 and the full wait is allowed.
    const int waiting = Http::ActiveCount() - (push && push->HoldsRequest() ? 1 : 0);
    // A zero wait still polls, so the held push request is serviced too.
    Http::Poll(waiting > 0 ? max_wait_seconds : 0.0);
    // Runs after the HTTP poll, so the services are advanced once this frame's network work is
    // done.
    Poll(now);
}

}  // namespace engine
