// Random numbers for the cache-busting query, from one generator per thread seeded once.
#include "src/server_calls/web_request_helper.h"

#include <random>

namespace orvana {

std::string WebRequestHelper::RandomizeUrl(std::string_view url) {
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> digits(1000000, 7999999);
    const int first = digits(generator);
    const int second = digits(generator);
    std::string result(url);
    result.append("?p=").append(std::to_string(first)).append(std::to_string(second));
    return result;
}

}  // namespace orvana
