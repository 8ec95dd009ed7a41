// The process-wide device services: one instance of each, replaceable by the front end or a
// test. Until replaced, the headless implementations serve.
#pragma once

#include <memory>

#include "engine/services/analytics_sink.h"
#include "engine/services/dialog_service.h"

namespace engine {

class AuthenticationService;
class BluetoothAdapter;
class GoogleSignIn;
class PushMessaging;
class SystemSettings;
class UrlOpener;
class VideoStreamResolver;

class Services {
public:
    static DialogService& Dialog();
    // Replaces the dialog service; an empty pointer brings back a fresh headless one.
    static void SetDialog(std::unique_ptr<DialogService> service);

    static AnalyticsSink& Analytics();
    // Replaces the analytics sink; an empty pointer brings back a fresh recording one.
    static void SetAnalytics(std::unique_ptr<AnalyticsSink> sink);

    // Opening an address; headless by default (it only records).
    static UrlOpener& Opener();
    static void SetOpener(std::unique_ptr<UrlOpener> opener);

    // Google sign-in; by default a loopback sign-in with no addresses, which always fails.
    static GoogleSignIn& SignIn();
    static void SetSignIn(std::unique_ptr<GoogleSignIn> service);

    // The authentication service; by default a REST one with no address.
    static AuthenticationService& Authentication();
    static void SetAuthentication(std::unique_ptr<AuthenticationService> service);

    // Push messaging; by default a client that never receives anything.
    static PushMessaging& Push();
    static void SetPush(std::unique_ptr<PushMessaging> service);

    // The resolver of video links into stream addresses; by default the command one
    // (yt-dlp), which fails cleanly where that program is not installed.
    static VideoStreamResolver& StreamResolver();
    static void SetStreamResolver(std::unique_ptr<VideoStreamResolver> resolver);

    // The system's settings pages; headless by default (it only counts).
    static SystemSettings& Settings();
    static void SetSettings(std::unique_ptr<SystemSettings> settings);

    // The Bluetooth adapter's state; headless by default (off until set).
    static BluetoothAdapter& Bluetooth();
    static void SetBluetooth(std::unique_ptr<BluetoothAdapter> adapter);

    // Once per frame, in the network phase: the VR device switch and every service above
    // that has work of its own. `now` is the run's unscaled clock.
    static void Poll(double now);
    // A frame's network phase: the HTTP client, waiting up to `max_wait_seconds` for a reply
    // while a request other than the push channel's long poll is in flight, then Poll(now).
    static void PollNetwork(double max_wait_seconds, double now);
};

}  // namespace engine
