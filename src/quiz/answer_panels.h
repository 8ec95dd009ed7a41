// The two answer panels under every quiz popup: single selection (`MultipleChoiceQuiz`, a row of
// choice buttons kept by `QuizChoiceRadio`) and multiple selection (`MultipleAnswerQuiz`, up to
// five `ToggleAnswer`s). Every answer given goes to the answer store at once, and showing a
// question again shows what the store holds for its slot.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/ui.h"
#include "src/scene_loading/question_model.h"
#include "src/scene_runtime/quiz_collaborators.h"

namespace orvana {

class BaseQuiz : public engine::Component, public IQuizView {
public:
    std::string text;
    std::string type;
    QuestionModel model;
    // The text under the panel's child "Question Panel", found on first display when not set.
    engine::Handle<engine::Text> questionText;

    void mainSetup(std::string questionText, std::string questionType);
    // Shows the panel with the question (the quiz popup calls it) and hides it.
    void display(const QuestionModel& question) override;
    void hide() override;

    virtual int CheckAnswer() = 0;
    virtual void configuration(const QuestionModel& question) = 0;
};

// One choice's look: selected or deselected sprite and text colour.
class ChoiceButtonUI : public engine::Component {
public:
    engine::Handle<engine::Image> image;  // found on the same object on first use
    engine::Handle<engine::Text> text;    // found on the same object or below on first use
    std::shared_ptr<const engine::Texture> selectedSprite;
    std::shared_ptr<const engine::Texture> deselectedSprite;
    engine::Color selectedTextColor{1, 1, 1, 1};
    engine::Color deselectedTextColor{0, 0, 0, 1};

    void OnSelected();
    void OnDeselected();
    bool IsSelected() const { return selected_; }

private:
    void FindParts();
    bool selected_ = false;
};

// Keeps a choice text as set: written into its text once per frame once set.
class ChoiceText : public engine::Component {
public:
    engine::Handle<engine::Text> text;
    std::string displayData;
    bool isSet = false;

    void SetDisplay(std::string data);
    void Update() override;
};

// Selects one choice button at a time.
class QuizChoiceRadio : public engine::Component {
public:
    std::vector<engine::Handle<ChoiceButtonUI>> buttonsUI;
    int prevIndex = -1;
    int currIndex = -1;

    void Select(int index);
    void ResetRadio();
};

class MultipleChoiceQuiz : public BaseQuiz {
public:
    static constexpr float kMinimumChoiceWidth = 200;

    int currentAnswer = -1;
    int actualAnswer = -1;
    // One per possible choice, set in the popup's template; each carries a ChoiceButtonUI.
    std::vector<engine::Handle<engine::Button>> choiceButtons;
    engine::Handle<QuizChoiceRadio> radio;  // found among the panel's children on first use

    void configuration(const QuestionModel& question) override;
    // The choice button `index` was pressed: the store receives [index] for the question's slot.
    void setAnswer(int index);
    int getAnswer() const { return currentAnswer; }
    int CheckAnswer() override { return 0; }

private:
    QuizChoiceRadio* Radio();
};

class MultipleAnswerQuiz;

class ToggleAnswer : public engine::Component {
public:
    engine::Handle<MultipleAnswerQuiz> quiz;
    engine::Handle<engine::Toggle> toggle;
    engine::Handle<ChoiceButtonUI> choiceButton;
    engine::Handle<engine::Text> text;  // found among its children when it starts, if not set
    bool on = false;
    int counter = 0;

    void Start() override;
    // The user operated the toggle.
    void OnBooleanChanged();
    void setChoiceText(const std::string& quote);
    // Switches the toggle without raising its change.
    void SetOn(bool value);
    // The choice number in the object's name ("0" for the first); 0 when it is not a number.
    int ChoiceIndex() const;
    void RefreshReference(MultipleAnswerQuiz* panel) { quiz = panel; }
};

class MultipleAnswerQuiz : public BaseQuiz {
public:
    static constexpr float kMinimumChoiceWidth = 250;
    static constexpr int kToggleCount = 5;

    std::vector<int> actualAnswers;
    std::vector<int> currentAnswers;
    std::vector<engine::Handle<ToggleAnswer>> toggleAnswers;  // collected when the panel starts

    void Start() override;
    void configuration(const QuestionModel& question) override;
    void AddAnswer(int answer);
    void RemoveAnswer(int answer);
    int getCurrentAnswerCount() const { return static_cast<int>(currentAnswers.size()); }
    void ResetAnswers() { actualAnswers.clear(); }
    void AddActualAnswer(int answer) { actualAnswers.push_back(answer); }
    int CheckAnswer() override;

private:
    void CollectToggles();
    void StoreAnswers();
};

}  // namespace orvana
