// Object names in the interface language: the screen's table from each object's original name to
// its translation, and step 4 of the load chain, which asks the server for the translations of
// the scene's object names ("getTranslatedObject").
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "src/records/json_serializable.h"
#include "src/scene_loading/asset_load_data.h"
#include "src/scene_loading/process.h"

namespace orvana {

class OrvanaObjectTranslateManager : public engine::Component {
public:
    void RegisterName(const std::string& objectName);
    void RegisterTranslatedName(const std::string& objectName, const std::string& translatedName);
    // Registered names in registration order.
    std::vector<std::string> GetObjectNames() const;
    // The stored translation of a registered name (empty when none came); otherwise the name.
    std::string GetTranslatedName(const std::string& objectName) const;
    std::size_t ObjectCount() const { return order_.size(); }

    // Original name -> translation; insertion order is kept in order_.
    std::map<std::string, std::string> objectNames;

private:
    std::vector<std::string> order_;
};

// The reply's "result": {"objList": [{"original": ..., "<language>": ...}, ...]}.
struct TranslatedObject : JSONSerializeable<TranslatedObject> {
    std::vector<std::map<std::string, std::string>> objList;

    static constexpr auto Fields() {
        return std::make_tuple(Field("objList", &TranslatedObject::objList));
    }
};

class OrvanaObjectGetTranslatedNameProcess : public IProcess {
public:
    static constexpr std::string_view kFunctionName = "getTranslatedObject";

    explicit OrvanaObjectGetTranslatedNameProcess(std::shared_ptr<AssetLoadData> data)
        : data_(std::move(data)) {}

    engine::Task Execute() override;

private:
    std::shared_ptr<AssetLoadData> data_;
};

}  // namespace orvana
