// The checker process: runs the mission scripts the editor sends, one at a
// time, each in a fresh sandbox, and answers each with what its run gave. The
// editor kills it when a script outlives its deadline; it ends by itself when
// the editor closes its side.
#include "lua/checkerprotocol.h"
#include "lua/helperprocess.h"
#include "lua/helpersandbox.h"
#include "lua/sandbox.h"

#include <cmath>
#include <string>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main()
{
    useBinaryStandardStreams();
    if (!confineHelperProcess())
        return HelperUnconfinedExitCode;
    const auto payloadSize = [](const char *header) {
        return CheckerProtocol::payloadSize(header, CheckerProtocol::MaxRequestBytes);
    };
    for (;;) {
        // A fresh buffer each time: what a large script took goes back with it.
        std::string message;
        CheckerProtocol::Request request;
        // The input's end, or a damaged request, ends the process.
        if (!readInputMessage(message, size_t(CheckerProtocol::HeaderBytes), payloadSize)
            || !CheckerProtocol::decodeRequest(QByteArray::fromRawData(message.data() + CheckerProtocol::HeaderBytes,
                                                                       qsizetype(message.size()) - CheckerProtocol::HeaderBytes),
                                               request))
            return 0;
        message = std::string();
        // The time the editor allows, and a little more: its deadline ends a script first.
        raiseCpuCeiling(unsigned(std::ceil(request.limits.seconds)) + 2);
        const QByteArray answer =
            CheckerProtocol::encodeRun(runInSandbox(request.script, request.missionNumber, request.limits));
        if (!writeOutput(answer.constData(), size_t(answer.size())))
            return 1;
#if defined(__GLIBC__)
        // glibc keeps what a memory-hungry script freed; the next scripts need not start from that size.
        malloc_trim(0);
#endif
    }
}
