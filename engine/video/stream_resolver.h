// Turns a video link (a page address such as a YouTube link) into a direct stream address the
// video player can open. The application picks the implementation; the command one here runs a
// configured program, the back end one lives with the video subsystem.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct StreamResolution {
    bool ok = false;
    std::string address;  // an http(s) address when ok
    std::string error;    // why not, otherwise
};

class VideoStreamResolver {
public:
    using Callback = std::function<void(const StreamResolution&)>;
    virtual ~VideoStreamResolver() = default;
    // Starts resolving `link`; `done` runs exactly once, on the main thread, from Poll (or at
    // once when the link is refused), unless Cancel is called first.
    virtual void Resolve(const std::string& link, Callback done) = 0;
    // Forgets every pending resolution without calling it back.
    virtual void Cancel() = 0;
    // Once per frame, in the network phase.
    virtual void Poll(double now) { (void)now; }
};

// Runs a program (no shell) with the link as one argument after "--" and takes the first
// http(s) line it prints. A program that does not answer within its time limit is killed.
class CommandStreamResolver : public VideoStreamResolver {
public:
    static constexpr double kTimeLimitSeconds = 30;
    static constexpr std::size_t kMaxOutputBytes = 64 * 1024;
    static std::vector<std::string> DefaultCommand() {
        return {"yt-dlp", "-g", "-f", "best[ext=mp4]/mp4"};
    }
    // Splits a command line on blanks (no quoting; the program name first).
    static std::vector<std::string> SplitCommand(const std::string& line);

    explicit CommandStreamResolver(std::vector<std::string> command = DefaultCommand())
        : command_(std::move(command)) {}
    ~CommandStreamResolver() override;

    void Resolve(const std::string& link, Callback done) override;
    void Cancel() override;
    void Poll(double now) override;

private:
    struct Job {
        int pid = -1;
        int output = -1;
        std::string text;
        double started = -1;
        Callback done;
    };
    void Finish(Job& job, StreamResolution result);

    std::vector<std::string> command_;
    std::vector<std::unique_ptr<Job>> jobs_;
};

}  // namespace engine
