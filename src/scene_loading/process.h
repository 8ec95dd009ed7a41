// One step of a load chain: a resumable task with an optional follow-up step.
#pragma once

#include <memory>

#include "engine/core/task.h"

namespace orvana {

class IProcess {
public:
    virtual ~IProcess() = default;

    // Starts the step; the task ends when the step is done (and its Next, if any, has run).
    virtual engine::Task Execute() = 0;

    std::shared_ptr<IProcess> Next;

protected:
    // A step ends with `co_await RunNext();` so a chained Next runs as its last action.
    engine::Task RunNext() {
        if (Next)
            return Next->Execute();
        return {};
    }
};

}  // namespace orvana
