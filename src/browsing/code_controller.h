// Number pads for typed codes: the keys (each sends its object's name), the keypad entry of the
// list screen (at most six digits) and the go-to-page pad of the gallery pagination.
#pragma once

#include <cstdint>
#include <string>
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
