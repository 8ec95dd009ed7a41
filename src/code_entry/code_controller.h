// The keypad entry of the list screen's classroom code: at most six digits, shown as they are
// typed. The pad's keys (NumberKey) live with the other number pads in widgets/number_pad.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/ui/ui.h"
#include "src/widgets/number_pad.h"

namespace orvana {

class Code {
public:
    // The most characters a code holds.
    static constexpr std::size_t kMaxLength = 6;
    std::vector<char> numberStack;

    // Appended only while fewer than kMaxLength characters are held.
    void Add(char c);
    void Delete();
    void Clear() { numberStack.clear(); }
    std::string ToString() const { return std::string(numberStack.begin(), numberStack.end()); }
};

// Shows the typed code in whichever of its texts exist (looked up on its own object at start).
class CodeUI : public engine::Component {
public:
    engine::Handle<engine::Text> text;
    engine::Handle<engine::Text> richText;
    void update(const std::string& code);
    void Start() override;
};

class CodePanel : public engine::Component {
public:
    void Enable() { GetGameObject().SetActive(true); }
    void Disable() { GetGameObject().SetActive(false); }
};

class CodeController : public engine::Component {
public:
    Code code;
    engine::Handle<CodeUI> codeUI;

    // The digit for 0 ... 9.
    void InsertCharacterToCode(std::int32_t number);
    void DeleteCharacterFromCode();
    void ClearCharacterFromCode();
    std::string GetCode() const { return code.ToString(); }

private:
    void Show();
};

}  // namespace orvana
