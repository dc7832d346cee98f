#include "app/lspfixes.h"

QList<ScriptFix> findingFixes(const LspFinding &, const QString &)
{
    // Each kind of finding that has a plain fix computes it here; none does so far.
    return {};
}
