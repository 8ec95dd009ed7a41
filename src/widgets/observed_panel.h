// Marks a panel (a notice, a question, a popup) whose showing and hiding is reported outside the
// viewer, by the headless driver's panel events; the name is the one reported.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace orvana {

class ObservedPanel : public engine::Component {
public:
    std::string panelName;
};

}  // namespace orvana
