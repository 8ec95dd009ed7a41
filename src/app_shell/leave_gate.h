// What a control that leaves the viewer screen waits for: a screen whose visit must be posted
// first sets the gate, which runs the leave once that is done; without a gate the control leaves
// at once.
#pragma once

#include <functional>
#include <utility>

namespace orvana {

using LeaveGate = std::function<void(std::function<void()> leave)>;

// Runs `leave` through `gate`, or at once when there is none.
inline void LeaveThrough(const LeaveGate& gate, std::function<void()> leave) {
    if (gate)
        gate(std::move(leave));
    else
        leave();
}

}  // namespace orvana
