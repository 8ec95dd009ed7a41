// The checksum that the media cache check compares with the server's copy: the MD5 digest of a
// file's bytes as standard Base64 (with padding, 24 characters), read in chunks so that a file
// of any size is hashed in constant memory.
#pragma once

#include <string>

namespace orvana {

class ChecksumGenerator {
public:
    // Empty when the file cannot be opened or read, or is not a regular file.
    static std::string GenerateBase64FromMD5(const std::string& path);
};

}  // namespace orvana
