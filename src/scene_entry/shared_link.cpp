// Reading and checking shared links.
#include "src/scene_entry/shared_link.h"

#include "engine/codec/percent_encoding.h"

#include <map>
#include <utility>

#include "engine/codec/safe_path.h"
#include "engine/core/world.h"

namespace orvana {
namespace {

// Turns link text into three checked values and back, and keeps one accepted link until it is
// taken. Parsing cuts the query into pairs, decodes them, and only then checks the wanted values,
// so the limits apply to the decoded text. The waiting link lives in the world's run state, where
// setting, testing and taking all reach the same slot.
constexpr std::string_view kScheme = "orvana-lab://scene?";
// Counted in decoded bytes, not characters: 100 two-byte UTF-8 letters fill it.
constexpr std::size_t kMaxValueBytes = 200;

bool HasControlCharacter(std::string_view text) {
    // Unsigned, because a signed char would make UTF-8 bytes from 0x80 up negative and so count
    // them as below 0x20.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f)
            return true;
    }
    return false;
}

}  // namespace

std::optional<SharedLink> ParseSharedLink(std::string_view link, std::string* why) {
    auto refuse = [&](std::string reason) -> std::optional<SharedLink> {
        if (why)
            *why = std::move(reason);
        return std::nullopt;
    };
    // On a shorter link substr gives what there is, so the comparison fails without reading past
    // the end.
    if (link.substr(0, kScheme.size()) != kScheme)
        return refuse("not an orvana-lab://scene link");
    std::map<std::string, std::string, std::less<>> values;
    std::string_view query = link.substr(kScheme.size());
    if (const std::size_t hash = query.find('#'); hash != std::string_view::npos)
        query = query.substr(0, hash);
    // Pairs are split before decoding, so an escaped separator stays in its value: "name=A%26B"
    // gives "A&B".
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        // The first '=' divides the pair, so "name=a=b" gives "a=b"; a pair without one is
        // skipped.
        const std::size_t eq = pair.find('=');
        if (eq == std::string_view::npos)
            continue;
        auto key = engine::PercentDecodeQueryValue(pair.substr(0, eq));
        auto value = engine::PercentDecodeQueryValue(pair.substr(eq + 1));
        if (!key || !value)
            return refuse("a malformed escape");
        // A repeated key keeps its last value. Unknown keys are stored too but not looked up,
        // though a bad escape in one still refuses the link.
        values[*key] = *value;
    }
    SharedLink shared;
    const std::pair<const char*, std::string*> wanted[] = {
        {"uid", &shared.uid}, {"name", &shared.sceneName}, {"author", &shared.authorName}};
    for (const auto& [key, target] : wanted) {
        auto it = values.find(key);
        if (it == values.end() || it->second.empty())
            return refuse(std::string("the value '") + key + "' is missing");
        if (it->second.size() > kMaxValueBytes || HasControlCharacter(it->second))
            return refuse(std::string("the value '") + key + "' is not acceptable");
        *target = it->second;
    }
    // A name that would have to be altered is refused, not replaced, since the altered one would
    // name a different folder. The author's name is only text and is not tested here.
    for (const std::string* folder : {&shared.uid, &shared.sceneName}) {
        if (engine::SafePathComponent(*folder) != *folder)
            return refuse("the value '" + *folder + "' is not a safe folder name");
    }
    return shared;
}

// Nothing is checked here: a link built with an empty value is refused when parsed.
std::string FormatSharedLink(const SharedLink& link) {
    return std::string(kScheme) + "uid=" + engine::PercentEncodeQueryValue(link.uid) +
           "&name=" + engine::PercentEncodeQueryValue(link.sceneName) +
           "&author=" + engine::PercentEncodeQueryValue(link.authorName);
}

namespace {
struct PendingLinkOfRun {
    std::optional<SharedLink> link;
};

// Returns a reference, so callers change the slot itself.
std::optional<SharedLink>& Pending(engine::World& world) {
    return world.RunState<PendingLinkOfRun>().link;
}
}  // namespace

void PendingSharedLink::Set(engine::World& world, SharedLink link) {
    // A link still waiting is replaced.
    Pending(world) = std::move(link);
}

bool PendingSharedLink::Waiting(engine::World& world) {
    return Pending(world).has_value();
}

std::optional<SharedLink> PendingSharedLink::Take(engine::World& world) {
    // The exchange empties the slot, so a link is handed out once; a plain move would leave the
    // optional still holding a value.
    return std::exchange(Pending(world), std::nullopt);
}

}  // namespace orvana
