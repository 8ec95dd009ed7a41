// Filling a translated template: its "[name]"-style placeholders are replaced after the lookup,
// so that a translation may move them.
#pragma once

#include <string>
#include <string_view>

namespace orvana {

// "[name]"-style placeholders replaced everywhere in a template.
std::string ReplaceAll(std::string text, std::string_view what, std::string_view with);

}  // namespace orvana
