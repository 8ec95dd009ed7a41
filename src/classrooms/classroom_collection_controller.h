// Classroom membership on the list screen: the user's classroom list (from the server, or from
// the device's copy offline), joining by a typed code after a confirmation question, and leaving
// the current classroom. Displays are ClassroomCollectionViews; refusals of a code reach the
// screen's error observers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "engine/ui/ui.h"
#include "src/classrooms/classroom.h"

namespace orvana {

class CodeController;
class ConfirmationPanel;
class ListView;
class PageController;

class ClassroomCollectionView : public engine::Component {
public:
    virtual void UpdateDisplay(const ClassroomCollectionModel& model) = 0;
};

class ClassroomCollectionController : public engine::Component {
public:
    static constexpr std::string_view kJoinQuestion =
        "Are you sure you want to join [name] class ?";

    engine::Event<> OnClassroomDeleted;
    ClassroomCollectionModel model;
    std::vector<engine::Handle<ClassroomCollectionView>> views;
    engine::Handle<ConfirmationPanel> confirmationPanel;
    engine::Event<> onClassroomJoinCancelled;
    engine::Event<> onSuccessJoinClassroom;
    engine::Event<> onJoinClassroomFailed;
    engine::Handle<ListView> classroomListView;
    engine::Handle<PageController> classroomPageController;
    engine::Handle<CodeController> codeController;
    engine::Handle<engine::GameObject> orbittingCircleBar;
    engine::Handle<engine::GameObject> orbittingCircleBarNewClassroom;
    engine::Handle<engine::GameObject> codeKeyboard;
    engine::Handle<engine::GameObject> emptyContent;
    engine::Handle<engine::GameObject> offlineNotification;
    engine::Handle<engine::Text> richText;
    engine::TaskId ClassroomListLoad = 0;
    bool isRegisteringClassroom = false;
    bool isLoadingClassroomList = false;

    void StartClassroomListLoadProcess();
    void StopClassroomListLoadProcess();
    void LoadClassroomFromCache();
    void LoadNewClassroomFromCodeController();
    void LoadNewClassroom(const std::string& code);
    void RegisterClassroomToAccount(const std::string& classroomID);
    void ExitClassroom();
    void UpdateAllObservers();

private:
    engine::Task ClassroomListLoadHelper();
    engine::Task LoadNewClassroomHelper(std::string code);
    engine::Task RegisterClassroomHelper(std::string classroomID);
    engine::Task ExitClassroomHelper();
    void AfterAnswer();
};

// Progress of a join or leave on the join screen: a status line, a percentage and a fill bar.
class LoadingProgressHandler : public engine::Component {
public:
    engine::Handle<engine::Text> taskStatusText;
    engine::Handle<engine::Text> progressText;
    engine::Handle<engine::Image> progressBar;

    void UpdateStatusText(std::string_view status);
    void UpdateProgressText(std::string_view progress);
    void UpdateProgressFill(float progressFill);
    // The fill and the truncated percentage ("42%") of a fraction 0 ... 1.
    void ShowFraction(double fraction);
};

class JoinClassroomKeyboard;

// Joining from the digit boxes: the code is looked up and registered at once, with progress.
class JoinClassroomHandler : public engine::Component {
public:
    engine::Event<> onSuccessJoinClassroom;
    engine::Handle<LoadingProgressHandler> loadingProgress;
    engine::Handle<JoinClassroomKeyboard> joinClassroomKeyboard;

    void LoadNewClassroom();

private:
    engine::Task LoadNewClassroomHelper();
    engine::Task RegisterHelper(std::string classroomID);
};

class ExitClassroomHandler : public engine::Component {
public:
    engine::Event<> onSuccessExitClassroom;
    engine::Handle<LoadingProgressHandler> loadingProgress;

    void ExitClassroom();

private:
    engine::Task ExitHelper();
};

}  // namespace orvana
