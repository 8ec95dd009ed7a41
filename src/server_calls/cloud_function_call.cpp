// Building, sending and classifying cloud function calls. The reply is read once, the first time
// a caller asks about it after the request is done; a body that is not JSON, or not an object
// with "result" or "error", is an invalid reply and never a success.
#include "src/server_calls/cloud_function_call.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "engine/net/http.h"
#include "engine/storage/preferences.h"
#include "src/configuration/constant_strings.h"
#include "src/configuration/prefs_key.h"
#include "src/logging/redaction.h"

namespace orvana {
namespace {

// Gives Result() something to refer to when there is no result. Being static, it outlives every
// call, so the returned reference never dangles.
const Json& NullTree() {
    static const Json null_tree;
    return null_tree;
}

}  // namespace

CloudFunctionCall::CloudFunctionCall(std::shared_ptr<engine::HttpRequest> request)
    : request_(std::move(request)) {}

CloudFunctionCall::~CloudFunctionCall() = default;

// Nests the caller's fields under "data": a form holding "id" with the value "7" becomes
// {"data":{"id":"7"}}. The caller's form is copied, not changed.
std::string CloudFunctionCall::Body(const OrvanaForm& data) {
    OrvanaForm outer;
    outer.Fill("data", data);
    return outer.Serialize();
}

// The function name is appended directly to the base address with no separator added, so the base
// must already end as the joined address needs.
std::shared_ptr<CloudFunctionCall> CloudFunctionCall::Post(std::string_view functionName,
                                                           const OrvanaForm& data,
                                                           std::optional<std::string_view> token) {
    return Send(ConstantStrings::Current().APIRootURL + std::string(functionName), data, token);
}

std::shared_ptr<CloudFunctionCall> CloudFunctionCall::PostVideo(
    std::string_view functionName, const OrvanaForm& data, std::optional<std::string_view> token) {
    return Send(ConstantStrings::Current().VideoFunctionRootURL + std::string(functionName), data,
                token);
}

std::shared_ptr<CloudFunctionCall> CloudFunctionCall::PostTo(
    std::string url, const OrvanaForm& data, std::optional<std::string_view> token) {
    return Send(std::move(url), data, token);
}

std::shared_ptr<CloudFunctionCall> CloudFunctionCall::Send(std::string url, const OrvanaForm& data,
                                                           std::optional<std::string_view> token) {
    // The choice depends on whether a token was given, not on its content: an empty token passed
    // in is still used, and the preference is not read.
    const std::string bearer =
        token ? std::string(*token) : engine::PlayerPrefs::GetString(PrefsKey::JWTToken);
    // Whatever token a call carries must never show up in a log.
    Redaction::AddSecret(bearer);
    // The call must be owned by a shared_ptr, because Wait() uses shared_from_this().
    auto call = std::make_shared<CloudFunctionCall>(
        engine::HttpRequest::Post(std::move(url), Body(data), "application/json"));
    // The size limit has to be set before the request is sent, so that it covers the whole reply.
    call->request_->SetMaxResponseBytes(kMaxReplyBytes);
    if (!call->request_->SetHeader("Authorization", "Bearer " + bearer)) {
        // The request is never sent in this case. The non-empty text makes IsDone() true at once
        // and the outcome a network error, so callers need no separate check.
        call->refused_ = "the bearer token holds a line break or NUL";
        return call;
    }
    engine::Http::Send(call->request_);
    return call;
}

bool CloudFunctionCall::IsDone() const {
    return !refused_.empty() || request_->IsDone();
}

engine::WaitUntil CloudFunctionCall::Wait() {
    // The condition holds a shared pointer to the call, which keeps it alive while a coroutine
    // waits, even if the caller dropped its own.
    return engine::WaitUntil{[self = shared_from_this()] { return self->IsDone(); }};
}

CloudFunctionCall::Outcome CloudFunctionCall::GetOutcome() const {
    Classify();
    return outcome_;
}

const Json& CloudFunctionCall::Result() const {
    Classify();
    return result_ ? *result_ : NullTree();
}

const ErrorModel& CloudFunctionCall::Error() const {
    Classify();
    return error_;
}

bool CloudFunctionCall::HasErrorObject() const {
    Classify();
    return has_error_object_;
}

long CloudFunctionCall::StatusCode() const {
    return request_->StatusCode();
}

const std::string& CloudFunctionCall::Text() const {
    return request_->Text();
}

std::string CloudFunctionCall::NetworkErrorText() const {
    if (!refused_.empty())
        return refused_;
    // Asks for the outcome first, so the request's error text is withheld for HTTP errors and
    // invalid replies.
    return IsNetworkError() ? request_->Error() : std::string();
}

// A refused call has nothing running to stop and keeps its reason. Aborting after the outcome has
// been read does not change that outcome, since it is cached.
void CloudFunctionCall::Abort() {
    if (refused_.empty())
        request_->Abort();
}

// Works out the outcome on first need and stores it in mutable members, so the const accessors can
// share it and the body is parsed at most once.
void CloudFunctionCall::Classify() const {
    if (classified_)
        return;
    if (!refused_.empty()) {
        outcome_ = Outcome::NetworkError;
        classified_ = true;
        return;
    }
    // A running request is not marked as classified, so the next question looks again.
    if (!request_->IsDone()) {
        outcome_ = Outcome::InProgress;
        return;
    }
    // Set before the branches, so each early return below leaves a final outcome.
    classified_ = true;
    switch (request_->Result()) {
        case engine::HttpResult::ConnectionError:
        case engine::HttpResult::InProgress:
            outcome_ = Outcome::NetworkError;
            return;
        case engine::HttpResult::DataProcessingError:  // the reply could not be taken in
            outcome_ = Outcome::InvalidReply;
            return;
        // Leaves the switch instead of returning, because an error status may still carry an
        // "error" object worth reading.
        case engine::HttpResult::ProtocolError:
            outcome_ = Outcome::HttpError;
            break;
        // Success starts as an invalid reply and is upgraded only when the body holds a usable
        // key; an empty body or a JSON list therefore stays invalid.
        case engine::HttpResult::Success:
            outcome_ = Outcome::InvalidReply;
            break;
    }
    Json reply;
    if (!ParseJsonText(request_->Text(), reply) || !reply.is_object())
        return;
    // "error" is tested first, so a body with both keys counts as an error. With an HTTP error
    // status the fields are filled but the outcome stays HttpError.
    if (const auto error = reply.find("error"); error != reply.end()) {
        has_error_object_ = true;
        ReadValue(*error, error_);
        if (outcome_ != Outcome::HttpError)
            outcome_ = Outcome::Error;
    } else if (const auto result = reply.find("result");
               result != reply.end() && outcome_ != Outcome::HttpError) {
        // Moves the subtree out of the local reply, which avoids copying a large result before the
        // rest is dropped.
        result_ = std::make_unique<Json>(std::move(*result));
        outcome_ = Outcome::Result;
    }
}

}  // namespace orvana
