// The driver's view of the quiz: every step of the flow, each answer stored and the score shown
// as `quiz` events, and the statistics post as `stats-posted`; and a student's actions on the
// shown question (choose choices, Next, Prev, finish) through the popup's own controls.
#pragma once

#include <string>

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
    // or "finish". Returns an empty text on success, else why it could not act.
    std::string Act(const std::string& action, const std::string& choices);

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
