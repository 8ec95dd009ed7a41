// Whether the developer diagnostics show: they stay composed and keep working on every screen,
// but their canvas is see-through unless the run asked for them (the "showDiagnostics" setting)
// or the student pressed F3, which shows and hides them for the rest of the run.
#pragma once

#include <string_view>

#include "engine/core/component.h"

namespace orvana {

class DiagnosticsVisibility : public engine::Component {
public:
    static constexpr std::string_view kToggleKey = "f3";

    // Shown from the start of the run (the setting); a later F3 wins over it.
    bool shownAtStart = false;

    // Whether the diagnostics show now (the same on every screen of the run).
    bool Shown() const;

    void Awake() override;
    void Update() override;

private:
    void Apply();
};

}  // namespace orvana
