// What a quiz popup asks of the quiz, which sits above this layer: the two answer views it
// shows a question on, and the scene's quiz its buttons step through. The popup finds them
// among the components of its objects and of its screen, by interface.
#pragma once

namespace orvana {

struct QuestionModel;

// A quiz view ("Quiz UI - Multiple Choice" or "Quiz UI - Multiple Answer").
class IQuizView {
public:
    virtual ~IQuizView() = default;
    virtual void display(const QuestionModel& question) = 0;
    virtual void hide() = 0;
};

// The scene's quiz, as the popup's "Next", "Prev" and "Finish Quiz Button" reach it.
class IQuizNavigation {
public:
    virtual ~IQuizNavigation() = default;
    virtual void GoToNextQuestion() = 0;
    virtual void GoToPrevQuestion() = 0;
    // Raises the quiz's abandon event (onStartAbandon).
    virtual void StartAbandon() = 0;
};

}  // namespace orvana
