// The wizard's read-back of a mission script on whatever values the script hands over: the
// input runs as a script in the sandbox, in this process, and its table is read back. The
// values land inside their controls' ranges, and the script written from them reads back to
// the same script.
#include "fuzzing.h"

#include "lua/sandbox.h"
#include "wizard/readback.h"
#include "wizard/wizardfields.h"

namespace {

LuaLimits fuzzLimits()
{
    LuaLimits limits;
    limits.instructions = 200000;
    limits.memoryBytes = 8 * 1024 * 1024;
    return limits;
}

std::optional<MissionReadBack> readBack(const QByteArray &script)
{
    try {
        return missionReadBackOfRun(script, runInSandbox(script, 3, fuzzLimits()));
    } catch (const MissionScriptError &) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray script = fuzzBytes(data, size);
    const std::optional<MissionReadBack> first = readBack(script);
    if (!first)
        return 0;
    const MissionWizardValues untouched;
    for (const WizardControl &control : wizardControls()) {
        if (control.kind != WizardControl::Kind::SpinEdit || !control.number
            || first->values.*control.number == untouched.*control.number)
            continue;
        const WizardRange range = wizardControlRange(control);
        const int value = first->values.*control.number;
        // The two type fields have the type's own range, checked by the read-back itself.
        if (control.number != &MissionWizardValues::SpinEdit1 && control.number != &MissionWizardValues::SpinEdit2)
            FUZZ_CHECK(value >= range.minimum && value <= range.maximum);
    }
    FUZZ_CHECK(first->note().isEmpty() == (first->corrected.isEmpty() && first->computed.isEmpty()));

    const QByteArray written = missionScriptBytes(first->values);
    const std::optional<MissionReadBack> second = readBack(written);
    FUZZ_CHECK(second.has_value());
    FUZZ_CHECK(second->corrected.isEmpty() && second->computed.isEmpty());
    FUZZ_CHECK(missionScriptBytes(second->values) == written);
    return 0;
}
