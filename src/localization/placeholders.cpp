// Placeholder filling of translated templates.
#include "src/localization/placeholders.h"

namespace orvana {

// Fills a text from left to right, searching on after each inserted value, so one holding its own
// placeholder is not replaced again.
std::string ReplaceAll(std::string text, std::string_view what, std::string_view with) {
    if (what.empty())
        return text;
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

}  // namespace orvana
