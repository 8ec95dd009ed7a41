// Showing a question on its quiz popup and hiding it: the popup's quiz canvas with the answer
// panel its type needs, then the walk of the student to the popup.
#pragma once

#include "src/scene_loading/question_model.h"

namespace orvana {

class PopupQuizInteraction;

void ShowQuestionOnPopup(PopupQuizInteraction& popup, const QuestionModel& question);
void HideQuestionOnPopup(PopupQuizInteraction& popup);

}  // namespace orvana
