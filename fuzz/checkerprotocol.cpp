// The checker's messages both ways: the editor's request as the checker reads it, the checker's
// reply as the editor reads it. The input is a payload; what decodes is written again and reads
// back the same.
#include "fuzzing.h"

#include "lua/checkerprotocol.h"

using namespace CheckerProtocol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray payload = fuzzBytes(data, size);
    if (payload.size() >= HeaderBytes) {
        for (const qsizetype limit : {MaxRequestBytes, MaxReplyBytes}) {
            const qint64 announced = payloadSize(payload.constData(), limit);
            FUZZ_CHECK(announced >= -1 && announced <= limit);
        }
    }

    Request request;
    if (decodeRequest(payload, request)) {
        const QByteArray message = encodeRequest(request);
        FUZZ_CHECK(payloadSize(message.constData(), MaxRequestBytes + HeaderBytes) == message.size() - HeaderBytes);
        // Every byte of a request is its own field: it is written again exactly.
        FUZZ_CHECK(message.mid(HeaderBytes) == payload);
    }

    MissionRun run;
    if (decodeRun(payload, run)) {
        FUZZ_CHECK(run.missions.size() == run.missionLines.size());
        const QByteArray message = encodeRun(run);
        FUZZ_CHECK(payloadSize(message.constData(), message.size()) == message.size() - HeaderBytes);
        MissionRun again;
        FUZZ_CHECK(decodeRun(message.mid(HeaderBytes), again));
        // A hash's order is its own, so the field lines are compared as a whole, the rest byte for byte.
        FUZZ_CHECK(again.fieldLines == run.fieldLines);
        again.fieldLines.clear();
        MissionRun first = run;
        first.fieldLines.clear();
        FUZZ_CHECK(encodeRun(again) == encodeRun(first));
        for (qsizetype cut : {qsizetype(0), message.size() / 2, message.size() - 1}) {
            MissionRun shorter;
            FUZZ_CHECK(cut < HeaderBytes || !decodeRun(message.mid(HeaderBytes, cut - HeaderBytes), shorter));
        }
    }
    return 0;
}
