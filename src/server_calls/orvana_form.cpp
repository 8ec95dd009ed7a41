// The form keeps its pairs in an insertion-ordered JSON object, so nesting and writing are the
// JSON library's own.
#include "src/server_calls/orvana_form.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/log.h"

namespace orvana {

// Starts as an object and not as JSON null, so an unfilled form is written as {}.
OrvanaForm::OrvanaForm() : elements_(std::make_unique<Json>(Json::object())) {}
OrvanaForm::OrvanaForm(const OrvanaForm& other)
    : elements_(std::make_unique<Json>(*other.elements_)) {}
// Copies into the existing tree; both forms stay independent afterwards.
OrvanaForm& OrvanaForm::operator=(const OrvanaForm& other) {
    if (this != &other)
        *elements_ = *other.elements_;
    return *this;
}
// A moved-from form is left empty, not without storage.
OrvanaForm::OrvanaForm(OrvanaForm&& other) noexcept
    : elements_(std::exchange(other.elements_, std::make_unique<Json>(Json::object()))) {}
// Swaps the trees and then empties the other form, so both keep a tree that later calls can
// dereference.
OrvanaForm& OrvanaForm::operator=(OrvanaForm&& other) noexcept {
    if (this != &other)
        std::swap(elements_, other.elements_);
    *other.elements_ = Json::object();
    return *this;
}
OrvanaForm::~OrvanaForm() = default;

// Adds the key with a null value and returns its place for the caller to fill. Write to it before
// adding another key, since an insertion may move stored pairs. A key already present keeps its
// first value, and null is returned.
Json* OrvanaForm::NewSlot(std::string_view key) {
    if (Contains(key)) {
        engine::Log::Warning("[OrvanaForm] key \"" + std::string(key) + "\" is already filled");
        return nullptr;
    }
    return &(*elements_)[std::string(key)];
}

bool OrvanaForm::Fill(std::string_view key, std::string_view value) {
    Json* slot = NewSlot(key);
    if (!slot)
        return false;
    *slot = std::string(value);
    return true;
}

bool OrvanaForm::Fill(std::string_view key, const OrvanaForm& form) {
    // Filling a form with itself needs a copy taken before the slot exists. With "a" set to "1"
    // and the key "b", the result is {"a":"1","b":{"a":"1"}}; without the copy, the nested part
    // would already contain "b".
    if (&form == this) {
        const Json copy = *elements_;
        return Fill(key, copy);
    }
    Json* slot = NewSlot(key);
    if (!slot)
        return false;
    *slot = *form.elements_;
    return true;
}

bool OrvanaForm::Contains(std::string_view key) const {
    return elements_->contains(key);
}

std::string OrvanaForm::Serialize() const {
    return DumpJsonText(*elements_);
}

// Goes through the written text, so the result shows what a receiver would parse and shares
// nothing with the form.
Json OrvanaForm::SelfDeserialize() const {
    Json tree;
    ParseJsonText(Serialize(), tree);
    return tree;
}

}  // namespace orvana
