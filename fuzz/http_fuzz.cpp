// Fuzz target: the back end reading one request off a connection, with the server's own limits.
// The first byte sets the size of the pieces the rest arrives in, as a socket gives them; the
// outcome (ready with its method and target, refused, or still waiting) must not depend on how
// the bytes were cut.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "backend/bounded_http_server.h"
#include "backend/connection_stream.h"

namespace {

using orvana::backend::ConnectionLimits;
using orvana::backend::ConnectionStream;
using orvana::backend::RequestProgress;

void Require(bool condition) {
    if (!condition)
        std::abort();
}

struct Outcome {
    RequestProgress progress = RequestProgress::Waiting;
    std::string method, target;
};

// Sends `bytes` in `piece`-sized writes, reading after each one as the event loop would.
Outcome Read(std::string_view bytes, std::size_t piece) {
    int ends[2];
    Require(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends) == 0);
    std::atomic<std::size_t> open{1};
    sockaddr_storage peer{};
    peer.ss_family = AF_UNIX;
    Outcome outcome;
    {
        // The stream keeps a reference to its limits, as to the server's.
        static const ConnectionLimits limits;
        ConnectionStream stream(ends[0], peer, limits, &open);
        std::size_t sent = 0;
        while (outcome.progress == RequestProgress::Waiting) {
            if (sent < bytes.size()) {
                const std::size_t size = std::min(piece, bytes.size() - sent);
                const ssize_t wrote = ::send(ends[1], bytes.data() + sent, size, MSG_NOSIGNAL);
                Require(wrote > 0 || errno == EAGAIN);
                if (wrote > 0)
                    sent += static_cast<std::size_t>(wrote);
            }
            stream.MayRead();
            outcome.progress = stream.ReadRequest();
            if (sent == bytes.size() && outcome.progress == RequestProgress::Waiting)
                break;
        }
        if (outcome.progress == RequestProgress::Ready) {
            outcome.method = std::string(stream.Method());
            outcome.target = std::string(stream.Target());
        }
    }
    ::close(ends[1]);
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t piece = 1 + data[0] % 64;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const Outcome whole = Read(bytes, bytes.size() + 1);
    const Outcome cut = Read(bytes, piece);
    Require(whole.progress == cut.progress);
    Require(whole.method == cut.method && whole.target == cut.target);
    return 0;
}
