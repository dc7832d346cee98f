/*
 * Turns requests and script results into framed byte messages and back, so that two processes can
 * exchange them over a byte stream. Encoding leaves room for the header, appends the fields
 * through Writer and has MessageFrame complete the frame in place; decoding runs Reader over the
 * payload alone. Fields carry no names, so a decode function must read in the same order and
 * widths as its encode function writes. A failed read is remembered by the reader, and success
 * also requires that no byte is left over.
 */
#include "lua/checkerprotocol.h"

#include <QtEndian>

#include <cstring>
#include <string>

namespace CheckerProtocol {

namespace {

// Changed with every change of the messages, so an editor never reads a checker of another build.
constexpr quint32 kTag = 0x47574b33; // "GWK3"

// How a captured value is marked in a reply.
enum ValueType : quint8 { Number, Bytes, Boolean, Table, None };

// Captured tables nest a few levels; a damaged reply must not nest deeper than the stack allows.
constexpr int kMaxDepth = 64;

// Captured values and tables, written in the order the checker holds them.
class Writer : public MessageFrame::Writer
{
public:
    using MessageFrame::Writer::Writer;

    // Writes the entry count, then each key with its value in the map's own order, which
    // Reader::table relies on when it appends at the end. value() comes back here for a nested
    // table.
    void table(const LuaTable &table)
    {
        number(quint32(table.size()));
        for (auto at = table.cbegin(); at != table.cend(); ++at) {
            text(at.key());
            value(at.value());
        }
    }

    void value(const QVariant &value)
    {
        // The type is known from typeId: the contents are read in place, without conversions.
        const void *data = value.constData();
        switch (value.typeId()) {
        case QMetaType::Double:
            number(quint8(Number));
            real(*static_cast<const double *>(data));
            break;
        case QMetaType::QByteArray:
            number(quint8(Bytes));
            bytes(*static_cast<const QByteArray *>(data));
            break;
        case QMetaType::Bool:
            number(quint8(Boolean));
            number(quint8(*static_cast<const bool *>(data)));
            break;
        case QMetaType::QVariantMap:
            number(quint8(Table));
            table(*static_cast<const QVariantMap *>(data));
            break;
        // Every other type, an invalid variant included, is sent as None and arrives as an empty
        // QVariant. A number held as an int would end up here too, so captured numbers must be
        // held as double.
        default:
            number(quint8(None));
            break;
        }
    }
};

class Reader : public MessageFrame::Reader
{
public:
    using MessageFrame::Reader::Reader;

    // depth counts the tables around this one: 0 for a mission, one more for each nesting, added
    // in value(). Depth 64 is still read; at 65 the reader fails and the whole reply is refused.
    LuaTable table(int depth)
    {
        LuaTable table;
        if (depth > kMaxDepth) {
            fail();
            return table;
        }
        // Five bytes is the least an entry can take: four for the length of an empty key and one
        // for the type of a None value.
        const quint32 entries = count(5);
        for (quint32 i = 0; i < entries && ok(); ++i) {
            const QString key = text();
            const QVariant entry = value(depth);
            // Written in the map's own order: each key goes at the end without a search.
            if (ok())
                table.insert(table.cend(), key, entry);
        }
        return table;
    }

    // Mirrors Writer::value: the type byte decides how the bytes after it are read. Both None and
    // an unknown type return an empty variant, so a caller tells them apart by ok(), not by the
    // value.
    QVariant value(int depth)
    {
        switch (number<quint8>()) {
        case Number:
            return real();
        case Bytes:
            return bytes();
        case Boolean:
            return bool(number<quint8>());
        case Table:
            return table(depth + 1);
        case None:
            return QVariant();
        default:
            fail();
            return QVariant();
        }
    }
};

// The message must already begin with HeaderBytes of room, as encodeRun prepares it.
QByteArray framed(const std::string &message)
{
    return MessageFrame::framedInPlace(kTag, QByteArray(message.data(), qsizetype(message.size())));
}

} // namespace

QByteArray encodeRequest(const Request &request)
{
    // The script is most of it: copied once, straight after its limits.
    std::string head(size_t(HeaderBytes), '\0');
    Writer out(head);
    out.number(qint32(request.missionNumber));
    out.number(qint64(request.limits.maxScriptBytes));
    out.number(quint64(request.limits.memoryBytes));
    out.number(qint64(request.limits.instructions));
    out.real(request.limits.seconds);
    // The script's bytes do not pass through Writer, so their length is written by hand. This
    // 32-bit number with the raw bytes after it is the form that Reader::bytes expects in
    // decodeRequest.
    out.number(quint32(request.script.size()));
    QByteArray message(qsizetype(head.size()) + request.script.size(), Qt::Uninitialized);
    std::memcpy(message.data(), head.data(), head.size());
    std::memcpy(message.data() + head.size(), request.script.constData(), size_t(request.script.size()));
    return MessageFrame::framedInPlace(kTag, std::move(message));
}

QByteArray encodeRun(const MissionRun &run)
{
    std::string message(size_t(HeaderBytes), '\0');
    Writer out(message);
    // Tells the reader whether the three error fields follow; without an error they take no space
    // at all.
    out.number(quint8(run.error.has_value()));
    if (run.error) {
        out.number(qint32(run.error->kind));
        out.number(qint32(run.error->line));
        out.text(run.error->message);
    }
    out.number(quint8(run.hasLoadMission));
    out.number(quint32(run.missions.size()));
    for (qsizetype i = 0; i < run.missions.size(); ++i) {
        // value(i) gives 0 when there are fewer lines than missions, so each table still has a
        // line number before it and the reader stays in step.
        out.number(qint32(run.missionLines.value(i)));
        out.table(run.missions[i]);
    }
    out.number(qint32(run.newMissionLine));
    out.number(quint32(run.fieldLines.size()));
    for (auto at = run.fieldLines.cbegin(); at != run.fieldLines.cend(); ++at) {
        out.text(at.key());
        out.number(qint32(at.value()));
    }
    out.bytes(run.output);
    out.number(quint32(run.globals.size()));
    for (const GlobalUse &use : run.globals) {
        out.bytes(use.name);
        out.number(qint32(use.line));
        out.number(quint8(use.set));
    }
    return framed(message);
}

qint64 payloadSize(const char *header, qsizetype limit)
{
    return MessageFrame::payloadSize(kTag, header, limit);
}

// The request is filled while the payload is being read, so its contents count only when this
// returns true.
bool decodeRequest(const QByteArray &payload, Request &request)
{
    Reader in(payload.constData(), payload.size());
    request.missionNumber = in.number<qint32>();
    request.limits.maxScriptBytes = in.number<qint64>();
    request.limits.memoryBytes = size_t(in.number<quint64>());
    request.limits.instructions = long(in.number<qint64>());
    request.limits.seconds = in.real();
    request.script = in.bytes();
    return in.ok() && in.atEnd();
}

bool decodeRun(const QByteArray &payload, MissionRun &run)
{
    Reader in(payload.constData(), payload.size());
    if (in.number<quint8>()) {
        const qint32 kind = in.number<qint32>();
        const qint32 line = in.number<qint32>();
        const QString message = in.text();
        // The number is checked before it becomes an enum value. Cancelled is the highest one
        // accepted, so a kind placed after it would be refused until this bound moves.
        if (kind < 0 || kind > qint32(LuaError::Kind::Cancelled))
            return false;
        run.error = LuaError{LuaError::Kind(kind), line, message};
    }
    run.hasLoadMission = in.number<quint8>() != 0;
    // A mission takes at least eight bytes: four for its line and four for the entry count of an
    // empty table.
    const quint32 missions = in.count(8);
    run.missions.reserve(qsizetype(missions));
    run.missionLines.reserve(qsizetype(missions));
    for (quint32 i = 0; i < missions && in.ok(); ++i) {
        run.missionLines.append(in.number<qint32>());
        run.missions.append(in.table(0));
    }
    run.newMissionLine = in.number<qint32>();
    const quint32 fields = in.count(8);
    run.fieldLines.reserve(qsizetype(fields));
    for (quint32 i = 0; i < fields && in.ok(); ++i) {
        // Read in a statement of its own: as two arguments of one insert() call, the name and the
        // line could be read in either order.
        const QString field = in.text();
        run.fieldLines.insert(field, in.number<qint32>());
    }
    run.output = in.bytes();
    // Each use takes at least nine bytes.
    const quint32 globals = in.count(9);
    run.globals.reserve(qsizetype(globals));
    for (quint32 i = 0; i < globals && in.ok(); ++i) {
        GlobalUse use;
        use.name = in.bytes();
        use.line = in.number<qint32>();
        use.set = in.number<quint8>() != 0;
        run.globals.append(use);
    }
    return in.ok() && in.atEnd();
}

} // namespace CheckerProtocol
