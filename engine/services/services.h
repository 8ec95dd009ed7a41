// The process-wide device services: one instance of each, replaceable by the front end or a
// test. Until replaced, the headless implementations serve.
#pragma once

#include <memory>

#include "engine/services/analytics_sink.h"
#include "engine/services/dialog_service.h"

namespace engine {

class Services {
public:
    static DialogService& Dialog();
    // Replaces the dialog service; an empty pointer brings back a fresh headless one.
    static void SetDialog(std::unique_ptr<DialogService> service);

    static AnalyticsSink& Analytics();
    // Replaces the analytics sink; an empty pointer brings back a fresh recording one.
    static void SetAnalytics(std::unique_ptr<AnalyticsSink> sink);
};

}  // namespace engine
