// The object names' translation table and the step that fills it from "getTranslatedObject".
#include "src/scene_loading/orvana_object_translate_manager.h"

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/storage/preferences.h"
#include "src/configuration/prefs_key.h"
#include "src/localization/text_localization_manager.h"
#include "src/server_calls/cloud_function_call.h"
#include "src/server_calls/orvana_form.h"

namespace orvana {

void OrvanaObjectTranslateManager::RegisterName(const std::string& objectName) {
    // The name is added to the order only when the map did not know it yet. "chair", "table",
    // "chair" gives the order "chair", "table", so the server gets each name once, in the order
    // first seen.
    if (objectNames.emplace(objectName, std::string()).second)
        order_.push_back(objectName);
}

void OrvanaObjectTranslateManager::RegisterTranslatedName(const std::string& objectName,
                                                          const std::string& translatedName) {
    // A translation for a name that was not registered is ignored, so a reply cannot add names to
    // the table.
    if (auto it = objectNames.find(objectName); it != objectNames.end())
        it->second = translatedName;
}

std::vector<std::string> OrvanaObjectTranslateManager::GetObjectNames() const {
    return order_;
}

std::string OrvanaObjectTranslateManager::GetTranslatedName(const std::string& objectName) const {
    auto it = objectNames.find(objectName);
    // A name that was never registered comes back unchanged.
    return it == objectNames.end() ? objectName : it->second;
}

engine::Task OrvanaObjectGetTranslatedNameProcess::Execute() {
    engine::Component* executor = data_->Executor.Get();
    if (!executor || !data_->LoadedSceneInfo)
        co_return;
    auto* manager = executor->GetWorld().FindObjectOfType<OrvanaObjectTranslateManager>();
    const std::vector<Object3DModel>& objects = data_->LoadedSceneInfo->assets.objects;
    RadialProgressBar* progress = data_->ProgressBar.Get();
    if (progress) {
        progress->SetupOuterProgressBar(static_cast<std::int32_t>(objects.size()));
        progress->SetInfoText(TextLocalizationManager::GetTranslatedText("Setup"));
    }
    // Each object counts as one unit, even when its name repeats or no manager exists, so the
    // progress reaches the number of objects set above.
    for (const Object3DModel& object : objects) {
        if (manager)
            manager->RegisterName(object.name);
        if (progress) {
            progress->AddOutterProgress(1);
            progress->AddProgress(1);
        }
    }
    // Offline, no server call is made and the names stay as written.
    if (!manager || engine::PlayerPrefs::GetString(PrefsKey::CurrentSignInMode) == "offline")
        co_return;

    OrvanaForm form;
    form.Fill("object", manager->GetObjectNames());
    form.Fill("language", TextLocalizationManager::CurrentDataLanguageName());
    std::shared_ptr<CloudFunctionCall> call = CloudFunctionCall::Post(kFunctionName, form);
    co_await call->Wait();
    // A failed call or a reply of another shape ends the step quietly and leaves the table as it
    // was; the load itself is not stopped.
    if (!call->IsResult() || !call->Result().is_object())
        co_return;
    const std::string language = TextLocalizationManager::CurrentDataLanguageName();
    const TranslatedObject reply = call->ResultAs<TranslatedObject>();
    // The screen may have been left while the call ran.
    executor = data_->Executor.Get();
    // The manager is looked up again through the executor because the pointer from before the wait
    // may belong to a world that is gone.
    manager =
        executor ? executor->GetWorld().FindObjectOfType<OrvanaObjectTranslateManager>() : nullptr;
    if (!manager)
        co_return;
    for (const auto& entry : reply.objList) {
        auto original = entry.find("original");
        // The translation is stored under the language's name. With the language "German", an
        // entry with "original" as "Chair" and "German" as "Stuhl" registers "Stuhl" for "Chair".
        // An entry lacking either key is skipped and the rest still apply.
        auto translated = entry.find(language);
        if (original != entry.end() && translated != entry.end())
            manager->RegisterTranslatedName(original->second, translated->second);
    }
}

}  // namespace orvana
