// Marks a panel (a notice, a question, a popup) whose showing and hiding is reported outside the
// viewer, by the headless driver's panel events; the name is the one reported.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/ui.h"

namespace orvana {

class ObservedPanel : public engine::Component {
public:
    std::string panelName;
    // The panel's message, reported with it when set.
    engine::Handle<engine::Text> message;
};

}  // namespace orvana
