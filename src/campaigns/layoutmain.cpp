// The layout process: lays out the one mission graph the editor sends with
// Graphviz and answers with the positions. Graphviz cannot be stopped from
// outside and keeps global state, so each layout gets a process of its own
// that the editor kills when it takes too long.
#include "campaigns/dotlayout.h"
#include "campaigns/layoutprotocol.h"
#include "lua/checkerprocess.h"
#include "lua/helpersandbox.h"

#include <algorithm>
#include <cerrno>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr int kInput = 0;
constexpr int kOutput = 1;

long readSome(char *buffer, size_t size)
{
#ifdef _WIN32
    return _read(kInput, buffer, unsigned(size));
#else
    ssize_t got;
    do
        got = ::read(kInput, buffer, size);
    while (got < 0 && errno == EINTR);
    return long(got);
#endif
}

// Appends exactly size bytes to buffer, in the pieces they come in: room grows only with what came.
bool readExactly(QByteArray &buffer, qint64 size)
{
    constexpr qint64 kPiece = 64 * 1024;
    const qint64 end = buffer.size() + size;
    while (buffer.size() < end) {
        const qsizetype at = buffer.size();
        buffer.resize(at + qsizetype(std::min(kPiece, end - at)));
        const long got = readSome(buffer.data() + at, size_t(buffer.size() - at));
        if (got <= 0)
            return false;
        buffer.resize(at + got);
    }
    return true;
}

bool writeAll(const char *data, size_t size)
{
    while (size > 0) {
#ifdef _WIN32
        const long sent = _write(kOutput, data, unsigned(size));
#else
        const ssize_t sent = ::write(kOutput, data, size);
        if (sent < 0 && errno == EINTR)
            continue;
#endif
        if (sent <= 0)
            return false;
        data += sent;
        size -= size_t(sent);
    }
    return true;
}

} // namespace

int main()
{
    useBinaryStandardStreams();
    DotLayout dot;
    if (!dot.ready())
        return 2;
    if (!confineHelperProcess())
        return HelperUnconfinedExitCode;
    QByteArray header;
    if (!readExactly(header, LayoutProtocol::HeaderBytes))
        return 1;
    const qint64 size = LayoutProtocol::payloadSize(header.constData());
    QByteArray payload;
    MissionGraph graph;
    if (size < 0 || !readExactly(payload, size) || !LayoutProtocol::decodeRequest(payload, graph))
        return 1;
    if (!dot.layOut(graph))
        return 2;
    const QByteArray reply = LayoutProtocol::encodeReply(graph);
    return writeAll(reply.constData(), size_t(reply.size())) ? 0 : 1;
}
