// Classroom list, join, registration and leave.
#include "src/classrooms/classroom_collection_controller.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/storage/preferences.h"
#include "src/app_shell/error_receiver.h"
#include "src/browsing/browsing_context.h"
#include "src/code_entry/code_controller.h"
#include "src/code_entry/confirmation_panel.h"
#include "src/code_entry/join_classroom_keyboard.h"
#include "src/configuration/app_settings.h"
#include "src/configuration/prefs_key.h"
#include "src/diagnostics/analytics_object.h"
#include "src/localization/placeholders.h"
#include "src/localization/text_localization_manager.h"
#include "src/logging/log_handler.h"
#include "src/records/binary_save_handler.h"
#include "src/server_calls/cloud_function_call.h"
#include "src/widgets/list_view.h"
#include "src/widgets/page_controller.h"

namespace orvana {
namespace {

// Loads the classroom list and handles joining and leaving, with tasks that post a cloud call and
// act on its outcome. ClassroomCollectionController joins in two steps: a typed code is exchanged
// for a classroom record, and once the user confirms, its uid is registered and the list is
// fetched again. Its two flags coordinate registration and list loading. JoinClassroomHandler and
// ExitClassroomHandler make the same server calls behind a progress display, without a
// confirmation question, and announce success through events instead of reloading the list
// themselves.
void Report(const ErrorModel& model) {
    if (ErrorReceiver* receiver = ErrorReceiver::Instance())
        receiver->Notify(model);
}

// The reply's "error" object as JSON text.
std::string ErrorJson(const CloudFunctionCall& call) {
    return call.Error().CreateToJSON();
}

// Text that does not parse, or parses to something other than an object, counts as having no
// error. Both exit tasks use this after the network and HTTP checks, because a reply that passes
// those can still carry an error.
bool BodyHasErrorObject(const CloudFunctionCall& call) {
    Json body;
    return ParseJsonText(call.Text(), body) && body.is_object() && body.contains("error");
}

// Builds the body shared by the lookup and registration calls: the language plus one field, either
// classroom_code or classroom_uid.
OrvanaForm LanguageForm(const engine::World& world, std::string_view key, std::string value) {
    OrvanaForm form;
    form.Fill("language", CurrentLanguageName(world));
    form.Fill(std::string(key), std::move(value));
    return form;
}

// Clears the list-loading flag when the load ends, also when it is stopped half-way: a stopped
// load is no longer loading, and a registration must then reload the list itself.
class LoadingFlag {
public:
    explicit LoadingFlag(ClassroomCollectionController& owner) : owner_(&owner) {}
    ~LoadingFlag() {
        if (ClassroomCollectionController* o = owner_.Get())
            o->isLoadingClassroomList = false;
    }
    // Not copyable, because the destruction of a copy would clear the flag while the load is still
    // running.
    LoadingFlag(const LoadingFlag&) = delete;
    LoadingFlag& operator=(const LoadingFlag&) = delete;

private:
    // A handle and not a plain reference, since the controller may be gone by the time the task is
    // torn down.
    engine::Handle<ClassroomCollectionController> owner_;
};

}  // namespace

// Offline the list comes from the disk within this call. Online the task handle is kept so that a
// registration can stop the load.
void ClassroomCollectionController::StartClassroomListLoadProcess() {
    if (IsOfflineMode()) {
        LoadClassroomFromCache();
        return;
    }
    ClassroomListLoad = StartTask(ClassroomListLoadHelper());
}

void ClassroomCollectionController::StopClassroomListLoadProcess() {
    if (ClassroomListLoad)
        StopTask(ClassroomListLoad);
}

engine::Task ClassroomCollectionController::ClassroomListLoadHelper() {
    SetShown(orbittingCircleBar, true);
    SetShown(emptyContent, false);
    co_await engine::WaitSeconds{0.5};
    // Nothing is sent while a token is being fetched or a registration is running. The list is
    // thus requested only after the server has answered the registration.
    while (TokenRefreshGate::FetchingToken(GetWorld()))
        co_await engine::NextFrame{};
    while (isRegisteringClassroom)
        co_await engine::NextFrame{};

    // Raised only after the waits, so a load that is still waiting does not count as loading. The
    // guard below lowers it again on every way out.
    isLoadingClassroomList = true;
    LoadingFlag flag(*this);
    auto call = CloudFunctionCall::Post(AppSettings::GetViewerClassroomListURL());
    CallGuard guard(call);
    co_await call->Wait();

    // The previous model is kept and the views are not updated; the empty-content object takes the
    // place of the progress circle.
    if (call->IsNetworkError() || call->IsHttpError()) {
        const bool network = call->IsNetworkError();
        AnalyticsObject::Send(
            network ? "Classroom Loading Network Error" : "Classroom Loading HTTP Error",
            network ? "Network Error" : "HTTP Error", call->Text());
        SetShown(orbittingCircleBar, false);
        SetShown(emptyContent, true);
        co_return;
    }
    if (call->IsResult()) {
        // The reply replaces the whole list and is not merged, so the model must be set before the
        // views are told.
        model = call->ResultAs<ClassroomCollectionModel>();
        SetShown(orbittingCircleBar, false);
        UpdateAllObservers();
    } else if (call->IsError() && call->Error().status == "UNAUTHENTICATED") {
        // An expired login leaves the model as it was and does not update the views.
        SetShown(orbittingCircleBar, false);
        AnalyticsObject::Send("Classroom Loading Error", "JWT Token Expired", ErrorJson(*call));
    }
}

void ClassroomCollectionController::UpdateAllObservers() {
    // The world is searched only while no view is known. Once views has an entry, the search is
    // not repeated.
    if (views.empty()) {
        for (ClassroomCollectionView* view :
             GetWorld().FindObjectsOfType<ClassroomCollectionView>(true))
            views.emplace_back(view);
    }
    // Iterates over a copy, so a view that changes the views list from within UpdateDisplay cannot
    // invalidate the loop.
    const auto listeners = views;
    for (const auto& view : listeners) {
        if (ClassroomCollectionView* v = view.Get())
            v->UpdateDisplay(model);
    }
}

// Reads the file that ClassroomCollectionPanel writes when a classroom is tapped, so offline the
// list shows classrooms opened on this device, not all that were joined.
void ClassroomCollectionController::LoadClassroomFromCache() {
    SetShown(emptyContent, false);
    auto cached = BinarySaveHandler<std::vector<Classroom>>().LoadData(
        BrowsingCache::Directory(), BrowsingCache::ClassroomFile);
    // Without a cache the model stays unchanged and no view is updated.
    if (!cached)
        return;
    model.classroom_list = std::move(*cached);
    SetShown(orbittingCircleBar, false);
    UpdateAllObservers();
}

// Looking up a code needs the server, so offline the user gets a notification and no task starts.
void ClassroomCollectionController::LoadNewClassroomFromCodeController() {
    if (IsOfflineMode()) {
        SetShown(offlineNotification, true);
        return;
    }
    const CodeController* controller = codeController.Get();
    LoadNewClassroom(controller ? controller->GetCode() : std::string());
}

void ClassroomCollectionController::LoadNewClassroom(const std::string& code) {
    StartTask(LoadNewClassroomHelper(code));
}

// Both answers to the join question end here, leaving the keyboard visible and empty for the next
// code.
void ClassroomCollectionController::AfterAnswer() {
    SetShown(codeKeyboard, true);
    if (CodeController* controller = codeController.Get())
        controller->ClearCharacterFromCode();
}

// Only looks the classroom up; nothing is joined until the question is answered. The code is taken
// by value because the task goes on after the caller's string may be gone.
engine::Task ClassroomCollectionController::LoadNewClassroomHelper(std::string code) {
    SetShown(orbittingCircleBarNewClassroom, true);
    auto call = CloudFunctionCall::Post(AppSettings::GetClassroomURL(),
                                        LanguageForm(GetWorld(), "classroom_code", code));
    CallGuard guard(call);
    co_await call->Wait();

    if (call->IsNetworkError()) {
        Report(ErrorModel::Make("0", "NO_INTERNET", "Network Error"));
        SetShown(orbittingCircleBarNewClassroom, false);
        co_return;
    }
    if (call->IsHttpError() || call->IsError()) {
        // An HTTP failure can come without an error object, and only with one is there a server
        // message to pass on.
        if (call->HasErrorObject())
            Report(ErrorModel::Make("401", "INVALID_CLASSROOM_CODE", call->Error().message));
        SetShown(orbittingCircleBarNewClassroom, false);
        co_return;
    }
    if (!call->IsResult() || !call->Result().is_object())
        co_return;
    const Classroom classroom = call->ResultAs<Classroom>();
    // An empty panel handle is turned into an empty object handle here, because reaching through
    // it for its object would not be valid.
    SetShown(confirmationPanel
                 ? engine::Handle<engine::GameObject>(&confirmationPanel->GetGameObject())
                 : engine::Handle<engine::GameObject>(),
             true);
    SetShown(orbittingCircleBarNewClassroom, false);
    if (ConfirmationPanel* panel = confirmationPanel.Get()) {
        // The name is put in after translation, so the lookup uses the fixed text and a
        // translation can place [name] wherever its grammar needs it.
        const std::string question = ReplaceAll(
            TextLocalizationManager::GetTranslatedText(kJoinQuestion), "[name]", classroom.name);
        // The answer comes after this task has ended, so the callbacks hold a handle and a copy of
        // the uid, nothing from the task itself.
        engine::Handle<ClassroomCollectionController> self(this);
        const std::string uid = classroom.uid;
        panel->setConfirmationQuote(
            question,
            [self, uid] {
                ClassroomCollectionController* c = self.Get();
                if (!c)
                    return;
                // Registration runs on as a task while the old tiles and page are cleared.
                // RegisterClassroomHelper requests the list again when it finishes, after a
                // failure too.
                c->RegisterClassroomToAccount(uid);
                if (ListView* list = c->classroomListView.Get())
                    list->ClearContainers();
                if (PageController* pages = c->classroomPageController.Get())
                    pages->ResetPage();
                if (ConfirmationPanel* p = c->confirmationPanel.Get())
                    p->GetGameObject().SetActive(false);
                c->AfterAnswer();
            },
            [self] {
                ClassroomCollectionController* c = self.Get();
                if (!c)
                    return;
                // Cancelling needs no server call, since nothing has been registered at this
                // point.
                c->onClassroomJoinCancelled.Invoke();
                c->AfterAnswer();
            });
    }
}

void ClassroomCollectionController::RegisterClassroomToAccount(const std::string& classroomID) {
    StartTask(RegisterClassroomHelper(classroomID));
}

engine::Task ClassroomCollectionController::RegisterClassroomHelper(std::string classroomID) {
    SetShown(orbittingCircleBar, true);
    // Raised before the running load is stopped. A load started during the registration then waits
    // in its loop and does not fetch a list that lacks the new classroom.
    isRegisteringClassroom = true;
    StopClassroomListLoadProcess();
    SetShown(emptyContent, false);

    auto call = CloudFunctionCall::Post(AppSettings::RegisterToClassroomIDURL(),
                                        LanguageForm(GetWorld(), "classroom_uid", classroomID));
    CallGuard guard(call);
    co_await call->Wait();

    if (!call->IsNetworkError() && !call->IsHttpError()) {
        // Lowered before the event and the reload, so that neither finds a registration still
        // marked as running.
        isRegisteringClassroom = false;
        SetShown(orbittingCircleBar, false);
        onSuccessJoinClassroom.Invoke();
        if (!isLoadingClassroomList)
            StartClassroomListLoadProcess();
        co_return;
    }
    if (call->IsNetworkError()) {
        AnalyticsObject::Send("Register Classroom Error", "Network Error", call->Text());
    } else {
        AnalyticsObject::Send("Register Classroom Error", "Http Error", call->Text());
        // A refusal is the one failure shown to the user here, in the server's own words. The text
        // is set before the event, so listeners that reveal it find it filled in.
        if (call->HasErrorObject() && call->Error().status == "PERMISSION_DENIED") {
            if (engine::Text* text = richText.Get())
                text->SetText(call->Error().message);
            onJoinClassroomFailed.Invoke();
        }
    }
    // The list is requested after a failure as well, because the load in progress was stopped at
    // the start and the join answer has emptied the tiles.
    isRegisteringClassroom = false;
    SetShown(orbittingCircleBar, false);
    if (!isLoadingClassroomList)
        StartClassroomListLoadProcess();
}

void ClassroomCollectionController::ExitClassroom() {
    StartTask(ExitClassroomHelper());
}

// Leaves the classroom whose uid was last stored in the preferences, which is the one tapped last
// in the classroom list.
engine::Task ClassroomCollectionController::ExitClassroomHelper() {
    OrvanaForm data;
    data.Fill("classroom_uid", engine::PlayerPrefs::GetString(PrefsKey::CurrentClassroomUID));
    auto call = CloudFunctionCall::Post(AppSettings::UnregisterClassroom(), data);
    CallGuard guard(call);
    co_await call->Wait();
    if (call->IsNetworkError()) {
        LogHandler::WriteToViewerLog("Classroom Collection Controller Network Error : " +
                                     call->Request()->Error());
        co_return;
    }
    if (call->IsHttpError()) {
        LogHandler::WriteToViewerLog("Classroom Collection Controller Http Error : " +
                                     call->Request()->Error());
        co_return;
    }
    if (BodyHasErrorObject(*call))
        co_return;
    // Reached only when there was no network error, no HTTP error and no error object in the body,
    // so listeners can take the classroom as left.
    OnClassroomDeleted.Invoke();
}

void LoadingProgressHandler::UpdateStatusText(std::string_view status) {
    if (engine::Text* t = taskStatusText.Get())
        t->SetText(std::string(status));
}

void LoadingProgressHandler::UpdateProgressText(std::string_view progress) {
    if (engine::Text* t = progressText.Get())
        t->SetText(std::string(progress));
}

void LoadingProgressHandler::UpdateProgressFill(float progressFill) {
    if (engine::Image* bar = progressBar.Get())
        bar->fillAmount = progressFill;
}

// Expects a fraction from 0 to 1 and does not clamp it. The percentage is cut off, not rounded:
// 0.456 fills the bar to 0.456 and shows 45%, and 0.999 still shows 99%.
void LoadingProgressHandler::ShowFraction(double fraction) {
    UpdateProgressFill(static_cast<float>(fraction));
    UpdateProgressText(std::to_string(static_cast<int>(fraction * 100)) + "%");
}

void JoinClassroomHandler::LoadNewClassroom() {
    StartTask(LoadNewClassroomHelper());
}

engine::Task JoinClassroomHandler::LoadNewClassroomHelper() {
    JoinClassroomKeyboard* keyboard = joinClassroomKeyboard.Get();
    const std::string code = keyboard ? keyboard->GetCode() : std::string();
    auto call = CloudFunctionCall::Post(AppSettings::GetClassroomURL(),
                                        LanguageForm(GetWorld(), "classroom_code", code));
    CallGuard guard(call);
    // The code has already been copied into the request's form, so the keyboard can be emptied
    // without waiting for the answer.
    if (keyboard)
        keyboard->Clear();
    LoadingProgressHandler* progress = loadingProgress.Get();
    if (progress) {
        progress->GetGameObject().SetActive(true);
        progress->UpdateStatusText(
            TextLocalizationManager::GetTranslatedText("Joining Classroom..."));
    }
    // Checks the call once a frame instead of awaiting it whole, so the bar can move. The display
    // is looked up anew each time, as it may disappear between frames.
    while (!call->IsDone()) {
        if (LoadingProgressHandler* p = loadingProgress.Get())
            p->ShowFraction(call->Request()->Progress());
        co_await engine::NextFrame{};
    }
    // Fetched again because the pointer from before the loop may no longer be valid.
    progress = loadingProgress.Get();
    auto hide = [this] {
        if (LoadingProgressHandler* p = loadingProgress.Get())
            p->GetGameObject().SetActive(false);
    };
    if (call->IsNetworkError()) {
        hide();
        co_return;
    }
    if (progress)
        progress->ShowFraction(call->Request()->Progress());
    if (call->IsHttpError() || call->IsError()) {
        Report(ErrorModel::Make("401", "INVALID_CLASSROOM_CODE", call->Error().message));
        hide();
        co_return;
    }
    if (!call->IsResult() || !call->Result().is_object())
        co_return;
    // There is no question to the user on this path. The progress display is left visible on
    // purpose, since RegisterHelper continues with it and hides it at its end.
    StartTask(RegisterHelper(call->ResultAs<Classroom>().uid));
}

// The uid is taken by value, as it comes from a temporary record in LoadNewClassroomHelper that is
// gone once this task is started.
engine::Task JoinClassroomHandler::RegisterHelper(std::string classroomID) {
    auto call = CloudFunctionCall::Post(AppSettings::RegisterToClassroomIDURL(),
                                        LanguageForm(GetWorld(), "classroom_uid", classroomID));
    CallGuard guard(call);
    if (LoadingProgressHandler* p = loadingProgress.Get())
        p->UpdateStatusText(TextLocalizationManager::GetTranslatedText("Registering Classroom..."));
    while (call->Request()->Progress() < 1.0) {
        if (LoadingProgressHandler* p = loadingProgress.Get())
            p->ShowFraction(call->Request()->Progress());
        co_await engine::NextFrame{};
    }
    if (LoadingProgressHandler* p = loadingProgress.Get()) {
        p->ShowFraction(1.0);
        p->GetGameObject().SetActive(false);
    }
    if (!call->IsNetworkError() && !call->IsHttpError())
        onSuccessJoinClassroom.Invoke();
}

void ExitClassroomHandler::ExitClassroom() {
    StartTask(ExitHelper());
}

// Makes the same server call as the controller's ExitClassroomHelper, but shows progress while it
// runs.
engine::Task ExitClassroomHandler::ExitHelper() {
    OrvanaForm data;
    data.Fill("classroom_uid", engine::PlayerPrefs::GetString(PrefsKey::CurrentClassroomUID));
    auto call = CloudFunctionCall::Post(AppSettings::UnregisterClassroom(), data);
    CallGuard guard(call);
    if (LoadingProgressHandler* p = loadingProgress.Get()) {
        p->GetGameObject().SetActive(true);
        p->UpdateStatusText(TextLocalizationManager::GetTranslatedText("Exit Classroom..."));
    }
    while (!call->IsDone()) {
        if (LoadingProgressHandler* p = loadingProgress.Get())
            p->ShowFraction(call->Request()->Progress());
        co_await engine::NextFrame{};
    }
    // Hidden before the outcome is examined, so none of the returns below has to do it.
    if (LoadingProgressHandler* p = loadingProgress.Get())
        p->GetGameObject().SetActive(false);
    if (call->IsNetworkError()) {
        LogHandler::WriteToViewerLog("Exit Classroom Network Error : " + call->Request()->Error());
        co_return;
    }
    if (call->IsHttpError()) {
        LogHandler::WriteToViewerLog("Exit Classroom Http Error : " + call->Request()->Error());
        co_return;
    }
    // An error object in the body means the classroom was not left, so the success event is held
    // back.
    if (BodyHasErrorObject(*call))
        co_return;
    onSuccessExitClassroom.Invoke();
}

}  // namespace orvana
