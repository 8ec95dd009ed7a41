// The one way every part of the viewer calls a cloud function: a POST of {"data": form} with
// "Content-Type: application/json" and "Authorization: Bearer " + the bearer token, whose reply
// is classified once it arrives. Callers test, in this order, IsNetworkError(), IsHttpError(),
// then IsError() (with Error().status) or IsResult() (with Result()); IsInvalidReply() is a
// success status whose body is neither.
//
//     auto call = CloudFunctionCall::Post(AppSettings::Instance()->GetClassroomURL(), form);
//     co_await call->Wait();
//     if (call->IsNetworkError()) ...
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/task.h"
#include "engine/net/http_request.h"
#include "src/records/error_model.h"
#include "src/records/json_serializable.h"
#include "src/server_calls/orvana_form.h"

namespace orvana {

class CloudFunctionCall : public std::enable_shared_from_this<CloudFunctionCall> {
public:
    // Replies larger than this end as invalid replies: no function answers with more, and a
    // reply is read into a tree of many times its size.
    static constexpr std::size_t kMaxReplyBytes = std::size_t(8) << 20;

    enum class Outcome {
        InProgress,
        NetworkError,  // no connection, failed name lookup, time-out, aborted
        HttpError,     // an HTTP status of 400 or above
        Result,        // a success status with {"result": ...}
        Error,         // a success status with {"error": {"status": ..., "message": ...}}
        InvalidReply,  // a success status whose body is not such an object (or not JSON)
    };

    // Calls the function `functionName` on the cloud function base address. The bearer token is
    // the preference "JWTToken" (missing: "Bearer " and nothing after it) unless `token` is
    // given. The call is sent at once.
    static std::shared_ptr<CloudFunctionCall> Post(std::string_view functionName,
                                                   const OrvanaForm& data = OrvanaForm(),
                                                   std::optional<std::string_view> token = {});
    // The same on the video cloud function base address (for "getMP4URL").
    static std::shared_ptr<CloudFunctionCall> PostVideo(std::string_view functionName,
                                                        const OrvanaForm& data = OrvanaForm(),
                                                        std::optional<std::string_view> token = {});
    // The same to a full address, for callers that add a cache-busting query.
    static std::shared_ptr<CloudFunctionCall> PostTo(std::string url,
                                                     const OrvanaForm& data = OrvanaForm(),
                                                     std::optional<std::string_view> token = {});

    // The request body of a call with these data: {"data": data}.
    static std::string Body(const OrvanaForm& data);

    bool IsDone() const;
    // co_await call->Wait(): resumes once the call is done.
    engine::WaitUntil Wait();

    Outcome GetOutcome() const;
    bool IsNetworkError() const { return GetOutcome() == Outcome::NetworkError; }
    bool IsHttpError() const { return GetOutcome() == Outcome::HttpError; }
    bool IsResult() const { return GetOutcome() == Outcome::Result; }
    bool IsError() const { return GetOutcome() == Outcome::Error; }
    bool IsInvalidReply() const { return GetOutcome() == Outcome::InvalidReply; }

    // The reply's "result" (a null tree unless IsResult()).
    const Json& Result() const;
    // The result read into a record, list or value (the empty value unless IsResult()).
    template <class V>
    V ResultAs() const {
        V value{};
        ReadValue(Result(), value);
        return value;
    }
    // The reply's "error", read also from the body of an HTTP error status when it holds one;
    // all fields empty when there is none.
    const ErrorModel& Error() const;
    bool HasErrorObject() const;

    long StatusCode() const;
    // The reply's body as received.
    const std::string& Text() const;
    // What went wrong at the network level (empty unless IsNetworkError()).
    std::string NetworkErrorText() const;
    // The underlying request, for callers that need its bytes or headers.
    const std::shared_ptr<engine::HttpRequest>& Request() const { return request_; }

    // Ends the call as a network error.
    void Abort();

    explicit CloudFunctionCall(std::shared_ptr<engine::HttpRequest> request);
    ~CloudFunctionCall();

private:
    static std::shared_ptr<CloudFunctionCall> Send(std::string url, const OrvanaForm& data,
                                                   std::optional<std::string_view> token);
    void Classify() const;

    std::shared_ptr<engine::HttpRequest> request_;
    std::string refused_;  // why the call was not sent (an unusable token)
    mutable bool classified_ = false;
    mutable Outcome outcome_ = Outcome::InProgress;
    mutable std::unique_ptr<Json> result_;
    mutable ErrorModel error_;
    mutable bool has_error_object_ = false;
};

}  // namespace orvana
