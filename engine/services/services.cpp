#include "engine/services/services.h"

namespace engine {
namespace {

std::unique_ptr<DialogService>& DialogSlot() {
    static std::unique_ptr<DialogService> service;
    return service;
}

std::unique_ptr<AnalyticsSink>& AnalyticsSlot() {
    static std::unique_ptr<AnalyticsSink> sink;
    return sink;
}

}  // namespace

DialogService& Services::Dialog() {
    auto& slot = DialogSlot();
    if (!slot)
        slot = std::make_unique<HeadlessDialogService>();
    return *slot;
}

void Services::SetDialog(std::unique_ptr<DialogService> service) {
    DialogSlot() = std::move(service);
}

AnalyticsSink& Services::Analytics() {
    auto& slot = AnalyticsSlot();
    if (!slot)
        slot = std::make_unique<RecordingAnalyticsSink>();
    return *slot;
}

void Services::SetAnalytics(std::unique_ptr<AnalyticsSink> sink) {
    AnalyticsSlot() = std::move(sink);
}

}  // namespace engine
