// The document's address, under the main directory of the configured storage.
#include "src/account/server_status.h"

#include "src/configuration/constant_strings.h"

namespace orvana {

std::string ServerStatus::Address() {
    return ConstantStrings::Current().MainDirectoryURL + "ServerStatus.json";
}

}  // namespace orvana
