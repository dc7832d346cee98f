#include "lua/checkerprotocol.h"

#include <QDataStream>
#include <QIODevice>

namespace CheckerProtocol {

namespace {

// Changed with every change of the messages, so an editor never reads a checker of another build.
constexpr quint32 kTag = 0x47574b32; // "GWK2"

} // namespace

QByteArray encodeRequest(const Request &request)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << qint32(request.missionNumber) << qint64(request.limits.maxScriptBytes)
        << quint64(request.limits.memoryBytes) << qint64(request.limits.instructions) << request.limits.seconds
        << request.script;
    return MessageFrame::framed(kTag, payload);
}

QByteArray encodeRun(const MissionRun &run)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << bool(run.error);
    if (run.error)
        out << qint32(run.error->kind) << qint32(run.error->line) << run.error->message;
    out << run.hasLoadMission << run.missions << run.missionLines << qint32(run.newMissionLine) << run.fieldLines
        << run.output << quint32(run.globals.size());
    for (const GlobalUse &use : run.globals)
        out << use.name << qint32(use.line) << use.set;
    return MessageFrame::framed(kTag, payload);
}

qint64 payloadSize(const char *header, qsizetype limit)
{
    return MessageFrame::payloadSize(kTag, header, limit);
}

bool decodeRequest(const QByteArray &payload, Request &request)
{
    QDataStream in(payload);
    qint32 number = 0;
    qint64 maxScript = 0, instructions = 0;
    quint64 memory = 0;
    in >> number >> maxScript >> memory >> instructions >> request.limits.seconds >> request.script;
    request.missionNumber = number;
    request.limits.maxScriptBytes = maxScript;
    request.limits.memoryBytes = size_t(memory);
    request.limits.instructions = long(instructions);
    return in.status() == QDataStream::Ok && in.atEnd();
}

bool decodeRun(const QByteArray &payload, MissionRun &run)
{
    QDataStream in(payload);
    bool failed = false;
    in >> failed;
    if (failed) {
        qint32 kind = 0, line = 0;
        QString message;
        in >> kind >> line >> message;
        if (kind < 0 || kind > qint32(LuaError::Kind::Cancelled))
            return false;
        run.error = LuaError{LuaError::Kind(kind), line, message};
    }
    qint32 newMissionLine = 0;
    quint32 globals = 0;
    in >> run.hasLoadMission >> run.missions >> run.missionLines >> newMissionLine >> run.fieldLines >> run.output
        >> globals;
    run.newMissionLine = newMissionLine;
    // Each use takes at least nine bytes, so a damaged count cannot make the list grow past the payload.
    if (in.status() != QDataStream::Ok || globals > quint32(payload.size() / 9))
        return false;
    run.globals.reserve(qsizetype(globals));
    for (quint32 i = 0; i < globals && in.status() == QDataStream::Ok; ++i) {
        GlobalUse use;
        qint32 line = 0;
        in >> use.name >> line >> use.set;
        use.line = line;
        run.globals.append(use);
    }
    return in.status() == QDataStream::Ok && in.atEnd() && run.missions.size() == run.missionLines.size();
}

} // namespace CheckerProtocol
