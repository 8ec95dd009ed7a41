// The framing of a request as the connection layer reads it before the HTTP library does: the
// checks of a request head (RFC 9112: line ends, field syntax, one way to find the body's end)
// and the end of a chunked body, so that a request is buffered whole before it is answered and
// a malformed one is refused at once instead of being read wrongly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvana::backend {

// Where the head that starts a text ends.
struct HeadEnd {
    enum class Kind { NotYet, Found, BareLineFeed };
    Kind kind = Kind::NotYet;
    std::size_t end = 0;  // Found: just past the blank line that ends the head
};

// Looks for the end of the head at the start of text, going on from `from` (where the previous
// call stopped; 0 at first). A line feed without a carriage return before it ends the search.
HeadEnd FindHeadEnd(std::string_view text, std::size_t from);

struct HeadFraming {
    enum class Body { None, Length, Chunked };
    int refusal = 0;  // the status that refuses the head (400, 413); 0: accepted
    Body body = Body::None;
    std::uint64_t length = 0;  // Body::Length
    bool expects_continue = false;
    // Headers the library never sees, lower-case names in the order sent: the library would
    // refuse a malformed Range header that HTTP says to ignore, and would answer an Expect.
    std::vector<std::pair<std::string, std::string>> held;
    std::string head;  // the head as the library reads it, without the held headers
};

// Checks a whole head (request line, fields, blank line; CRLF line ends) and reads how its body
// is framed. Refused with 400: a field line that is folded, has no colon, a name that is not a
// token or a value with control characters; a Transfer-Encoding beside a Content-Length, or any
// transfer coding but a lone "chunked"; a Content-Length that is not digits, or repeated with
// another value. A Content-Length above max_body is refused with 413.
HeadFraming CheckHead(std::string_view head, std::uint64_t max_body);

// Finds the end of a chunked body as its bytes arrive; the HTTP library decodes it afterwards.
class ChunkedBodyEnd {
public:
    enum class State { More, Done, Malformed, TooLarge };

    // The payload may hold max_payload bytes; the framing around it a little more.
    explicit ChunkedBodyEnd(std::uint64_t max_payload) : max_payload_(max_payload) {}

    // body: every byte received since the body began, longer than at the previous call.
    State Scan(std::string_view body);
    // The length of the whole chunked body, once Done.
    std::size_t End() const { return at_; }

private:
    enum class Step { Size, Extension, SizeEnd, Data, DataEnd, DataLineFeed, Trailer, TrailerEnd };

    std::uint64_t max_payload_;
    Step step_ = Step::Size;
    std::size_t at_ = 0;  // bytes scanned
    std::uint64_t size_ = 0;
    std::size_t size_digits_ = 0;
    std::size_t line_bytes_ = 0;
    std::uint64_t data_left_ = 0;
    std::uint64_t payload_ = 0;
};

}  // namespace orvana::backend
