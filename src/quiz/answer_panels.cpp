// The answer panels read and write the answer store of the screen (AnswerManager) under the
// shown question's "order"; the choice widths are evened out at the end of the frame.
#include "src/quiz/answer_panels.h"

#include <algorithm>
#include <charconv>

#include "engine/core/game_object.h"
#include "src/quiz/answer_manager.h"
#include "src/widgets/text_fitter.h"

namespace orvana {
namespace {

// Fills the answer panels from a question and writes the user's choices back. BaseQuiz::display
// copies the question and calls the virtual configuration, where a panel clears its old marks,
// shows the choices and then marks what the store returns. Input arrives through setAnswer or
// ToggleAnswer::OnBooleanChanged and is saved under the order of the question last displayed.
// Without an AnswerManager instance, reads give an empty list and writes are dropped.
// ChoiceButtonUI and QuizChoiceRadio handle only the look of a choice and never reach the store.
std::vector<int> StoredAnswer(int order) {
    if (AnswerManager* store = AnswerManager::Instance())
        return store->GetAnsweredIndex(order);
    return {};
}

void StoreAnswer(int order, std::vector<int> answer) {
    if (AnswerManager* store = AnswerManager::Instance())
        store->setSavedAnswer(order, std::move(answer));
}

void SetChoiceText(engine::GameObject& choice, const std::string& quote) {
    engine::Text* label = choice.GetComponentInChildren<engine::Text>(true);
    if (!label)
        return;
    label->SetText(quote);
    // ChoiceText must get the new text as well, or its next Update would write the previous
    // question's choice back into the label.
    if (auto* keeper = label->GetGameObject().GetComponent<ChoiceText>())
        keeper->SetDisplay(quote);
}

}  // namespace

void BaseQuiz::mainSetup(std::string questionText_, std::string questionType) {
    text = std::move(questionText_);
    type = std::move(questionType);
}

void BaseQuiz::display(const QuestionModel& question) {
    GetGameObject().SetActive(true);
    // The copy comes before configuration because later answers take their slot from model.order.
    model = question;
    mainSetup(question.text, question.type);
    if (!questionText) {
        if (engine::Transform* panel = GetGameObject().GetTransform().Find("Question Panel"))
            questionText = panel->GetGameObject().GetComponentInChildren<engine::Text>(true);
    }
    if (engine::Text* shown = questionText.Get())
        shown->SetText(question.text);
    // Runs last, once the object is active and the question copied; the derived panel fills in its
    // choices here.
    configuration(question);
}

void BaseQuiz::hide() {
    GetGameObject().SetActive(false);
}

// Looks up only the parts that are still unset, so ones assigned beforehand are kept. Either may
// stay null, which is why the callers test both.
void ChoiceButtonUI::FindParts() {
    if (!image)
        image = GetGameObject().GetComponent<engine::Image>();
    if (!text)
        text = GetGameObject().GetComponentInChildren<engine::Text>(true);
}

void ChoiceButtonUI::OnSelected() {
    FindParts();
    // The flag is set even when the image or label is missing, so IsSelected does not depend on
    // them.
    selected_ = true;
    if (engine::Text* label = text.Get())
        label->color = selectedTextColor;
    if (engine::Image* look = image.Get())
        look->sprite = selectedSprite;
}

void ChoiceButtonUI::OnDeselected() {
    FindParts();
    selected_ = false;
    if (engine::Text* label = text.Get())
        label->color = deselectedTextColor;
    if (engine::Image* look = image.Get())
        look->sprite = deselectedSprite;
}

void ChoiceText::SetDisplay(std::string data) {
    displayData = std::move(data);
    isSet = true;
}

void ChoiceText::Update() {
    if (!isSet)
        return;
    if (!text)
        text = GetGameObject().GetComponent<engine::Text>();
    // The comparison avoids setting an unchanged text every frame, while a label overwritten
    // elsewhere is put back on the next Update.
    if (engine::Text* shown = text.Get(); shown && shown->GetText() != displayData)
        shown->SetText(displayData);
}

void QuizChoiceRadio::Select(int index) {
    for (const auto& button : buttonsUI) {
        if (ChoiceButtonUI* look = button.Get())
            look->OnDeselected();
    }
    const auto count = static_cast<int>(buttonsUI.size());
    // The index is range-checked because configuration sets it straight from the stored answer,
    // without comparing it with buttonsUI.
    if (prevIndex >= 0 && prevIndex < count && buttonsUI[prevIndex])
        buttonsUI[prevIndex]->OnDeselected();
    if (index >= 0 && index < count && buttonsUI[index])
        buttonsUI[index]->OnSelected();
    // An index out of range, such as -1, is recorded too; it leaves no button selected.
    prevIndex = currIndex = index;
}

// Changes only the look of the current button; prevIndex and currIndex keep their values.
void QuizChoiceRadio::ResetRadio() {
    if (currIndex >= 0 && currIndex < static_cast<int>(buttonsUI.size()) && buttonsUI[currIndex])
        buttonsUI[currIndex]->OnDeselected();
}

QuizChoiceRadio* MultipleChoiceQuiz::Radio() {
    if (!radio)
        radio = GetGameObject().GetComponentInChildren<QuizChoiceRadio>(true);
    return radio.Get();
}

void MultipleChoiceQuiz::configuration(const QuestionModel& question) {
    // The same buttons serve one question after another, so old marks are cleared before the
    // stored answer is applied.
    for (const auto& button : choiceButtons) {
        if (!button)
            continue;
        if (auto* look = button->GetGameObject().GetComponent<ChoiceButtonUI>())
            look->OnDeselected();
    }
    if (QuizChoiceRadio* choices = Radio())
        choices->ResetRadio();

    std::vector<engine::Handle<engine::GameObject>> boxes;
    for (std::size_t j = 0; j < choiceButtons.size(); ++j) {
        engine::Button* button = choiceButtons[j].Get();
        if (!button)
            continue;
        engine::GameObject& object = button->GetGameObject();
        // With five buttons and three choices, buttons 0 to 2 are shown and 3 and 4 hidden.
        // Choices beyond the last button are not displayed.
        const bool used = j < question.choices.size();
        object.SetActive(used);
        if (used) {
            SetChoiceText(object, question.choices[j]);
            boxes.emplace_back(&object);
        }
    }
    const std::vector<int> stored = StoredAnswer(question.order);
    if (!stored.empty()) {
        // This panel allows one choice, so only the first stored index counts. It is range-checked
        // before it is used to mark a button.
        const int first = stored.front();
        if (first >= 0 && first < static_cast<int>(choiceButtons.size()) && choiceButtons[first]) {
            if (auto* look = choiceButtons[first]->GetGameObject().GetComponent<ChoiceButtonUI>())
                look->OnSelected();
        }
        // Keeps the radio in step with the restored mark, so that ResetRadio clears this button
        // when the next question is shown.
        if (QuizChoiceRadio* choices = Radio())
            choices->prevIndex = choices->currIndex = first;
        currentAnswer = first;
    } else {
        // -1 means that no choice has been made, since 0 is a valid index.
        currentAnswer = -1;
    }
    StartTask(EqualizeAnswerWidthsAtEndOfFrame(std::move(boxes), kMinimumChoiceWidth));
}

// Overwrites the slot with a single index, so a new choice replaces the last one. The button looks
// are not touched here.
void MultipleChoiceQuiz::setAnswer(int index) {
    currentAnswer = index;
    StoreAnswer(model.order, {index});
}

void ToggleAnswer::Start() {
    if (!text)
        text = GetGameObject().GetComponentInChildren<engine::Text>(true);
}

int ToggleAnswer::ChoiceIndex() const {
    const std::string& name = GetGameObject().Name();
    int index = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), index);
    // The whole name must be digits: "3" gives 3, but "3a" stops early and gives 0, the same
    // result as the first choice.
    if (error != std::errc() || end != name.data() + name.size())
        return 0;
    return index;
}

void ToggleAnswer::SetOn(bool value) {
    if (engine::Toggle* control = toggle.Get())
        control->SetIsOnWithoutNotify(value);
}

void ToggleAnswer::OnBooleanChanged() {
    // The state is flipped here, not read from the toggle. Code that calls SetOn must therefore
    // set `on` to match, as configuration does, or the next click would go the wrong way.
    on = !on;
    SetOn(on);
    ++counter;
    MultipleAnswerQuiz* panel = quiz.Get();
    if (on) {
        if (ChoiceButtonUI* look = choiceButton.Get())
            look->OnSelected();
        // The number from the object's name is what gets stored, and configuration later uses it
        // as a position in toggleAnswers. The toggle named "2" must therefore be the third one
        // collected.
        if (panel)
            panel->AddAnswer(ChoiceIndex());
    } else {
        if (ChoiceButtonUI* look = choiceButton.Get())
            look->OnDeselected();
        if (panel)
            panel->RemoveAnswer(ChoiceIndex());
    }
}

void ToggleAnswer::setChoiceText(const std::string& quote) {
    // Repeats the lookup in Start so that the text can be set before Start has run.
    if (!text)
        text = GetGameObject().GetComponentInChildren<engine::Text>(true);
    if (engine::Text* label = text.Get()) {
        label->SetText(quote);
        if (auto* keeper = label->GetGameObject().GetComponent<ChoiceText>())
            keeper->SetDisplay(quote);
    }
}

void MultipleAnswerQuiz::Start() {
    CollectToggles();
}

// Called from both Start and configuration, so whichever comes first fills the list and later
// calls return at once. It also gives each toggle its link to this panel, without which clicks
// would not reach AddAnswer or RemoveAnswer.
void MultipleAnswerQuiz::CollectToggles() {
    if (!toggleAnswers.empty())
        return;
    for (ToggleAnswer* answer : GetGameObject().GetComponentsInChildren<ToggleAnswer>(true)) {
        answer->RefreshReference(this);
        toggleAnswers.emplace_back(answer);
    }
}

void MultipleAnswerQuiz::configuration(const QuestionModel& question) {
    CollectToggles();
    currentAnswers.clear();
    actualAnswers.clear();
    model = question;

    // The smaller count keeps the loop inside the list: with three toggles it stops at 3, not 5.
    const int shownCount = std::min<int>(kToggleCount, static_cast<int>(toggleAnswers.size()));
    for (int i = 0; i < shownCount; ++i) {
        if (toggleAnswers[i])
            toggleAnswers[i]->GetGameObject().SetActive(false);
    }
    std::vector<engine::Handle<engine::GameObject>> boxes;
    for (std::size_t i = 0; i < question.choices.size() && i < toggleAnswers.size(); ++i) {
        ToggleAnswer* answer = toggleAnswers[i].Get();
        if (!answer)
            continue;
        // Control, flag and look are reset together, because OnBooleanChanged flips the flag and
        // not the control's own value.
        answer->SetOn(false);
        answer->on = false;
        answer->GetGameObject().SetActive(true);
        if (ChoiceButtonUI* look = answer->choiceButton.Get())
            look->OnDeselected();
        answer->setChoiceText(question.choices[i]);
        boxes.emplace_back(&answer->GetGameObject());
    }
    currentAnswers = StoredAnswer(question.order);
    // Marks are set directly and not through AddAnswer, so showing a question does not write to
    // the store. Indices without a toggle are skipped here but stay in currentAnswers.
    for (int index : currentAnswers) {
        if (index < 0 || index >= static_cast<int>(toggleAnswers.size()) || !toggleAnswers[index])
            continue;
        ToggleAnswer& answer = *toggleAnswers[index];
        answer.SetOn(true);
        if (ChoiceButtonUI* look = answer.choiceButton.Get())
            look->OnSelected();
        answer.on = true;
    }
    StartTask(EqualizeAnswerWidthsAtEndOfFrame(std::move(boxes), kMinimumChoiceWidth));
}

void MultipleAnswerQuiz::StoreAnswers() {
    for (const auto& answer : toggleAnswers) {
        if (answer)
            answer->RefreshReference(this);
    }
    // Saves the complete list each time, because the store replaces the slot rather than merging
    // into it.
    StoreAnswer(model.order, currentAnswers);
}

void MultipleAnswerQuiz::AddAnswer(int answer) {
    // A repeated answer is neither added nor saved again. New ones go to the end, so choosing 2
    // and then 0 stores [2, 0].
    if (std::find(currentAnswers.begin(), currentAnswers.end(), answer) != currentAnswers.end())
        return;
    currentAnswers.push_back(answer);
    StoreAnswers();
}

void MultipleAnswerQuiz::RemoveAnswer(int answer) {
    auto found = std::find(currentAnswers.begin(), currentAnswers.end(), answer);
    if (found == currentAnswers.end())
        return;
    // Removing the last answer stores an empty list, which reads back as unanswered.
    currentAnswers.erase(found);
    StoreAnswers();
}

int MultipleAnswerQuiz::CheckAnswer() {
    // Counts the correct answers that were chosen; wrong choices take nothing off. With actual
    // answers 0 and 2 and choices 0 and 1 the result is 1. Since configuration clears
    // actualAnswers, they have to be added after the question is displayed.
    return static_cast<int>(std::count_if(actualAnswers.begin(), actualAnswers.end(), [&](int a) {
        return std::find(currentAnswers.begin(), currentAnswers.end(), a) != currentAnswers.end();
    }));
}

}  // namespace orvana
