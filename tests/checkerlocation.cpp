#include "lua/scriptchecker.h"

// Every test program runs scripts in the checker this build made.
namespace {
[[maybe_unused]] const bool located = (setCheckerProgram(QStringLiteral(GRIMWAKE_CHECKER)), true);
} // namespace
