// Number pads' keys (each sends its object's name) and the go-to-page pad of the page indicator;
// the classroom code entries build on the same keys.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/ui/ui.h"

namespace orvana {

// A pad key: a click sends the name of the key's own scene object ("7" sends "7").
class NumberKey : public engine::Component {
public:
    engine::Event<const std::string&> OnKeyClicked;
    void KeyClicked();
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Handle<engine::Button> button_;
    engine::ListenerId click_ = 0;
};

// The go-to-page pad: keys append to the entry up to characterLimit; Confirm hands it on.
class GoToIndexKeyboard : public engine::Component {
public:
    engine::Event<const std::string&> OnConfirmIndex;
    engine::Handle<engine::Text> code;
    std::vector<engine::Handle<NumberKey>> keys;
    std::int32_t characterLimit = 3;

    const std::string& CodeString() const { return code_string_; }
    void Backspace();
    void ClearCode();
    void Confirm();

    void Awake() override;
    void OnDestroy() override;

private:
    void ExecuteKey(const std::string& key);
    void Show();

    std::string code_string_;
    std::vector<std::pair<engine::Handle<NumberKey>, engine::ListenerId>> subscriptions_;
};

}  // namespace orvana
