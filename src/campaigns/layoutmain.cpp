// The layout process: lays out the one mission graph the editor sends with
// Graphviz and answers with the positions. Graphviz cannot be stopped from
// outside and keeps global state, so each layout gets a process of its own
// that the editor kills when it takes too long.
#include "campaigns/dotlayout.h"
#include "campaigns/layoutprotocol.h"
#include "lua/helperprocess.h"
#include "lua/helpersandbox.h"

#include <string>

int main()
{
    useBinaryStandardStreams();
    DotLayout dot;
    if (!dot.ready())
        return 2;
    if (!confineHelperProcess())
        return HelperUnconfinedExitCode;
    std::string message;
    MissionGraph graph;
    const auto payloadSize = [](const char *header) { return LayoutProtocol::payloadSize(header); };
    if (!readInputMessage(message, size_t(LayoutProtocol::HeaderBytes), payloadSize)
        || !LayoutProtocol::decodeRequest(QByteArray::fromRawData(message.data() + LayoutProtocol::HeaderBytes,
                                                                  qsizetype(message.size()) - LayoutProtocol::HeaderBytes),
                                          graph))
        return 1;
    if (!dot.layOut(graph))
        return 2;
    const QByteArray reply = LayoutProtocol::encodeReply(graph);
    return writeOutput(reply.constData(), size_t(reply.size())) ? 0 : 1;
}
