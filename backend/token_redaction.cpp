// One pass from left to right that looks for a token only where a word begins, so the cost is
// linear in the text whatever it holds.
#include "backend/token_redaction.h"

#include <algorithm>
#include <optional>

#include "engine/codec/percent_encoding.h"

namespace orvana::backend {
namespace {

constexpr std::string_view kRedacted = "<redacted>";
constexpr std::string_view kFormRedacted = "%3Credacted%3E";
constexpr std::string_view kTokenFields[] = {"refresh_token", "refreshToken", "access_token",
                                             "accessToken",   "id_token",     "idToken"};
constexpr std::size_t kMinJwtPart = 8;  // the shortest encoded JSON object worth the name
constexpr std::size_t kMintedTokenDigits = 64;

// Letters, digits, '-' and '_': the alphabet of base64url and of field names.
bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Where a form value ends: at the next field, quote, escape, blank or closing bracket.
bool EndsFormValue(char c) {
    return std::string_view("&;,\"'\\<>)]} \t\r\n").find(c) != std::string_view::npos;
}

std::size_t WordEnd(std::string_view text, std::size_t at) {
    while (at < text.size() && IsWordChar(text[at]))
        ++at;
    return at;
}

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    return at;
}

// The end of a JSON Web Token that starts at `at`, or none.
std::optional<std::size_t> JwtEnd(std::string_view text, std::size_t at) {
    if (text.substr(at, 2) != "ey")
        return std::nullopt;
    std::size_t header_end = WordEnd(text, at);
    if (header_end - at < kMinJwtPart || header_end >= text.size() || text[header_end] != '.')
        return std::nullopt;
    std::size_t payload_end = WordEnd(text, header_end + 1);
    if (payload_end - header_end - 1 < kMinJwtPart || payload_end >= text.size() ||
        text[payload_end] != '.')
        return std::nullopt;
    return WordEnd(text, payload_end + 1);  // the signature may be empty
}

class Redactor {
public:
    Redactor(std::string_view text, const IdTokenSubject& subject_of)
        : text_(text), subject_of_(subject_of) {
        out_.reserve(text.size());
    }

    std::string Run() {
        std::size_t at = 0;
        while (at < text_.size()) {
            bool word_start = IsWordChar(text_[at]) && (at == 0 || !IsWordChar(text_[at - 1]));
            if (!word_start) {
                out_ += text_[at++];
                continue;
            }
            std::size_t word_end = WordEnd(text_, at);
            std::string_view word = text_.substr(at, word_end - at);
            if (auto next = Field(at, word)) {
                at = *next;
            } else if (auto end = JwtEnd(text_, at)) {
                out_ += kRedacted;
                at = *end;
            } else if (word.size() == kMintedTokenDigits &&
                       std::all_of(word.begin(), word.end(), IsHexDigit)) {
                out_ += kRedacted;
                at = word_end;
            } else {
                out_.append(word);
                at = word_end;
            }
        }
        return std::move(out_);
    }

private:
    // A token field whose name starts at `at`: writes it redacted and returns where its value
    // ends; none when the word is no such field.
    std::optional<std::size_t> Field(std::size_t at, std::string_view name) {
        if (std::find(std::begin(kTokenFields), std::end(kTokenFields), name) ==
            std::end(kTokenFields))
            return std::nullopt;
        std::size_t after = at + name.size();
        if (after < text_.size() && text_[after] == '=')
            return FormField(at, name, after + 1);
        if (at > 0 && text_[at - 1] == '"')
            return JsonMember(at, after);
        return std::nullopt;
    }

    std::optional<std::size_t> FormField(std::size_t at, std::string_view name,
                                         std::size_t value_start) {
        std::size_t value_end = value_start;
        while (value_end < text_.size() && !EndsFormValue(text_[value_end]))
            ++value_end;
        if (value_end == value_start)
            return std::nullopt;
        out_.append(text_.substr(at, value_start - at));
        if (name == "id_token") {
            std::string_view value = text_.substr(value_start, value_end - value_start);
            out_ += engine::PercentEncodeQueryValue(
                subject_of_(engine::PercentDecodeQueryValue(value).value_or(std::string(value))));
        } else {
            out_ += kFormRedacted;
        }
        return value_end;
    }

    // "name": "value", or \"name\": \"value\" inside a JSON string.
    std::optional<std::size_t> JsonMember(std::size_t at, std::size_t after) {
        bool escaped = at >= 2 && text_[at - 2] == '\\';
        std::string_view quote = escaped ? "\\\"" : "\"";
        if (text_.substr(after, quote.size()) != quote)
            return std::nullopt;
        std::size_t colon = SkipBlanks(text_, after + quote.size());
        if (colon >= text_.size() || text_[colon] != ':')
            return std::nullopt;
        std::size_t open = SkipBlanks(text_, colon + 1);
        if (text_.substr(open, quote.size()) != quote)
            return std::nullopt;
        std::size_t value_start = open + quote.size();
        std::size_t close = escaped ? text_.find(quote, value_start) : ClosingQuote(value_start);
        out_.append(text_.substr(at, value_start - at));
        out_ += kRedacted;
        if (close == std::string_view::npos)
            return text_.size();  // a value cut off: redacted to the end
        out_.append(quote);
        return close + quote.size();
    }

    std::size_t ClosingQuote(std::size_t from) const {
        for (std::size_t i = from; i < text_.size(); ++i) {
            if (text_[i] == '\\')
                ++i;
            else if (text_[i] == '"')
                return i;
        }
        return std::string_view::npos;
    }

    std::string_view text_;
    const IdTokenSubject& subject_of_;
    std::string out_;
};

}  // namespace

std::string RedactTokens(std::string_view text, const IdTokenSubject& subject_of) {
    return Redactor(text, subject_of).Run();
}

}  // namespace orvana::backend
