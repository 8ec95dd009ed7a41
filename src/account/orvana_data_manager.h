// The two session values kept in memory across screens for the viewing statistics: the
// signed-in e-mail address and the login time. Never persisted.
#pragma once

#include <string>

namespace orvana {

struct OrvanaDataManager {
    static inline std::string Email;
    static inline std::string LoginTime;
};

}  // namespace orvana
