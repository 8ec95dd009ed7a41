// The error observers of refused classroom codes, and the notice whose button reloads the
// classroom list (a missing classroom, a scene still loading).
#pragma once

#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/ui/ui.h"
#include "src/app_shell/error_receiver.h"

namespace orvana {

class ClassroomCollectionController;
class ListView;
class PageController;

// "INVALID_CLASSROOM_CODE": shows the server's message in its text and shows itself.
class InvalidCodeError : public ErrorObserver {
public:
    engine::Handle<engine::Text> richText;
    void ObserveError(const ErrorModel& model) override;
};

// "INVALID_CLASSROOM_CODE": shows the message in `body` and shows `errorPanel`.
class InvalidClassroomCodeError : public ErrorObserver {
public:
    engine::Handle<engine::GameObject> errorPanel;
    engine::Handle<engine::Text> body;
    void ObserveError(const ErrorModel& model) override;
};

// Stops the classroom list load, clears its display, resets its page and loads it again.
void ReloadClassroomList(ClassroomCollectionController* controller, ListView* listView,
                         PageController* pageController);

// "CLASSROOM NOT FOUND" with "Classroom not exist": shows itself; its button reloads the list.
class ClassroomNotFoundError : public ErrorObserver {
public:
    engine::Handle<ClassroomCollectionController> classroomCollectionController;
    engine::Handle<ListView> listView;
    engine::Handle<PageController> pageController;
    std::function<void()> onOkButtonPressed;

    ClassroomNotFoundError();
    void ObserveError(const ErrorModel& model) override;
    void PressOKButton();
};

// A notice shown by the list screen while a tapped scene is still loading; it observes nothing
// itself, and its button reloads the classroom list.
class SceneStillLoadingError : public ErrorObserver {
public:
    engine::Handle<ClassroomCollectionController> classroomCollectionController;
    engine::Handle<ListView> listView;
    engine::Handle<PageController> pageController;
    std::function<void()> _onOkButtonPressed;

    SceneStillLoadingError();
    void ObserveError(const ErrorModel&) override {}
    void PressOKButton();
};

}  // namespace orvana
