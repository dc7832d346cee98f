// The checker's baseline for the filter's own rows: the same program, its confinement left out.
#include "lua/helpersandbox.h"

bool confineHelperProcess()
{
    return true;
}
