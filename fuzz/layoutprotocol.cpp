// The layout process's messages both ways: the request as the layout process reads it, the
// reply as the editor reads it against the graph it asked about. The input's first two bytes
// give the asked graph's node and arrow counts where the input is no request; the rest is the
// payload. What decodes is written again and reads back the same.
#include "fuzzing.h"

#include "campaigns/layoutprotocol.h"

using namespace LayoutProtocol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray payload = fuzzBytes(data + 2, size - 2);
    if (payload.size() >= HeaderBytes) {
        const qint64 announced = payloadSize(payload.constData());
        FUZZ_CHECK(announced >= -1 && announced <= MaxMessageBytes);
    }

    MissionGraph asked;
    if (decodeRequest(payload, asked)) {
        for (const MissionGraph::Arrow &arrow : std::as_const(asked.arrows))
            FUZZ_CHECK(arrow.from >= 0 && arrow.from < asked.nodes.size() && arrow.to >= 0 && arrow.to < asked.nodes.size());
        const QByteArray message = encodeRequest(asked);
        FUZZ_CHECK(payloadSize(message.constData()) == message.size() - HeaderBytes);
        MissionGraph again;
        FUZZ_CHECK(decodeRequest(message.mid(HeaderBytes), again));
        FUZZ_CHECK(encodeRequest(again) == message);
    } else {
        asked = MissionGraph();
        asked.nodes.resize(data[0] % 16);
        asked.arrows.resize(asked.nodes.isEmpty() ? 0 : data[1] % 16);
    }

    MissionGraph placed = asked;
    if (decodeReply(payload, placed)) {
        FUZZ_CHECK(placed.nodes.size() == asked.nodes.size() && placed.arrows.size() == asked.arrows.size());
        const QByteArray message = encodeReply(placed);
        MissionGraph again = asked;
        FUZZ_CHECK(decodeReply(message.mid(HeaderBytes), again));
        FUZZ_CHECK(encodeReply(again) == message);
    }
    return 0;
}
