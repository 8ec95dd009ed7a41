// A cpp-httplib server for one test: routes are added as on httplib::Server, then Start() binds
// a free port on 127.0.0.1 and serves from its own thread until the server is destroyed.
#pragma once

#include <httplib.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

namespace testsupport {

class LoopbackHttpServer : public httplib::Server {
public:
    LoopbackHttpServer() = default;
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;
    ~LoopbackHttpServer() {
        stop();
        if (thread_.joinable())
            thread_.join();
    }

    // Binds a free loopback port and serves; returns once the server accepts connections.
    void Start() {
        port_ = bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { listen_after_bind(); });
        for (int i = 0; i < 1000 && !is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    int Port() const { return port_; }
    std::string Url(std::string_view path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
    }

private:
    std::thread thread_;
    int port_ = 0;
};

}  // namespace testsupport
