#include "campaigns/missiongraph.h"
#include "lua/scriptchecker.h"

// Every test program runs scripts in the checker and lays graphs out in the layout process this build made.
namespace {
[[maybe_unused]] const bool located = (setCheckerProgram(QStringLiteral(GRIMWAKE_CHECKER)),
                                       setLayoutProgram(QStringLiteral(GRIMWAKE_LAYOUT)), true);
} // namespace
