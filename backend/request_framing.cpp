// Stricter than the HTTP library on purpose: whatever passes here, the library reads the same
// way, so the connection layer and the library never disagree on where a request ends.
#include "backend/request_framing.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <optional>

#include "backend/text_codec.h"

namespace orvana::backend {
namespace {

// Chunked bodies carry a little framing besides their payload (sizes, extensions, trailers).
constexpr std::uint64_t kChunkFramingBytes = 64 * 1024;
// Covers a whole size or trailer line, its extension and CRLF included.
constexpr std::size_t kMostChunkLineBytes = 4096;

// Expects a byte other than NUL, because strchr also finds the terminator; CheckHead refuses lines
// with NUL before it looks at names.
bool IsTokenCharacter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// Control characters other than the horizontal tab, and DEL.
bool IsControl(unsigned char c) {
    return (c < 0x20 && c != '\t') || c == 0x7f;
}

bool HasControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return IsControl(static_cast<unsigned char>(c)); });
}

// The sizes are compared first because std::equal reads as many characters of b as a has. Only
// ASCII letters are folded, whatever the locale.
bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

std::string LowerCaseName(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// "chunked" alone; the list may be spread over several field lines and hold empty elements.
bool IsLoneChunked(std::string_view codings) {
    // ", chunked ," counts one element and passes, while "gzip, chunked" and "chunked, chunked"
    // count two and fail.
    int count = 0;
    bool chunked = false;
    for (auto element : SplitAt(codings, ',')) {
        element = TrimBlanks(element);
        if (element.empty())
            continue;
        ++count;
        chunked = SameTextIgnoringCase(element, "chunked");
    }
    return count == 1 && chunked;
}

int HexValue(char c) {
    if (!std::isxdigit(static_cast<unsigned char>(c)))
        return -1;
    // Setting bit 0x20 turns an upper-case letter into lower case: 'B' becomes 'b', which gives 1
    // + 10 = 11.
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

}  // namespace

// Jumps from one line feed to the next and looks back up to two bytes, so text must be the whole
// buffer and not just the new bytes. In "A\r\n\r\n" the feed at 2 ends a line with text, the feed
// at 4 comes right after that line, and end is 5.
HeadEnd FindHeadEnd(std::string_view text, std::size_t from) {
    std::size_t at = from;
    while (at < text.size()) {
        const void* found = std::memchr(text.data() + at, '\n', text.size() - at);
        if (!found)
            return {};
        std::size_t feed = static_cast<const char*>(found) - text.data();
        if (feed == 0 || text[feed - 1] != '\r')
            return {HeadEnd::Kind::BareLineFeed, feed};
        // Every earlier line feed had its carriage return: an empty line is "\r\n" after "\n".
        if (feed == 1 || text[feed - 2] == '\n')
            return {HeadEnd::Kind::Found, feed + 1};
        at = feed + 1;
    }
    return {};
}

// Copies accepted lines into framing.head and gathers the two body headers on the way, but judges
// them together only after the blank line, since they may come in either order. On a refusal the
// other fields are half filled, so refusal must be read first.
HeadFraming CheckHead(std::string_view head, std::uint64_t max_body) {
    HeadFraming framing;
    auto refuse = [&](int status) {
        framing.refusal = status;
        return framing;
    };
    framing.head.reserve(head.size());
    std::string codings;
    bool has_codings = false;
    std::optional<std::uint64_t> length;
    bool bad_length = false;
    std::size_t line_start = 0;
    for (bool first = true;; first = false) {
        // A head without its closing blank line runs out of line ends here and is refused.
        std::size_t line_end = head.find("\r\n", line_start);
        if (line_end == std::string_view::npos)
            return refuse(400);
        std::string_view line = head.substr(line_start, line_end - line_start);
        line_start = line_end + 2;
        // Also catches a lone CR or LF, which the search for the pair leaves inside a line.
        if (HasControl(line))
            return refuse(400);
        if (first) {
            framing.head.append(line);
            framing.head += "\r\n";
            if (line.empty())
                break;  // no request line: the library answers 400
            continue;
        }
        if (line.empty())
            break;
        if (line.front() == ' ' || line.front() == '\t')
            return refuse(400);  // a folded field line
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0)
            return refuse(400);
        std::string_view name = line.substr(0, colon);
        // A blank before the colon, as in "Host : x", fails here. The empty name had to be refused
        // above, because all_of is true for an empty range.
        if (!std::all_of(name.begin(), name.end(),
                         [](char c) { return IsTokenCharacter(static_cast<unsigned char>(c)); }))
            return refuse(400);
        std::string_view value = TrimBlanks(line.substr(colon + 1));
        if (SameTextIgnoringCase(name, "range") || SameTextIgnoringCase(name, "expect")) {
            framing.held.emplace_back(LowerCaseName(name), std::string(value));
            if (SameTextIgnoringCase(name, "expect") && SameTextIgnoringCase(value, "100-continue"))
                framing.expects_continue = true;
            // Skips the append below, which keeps the field out of framing.head.
            continue;
        }
        if (SameTextIgnoringCase(name, "transfer-encoding")) {
            // Kept apart from the text, because a field with an empty value must still count and
            // be refused.
            has_codings = true;
            codings += codings.empty() ? "" : ",";
            codings.append(value);
        } else if (SameTextIgnoringCase(name, "content-length")) {
            std::uint64_t number = 0;
            auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
            bool digits = !value.empty() && end == value.data() + value.size() &&
                          std::all_of(value.begin(), value.end(),
                                      [](char c) { return c >= '0' && c <= '9'; });
            if (!digits) {
                bad_length = true;
            } else if (error == std::errc::result_out_of_range) {
                // On overflow from_chars moves end past the digits but leaves number at 0. The
                // largest value takes its place, so the head is refused with 413 by any smaller
                // max_body instead of passing as one without a body.
                number = UINT64_MAX;
            }
            // Repeats are compared as numbers, so "5" and "05" agree.
            if (length && *length != number)
                bad_length = true;
            // Set even when the digits were bad, so that the 400 below is reached.
            length = number;
        }
        framing.head.append(line);
        framing.head += "\r\n";
    }
    framing.head += "\r\n";
    // Two ways to find the body's end are one too many: a request smuggled behind the body
    // would be read by whoever trusts the other one.
    if (has_codings && length)
        return refuse(400);
    if (has_codings) {
        if (!IsLoneChunked(codings))
            return refuse(400);
        framing.body = HeadFraming::Body::Chunked;
    } else if (length) {
        if (bad_length)
            return refuse(400);
        if (*length > max_body)
            return refuse(413);
        framing.body = *length > 0 ? HeadFraming::Body::Length : HeadFraming::Body::None;
        framing.length = *length;
    }
    return framing;
}

// Resumes where the last call stopped: at_, step_ and the counters survive between calls, so body
// must start with the same bytes each time. step_ is not moved on at the end, so calls must stop
// once the state is no longer More.
ChunkedBodyEnd::State ChunkedBodyEnd::Scan(std::string_view body) {
    while (at_ < body.size()) {
        // Bounds payload and framing together, so many tiny chunks cannot go on without end:
        // "1\r\nx\r\n" spends five framing bytes on one of payload.
        if (at_ > max_payload_ + kChunkFramingBytes)
            return State::TooLarge;
        if (step_ == Step::Data) {
            // Skips the data in one stride instead of byte by byte. With 10 bytes left and 4
            // received, run is 4 and the other 6 wait for the next call. data_left_ is never 0 on
            // entry, since a size of 0 goes to Trailer.
            auto run =
                static_cast<std::size_t>(std::min<std::uint64_t>(data_left_, body.size() - at_));
            at_ += run;
            data_left_ -= run;
            if (data_left_ == 0)
                step_ = Step::DataEnd;
            continue;
        }
        const char c = body[at_++];
        if (++line_bytes_ > kMostChunkLineBytes)
            return State::Malformed;
        switch (step_) {
            case Step::Size:
                if (int digit = HexValue(c); digit >= 0) {
                    // Sixteen hex digits fill 64 bits, and a 17th would push the top one out.
                    // Leading zeros count as digits too.
                    if (++size_digits_ > 16)
                        return State::TooLarge;
                    // "1A" gives 1, then 1 * 16 + 10 = 26.
                    size_ = size_ * 16 + static_cast<std::uint64_t>(digit);
                } else if (size_digits_ > 0 && (c == ';' || c == ' ' || c == '\t')) {
                    step_ = Step::Extension;
                } else if (size_digits_ > 0 && c == '\r') {
                    step_ = Step::SizeEnd;
                } else {
                    return State::Malformed;
                }
                break;
            case Step::Extension:
                if (c == '\r')
                    step_ = Step::SizeEnd;
                else if (IsControl(static_cast<unsigned char>(c)))
                    return State::Malformed;
                break;
            case Step::SizeEnd:
                if (c != '\n')
                    return State::Malformed;
                line_bytes_ = 0;
                if (size_ == 0) {
                    step_ = Step::Trailer;
                    break;
                }
                payload_ += size_;
                if (payload_ > max_payload_)
                    return State::TooLarge;
                data_left_ = size_;
                step_ = Step::Data;
                break;
            case Step::DataEnd:
                if (c != '\r')
                    return State::Malformed;
                step_ = Step::DataLineFeed;
                break;
            case Step::DataLineFeed:
                if (c != '\n')
                    return State::Malformed;
                step_ = Step::Size;
                // Without the reset, a size of 5 after one of 3 would be read as 3 * 16 + 5 = 53.
                size_ = 0;
                size_digits_ = 0;
                line_bytes_ = 0;
                break;
            case Step::Trailer:
                if (c == '\r') {
                    step_ = Step::TrailerEnd;
                } else if (IsControl(static_cast<unsigned char>(c))) {
                    return State::Malformed;
                }
                break;
            case Step::TrailerEnd:
                if (c != '\n')
                    return State::Malformed;
                // The empty line after the last chunk (and its trailer fields) ends the body.
                if (line_bytes_ == 2)
                    return State::Done;
                // A trailer field has ended, such as "X: 1" with 6 bytes; the count restarts so
                // that an empty line shows up as 2.
                line_bytes_ = 0;
                step_ = Step::Trailer;
                break;
            // Not reached, as data bytes are consumed before the switch; it completes the list of
            // steps.
            case Step::Data:
                break;
        }
    }
    return State::More;
}

}  // namespace orvana::backend
