// The gallery layout's list loaders: each fetches one list (or reads the device's copy offline)
// and gives it to its GalleryView. The classroom loader also looks up one thumbnail per
// classroom, the first scene's, one classroom after another.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "engine/ui/ui.h"
#include "src/server_calls/orvana_form.h"

namespace orvana {

class CloudFunctionCall;
class GalleryView;
class GalleryClassroomView;

class GalleryController : public engine::Component {
public:
    engine::Event<> onLoadItem;
    engine::Handle<GalleryView> view;
    // Shown while a load runs (the busy indicator).
    engine::Handle<engine::GameObject> placeholder;
    std::string ResultJson;

    void LoadItem();
    // Stops a running load, if any.
    void StopLoadItem() { StopTask(load_); }
    bool IsLoading() const { return IsTaskRunning(load_); }

protected:
    // The cloud function's name.
    virtual std::string_view URL() const = 0;
    virtual OrvanaForm PrepareData() const { return OrvanaForm(); }
    virtual void LoadItemFromCache() = 0;
    // Log ErrorLogName() + " Network Error : " or " HTTP Error : ", then the request's error.
    virtual void OnNetworkError(const CloudFunctionCall& call);
    virtual void OnHttpError(const CloudFunctionCall& call);
    // Keeps the reply's "result" in ResultJson; the kinds then read it and show it.
    virtual void OnSuccess(const CloudFunctionCall& call);
    // The kind's name in its failure log lines ("Load Classroom", "Load Scene" ...).
    virtual std::string_view ErrorLogName() const = 0;

    // Set by a kind whose list shows only after further requests: the placeholder, shown
    // while a load runs, then stays until the kind hides it.
    bool keep_placeholder_ = false;

private:
    engine::Task Load();
    engine::TaskId load_ = 0;
};

class GalleryClassroomController : public GalleryController {
protected:
    std::string_view URL() const override;
    void LoadItemFromCache() override;
    std::string_view ErrorLogName() const override;
    void OnSuccess(const CloudFunctionCall& call) override;

private:
    engine::Task LookUpThumbnails();
};

class GalleryClassroomSceneController : public GalleryController {
public:
    engine::Handle<GalleryClassroomView> galleryClassroomView;
    engine::Handle<engine::Text> classroomNameText;
    std::string classRoomIDtoLoad;

    void LoadClassroomScene(const std::string& classroomName, const std::string& uid);
    void Awake() override;
    void OnDestroy() override;

protected:
    std::string_view URL() const override;
    OrvanaForm PrepareData() const override;
    void LoadItemFromCache() override;
    std::string_view ErrorLogName() const override;
    void OnSuccess(const CloudFunctionCall& call) override;

private:
    engine::Handle<GalleryClassroomView> subscribed_;
    engine::ListenerId listener_ = 0;
};

class GallerySceneController : public GalleryController {
protected:
    std::string_view URL() const override;
    void LoadItemFromCache() override;
    std::string_view ErrorLogName() const override;
    void OnSuccess(const CloudFunctionCall& call) override;
    virtual std::string_view CacheFile() const;
};

class GalleryDemoSceneController : public GallerySceneController {
protected:
    std::string_view URL() const override;
    OrvanaForm PrepareData() const override;
    std::string_view ErrorLogName() const override;
    std::string_view CacheFile() const override;
};

}  // namespace orvana
