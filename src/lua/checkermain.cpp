// The checker process: runs the mission scripts the editor sends, one at a
// time, each in a fresh sandbox, and answers with what each run gave. The
// editor kills it when a script outlives its deadline; it ends by itself when
// the editor closes its side.
#include "lua/checkerprocess.h"
#include "lua/checkerprotocol.h"
#include "lua/sandbox.h"

#include <cmath>
#include <cstdio>

namespace {

bool readExactly(char *buffer, size_t size)
{
    return std::fread(buffer, 1, size, stdin) == size;
}

bool readRequest(CheckerProtocol::Request &request)
{
    char header[CheckerProtocol::HeaderBytes];
    if (!readExactly(header, sizeof header))
        return false;
    const qint64 size = CheckerProtocol::payloadSize(header, CheckerProtocol::MaxRequestBytes);
    if (size < 0)
        return false;
    QByteArray payload(size, Qt::Uninitialized);
    return readExactly(payload.data(), size_t(size)) && CheckerProtocol::decodeRequest(payload, request);
}

} // namespace

int main()
{
    useBinaryStandardStreams();
    // Requests the editor wrote ahead come in with one read.
    std::setvbuf(stdin, nullptr, _IOFBF, 256 * 1024);
    CheckerProtocol::Request request;
    while (readRequest(request)) {
        // The time the editor allows, and a little more: its deadline ends a script first.
        raiseCpuCeiling(unsigned(std::ceil(request.limits.seconds)) + 2);
        const QByteArray reply = CheckerProtocol::encodeRun(runInSandbox(request.script, request.missionNumber, request.limits));
        if (std::fwrite(reply.constData(), 1, size_t(reply.size()), stdout) != size_t(reply.size()) || std::fflush(stdout) != 0)
            return 1;
    }
    return 0;
}
