// The driver's view of the quiz: every step of the flow, each answer stored and the score shown
// as `quiz` events, and the statistics post as `stats-posted`; and a student's actions on the
// shown question (choose choices, Next, Prev, finish) through the popup's own controls.
#pragma once

#include <string>
#include <vector>

#include "app/event_stream.h"
#include "engine/core/event.h"
#include "engine/core/world.h"

namespace orvana::app {

class QuizDriver {
public:
    QuizDriver(engine::World& world, EventStream& events);
    ~QuizDriver();
    QuizDriver(const QuizDriver&) = delete;
    QuizDriver& operator=(const QuizDriver&) = delete;

    // `action` is "answer" (with `choices`, 0-based numbers separated by spaces), "next", "prev"
    // or "finish": the controls of the shown question to press, in order, into `controls`.
    // Returns an empty text on success, else why there are none.
    std::string Controls(const std::string& action, const std::string& choices,
                         std::vector<engine::GameObject*>& controls);

private:
    engine::World& world_;
    EventStream& events_;
    engine::ListenerId step_ = 0;
    engine::ListenerId answer_ = 0;
    engine::ListenerId score_ = 0;
    engine::ListenerId failed_ = 0;
    engine::ListenerId posted_ = 0;
};

}  // namespace orvana::app
