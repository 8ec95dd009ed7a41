// The cache-busting rule for downloads that must never be answered from a cache.
#pragma once

#include <string>
#include <string_view>

namespace orvana {

class WebRequestHelper {
public:
    // url + "?p=" + two random 7-digit numbers (each 1000000 to 7999999), always with "?", even
    // when url already has a query.
    static std::string RandomizeUrl(std::string_view url);
};

}  // namespace orvana
