/*
 * Passes the wizard's field names on unchanged as completion words.
 */
#include "editor/completionfields.h"

#include "wizard/missionscript.h"

QStringList completionFields()
{
    return missionScriptFieldNames();
}
