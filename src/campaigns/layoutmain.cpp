// The layout process: lays out the one mission graph the editor sends with
// Graphviz and answers with the positions. Graphviz cannot be stopped from
// outside and keeps global state, so each layout gets a process of its own
// that the editor kills when it takes too long.
#include "campaigns/dotlayout.h"
#include "campaigns/layoutprotocol.h"
#include "lua/checkerprocess.h"

#include <cstdio>

namespace {

bool readExactly(char *buffer, size_t size)
{
    return std::fread(buffer, 1, size, stdin) == size;
}

} // namespace

int main()
{
    useBinaryStandardStreams();
    char header[LayoutProtocol::HeaderBytes];
    if (!readExactly(header, sizeof header))
        return 1;
    const qint64 size = LayoutProtocol::payloadSize(header);
    if (size < 0)
        return 1;
    QByteArray payload(size, Qt::Uninitialized);
    MissionGraph graph;
    if (!readExactly(payload.data(), size_t(size)) || !LayoutProtocol::decodeRequest(payload, graph))
        return 1;
    if (!dotLayOut(graph))
        return 2;
    const QByteArray reply = LayoutProtocol::encodeReply(graph);
    if (std::fwrite(reply.constData(), 1, size_t(reply.size()), stdout) != size_t(reply.size()) || std::fflush(stdout) != 0)
        return 1;
    return 0;
}
