#pragma once
// A start-up probe for measurements (never used by tests that time things):
// with VISTEL_STARTUP_PROBE=1 in the environment the program writes
// "vistel-probe: start-window-painted" or, when it was given a report,
// "vistel-probe: first-page-painted" to standard error once that has been
// painted, and ends.

namespace vistel::app {

class TVistel;

void InstallStartupProbeIfAsked(TVistel& window);

} // namespace vistel::app
