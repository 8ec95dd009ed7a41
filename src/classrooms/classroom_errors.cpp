// Refused-code observers and the list-reloading notices.
#include "src/classrooms/classroom_errors.h"

#include "src/classrooms/classroom_collection_controller.h"
#include "src/widgets/list_view.h"
#include "src/widgets/page_controller.h"

namespace orvana {

// Shows refusals of classroom codes and reloads the classroom list from a notice's button. The
// observers compare the status text exactly, and an error that doesn't match leaves them
// untouched. The two notices with an OK button get their callback in the constructor, and both
// callbacks lead to ReloadClassroomList.
void InvalidCodeError::ObserveError(const ErrorModel& model) {
    if (model.status != "INVALID_CLASSROOM_CODE")
        return;
    if (engine::Text* text = richText.Get())
        text->SetText(model.message);
    GetGameObject().SetActive(true);
}

void InvalidClassroomCodeError::ObserveError(const ErrorModel& model) {
    if (model.status != "INVALID_CLASSROOM_CODE")
        return;
    if (engine::Text* text = body.Get())
        text->SetText(model.message);
    if (engine::GameObject* panel = errorPanel.Get())
        panel->SetActive(true);
}

void ReloadClassroomList(ClassroomCollectionController* controller, ListView* listView,
                         PageController* pageController) {
    // The order matters: the earlier load is stopped before the display is emptied, and the new
    // one starts only once the page is reset too. A null argument skips just its own steps.
    if (controller)
        controller->StopClassroomListLoadProcess();
    if (listView)
        listView->ClearContainers();
    if (pageController)
        pageController->ResetPage();
    if (controller)
        controller->StartClassroomListLoadProcess();
}

ClassroomNotFoundError::ClassroomNotFoundError() {
    // The handles are read when the button is pressed, so they may be assigned after construction.
    onOkButtonPressed = [this] {
        ReloadClassroomList(classroomCollectionController.Get(), listView.Get(),
                            pageController.Get());
    };
}

void ClassroomNotFoundError::ObserveError(const ErrorModel& model) {
    // Both texts must match; the same status with another message shows nothing.
    if (model.status == "CLASSROOM NOT FOUND" && model.message == "Classroom not exist")
        GetGameObject().SetActive(true);
}

void ClassroomNotFoundError::PressOKButton() {
    // The callback is a public field and may be empty; calling an empty std::function would throw.
    if (onOkButtonPressed)
        onOkButtonPressed();
}

SceneStillLoadingError::SceneStillLoadingError() {
    _onOkButtonPressed = [this] {
        ReloadClassroomList(classroomCollectionController.Get(), listView.Get(),
                            pageController.Get());
    };
}

void SceneStillLoadingError::PressOKButton() {
    if (_onOkButtonPressed)
        _onOkButtonPressed();
}

}  // namespace orvana
