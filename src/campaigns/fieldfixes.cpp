#include "campaigns/fieldfixes.h"

#include "campaigns/checktexts.h"
#include "campaigns/scriptscan.h"

#include <QHash>
#include <QSet>

namespace {

using Kind = FieldFixRequest::Kind;

// A rename of more places than this is offered for none of them: no hand-written script has so
// many uses of one misspelt name, and each place costs memory in every copy of the finding.
constexpr qsizetype kMaxRenamedPlaces = 10000;

struct Place
{
    qsizetype offset = 0;
    int line = 0;
    bool assigned = false;
};

// Where the script writes the fields and the names the requests concern, found in one reading.
struct Places
{
    QHash<QByteArrayView, QList<Place>> fields; // NewMission.<field>: the field's bytes
    QHash<QByteArrayView, QList<Place>> names;  // the name as a variable
    QSet<QByteArrayView> quoted;                // fields and names also written in quotes
    QSet<QByteArrayView> declared;              // names also made local somewhere
};

bool findPlaces(const QByteArray &script, const QList<FieldFixRequest> &requests, Places &places,
                const std::atomic_bool *cancel)
{
    QSet<QByteArrayView> fields;
    QSet<QByteArrayView> names;
    for (const FieldFixRequest &request : requests)
        (request.kind == Kind::RenameName ? names : fields).insert(request.name);
    return scanScriptNames(script, [&](const ScriptName &use) {
        using Role = ScriptName::Role;
        switch (use.role) {
        case Role::Field:
            if (use.object == "NewMission" && fields.contains(use.name))
                places.fields[use.name].append({use.offset, use.line, use.assigned});
            break;
        case Role::Variable:
            if (names.contains(use.name))
                places.names[use.name].append({use.offset, use.line, use.assigned});
            break;
        case Role::Declared:
            if (names.contains(use.name))
                places.declared.insert(use.name);
            break;
        case Role::Quoted:
            if (fields.contains(use.name) || names.contains(use.name))
                places.quoted.insert(use.name);
            break;
        case Role::Key:
            break;
        }
    }, cancel);
}

bool onLine(const QList<Place> &places, int line)
{
    return std::any_of(places.cbegin(), places.cend(), [line](const Place &place) { return place.line == line; });
}

// The renames of every place, one fix for each name it may have meant; a name the script's
// encoding cannot hold is never written.
QList<FindingFix> renames(const QByteArray &script, TextEncoding encoding, const FieldFixRequest &request,
                          const QList<Place> &places)
{
    if (places.size() > kMaxRenamedPlaces)
        return {};
    const bool field = request.kind == Kind::RenameField;
    const QString from = QString::fromLatin1(request.name);
    QList<FindingFix> fixes;
    for (const QString &to : request.candidates) {
        QString missing;
        const QByteArray bytes = encodeText(to, encoding, &missing);
        if (!missing.isEmpty() || bytes.isEmpty())
            continue;
        FindingFix fix;
        fix.title = (field ? CheckTexts::FixRenameField : CheckTexts::FixRenameName).arg(to);
        fix.change = (field ? CheckTexts::RenamedField : CheckTexts::RenamedName).arg(from, to);
        fix.automatic = request.candidates.size() == 1;
        fix.edits.reserve(places.size());
        // Each line's start is looked for back to the place before only: one reading of a long line.
        qsizetype lineStart = 0;
        qsizetype searched = 0;
        for (const Place &place : places) {
            for (qsizetype i = place.offset; i > searched; --i) {
                if (script[i - 1] == '\n' || script[i - 1] == '\r') {
                    lineStart = i;
                    break;
                }
            }
            searched = place.offset;
            ScriptEdit edit;
            edit.start = place.offset;
            edit.end = place.offset + request.name.size();
            // The place holds the name: its bytes are shared, not copied out of the script.
            edit.replaced = request.name;
            edit.replacement = bytes;
            edit.line = place.line;
            edit.column = int(place.offset - lineStart);
            fix.edits.append(edit);
        }
        fixes.append(fix);
    }
    return fixes;
}

// Lua's reading of a number literal: decimal (with a fraction, an exponent) or hexadecimal.
std::optional<double> numberOf(QByteArrayView text)
{
    bool ok = false;
    double value = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        value = double(text.sliced(2).toByteArray().toULongLong(&ok, 16));
    else
        value = text.toByteArray().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// The value's one literal after "NewMission.<field>" at place, when it is the whole expression
// and gives the run's value: its first byte and its end.
std::optional<std::pair<qsizetype, qsizetype>> literalAfter(const QByteArray &script, const Place &place,
                                                            const FieldFixRequest &request)
{
    using TokenKind = LuaToken::Kind;
    LuaTokens tokens(script, place.offset + request.name.size(), place.line);
    const LuaToken assign = tokens.next();
    if (assign.kind != TokenKind::Symbol || tokens.text(assign) != "=")
        return std::nullopt;
    LuaToken value = tokens.next();
    const qsizetype start = value.start;
    bool negative = false;
    if (value.kind == TokenKind::Symbol && tokens.text(value) == "-") {
        negative = true;
        value = tokens.next();
    }
    // One line, as every edit is.
    if (value.line != place.line)
        return std::nullopt;
    if (value.kind == TokenKind::Number && request.value.typeId() == QMetaType::Double) {
        const std::optional<double> number = numberOf(tokens.text(value));
        if (!number || (negative ? -*number : *number) != request.value.toDouble())
            return std::nullopt;
    } else if (value.kind == TokenKind::String && !negative && request.value.typeId() == QMetaType::QByteArray) {
        QByteArrayView contents;
        if (!tokens.plainStringContents(value, contents) || contents != request.value.toByteArray())
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    const LuaToken after = tokens.next();
    const QByteArrayView text = tokens.text(after);
    const bool ends = after.kind == TokenKind::End || after.kind == TokenKind::Name
        || (after.kind == TokenKind::Keyword && text != "and" && text != "or")
        || (after.kind == TokenKind::Symbol && text == ";");
    if (!ends)
        return std::nullopt;
    return std::pair(start, value.end);
}

} // namespace

void addFieldFixes(const QByteArray &script, TextEncoding encoding, const QList<FieldFixRequest> &requests,
                   QList<FieldFinding> &findings, const std::atomic_bool *cancel)
{
    if (requests.isEmpty())
        return;
    Places places;
    if (!findPlaces(script, requests, places, cancel))
        return;
    for (const FieldFixRequest &request : requests) {
        FieldFinding &finding = findings[request.finding];
        const QByteArrayView name = request.name;
        if (places.quoted.contains(name) || request.line <= 0)
            continue;
        switch (request.kind) {
        case Kind::RenameName: {
            const QList<Place> found = places.names.value(name);
            if (!places.declared.contains(name) && onLine(found, request.line))
                finding.fixes += renames(script, encoding, request, found);
            break;
        }
        case Kind::RenameField: {
            const QList<Place> found = places.fields.value(name);
            const bool setThere = std::any_of(found.cbegin(), found.cend(), [&request](const Place &place) {
                return place.assigned && place.line == request.line;
            });
            if (setThere)
                finding.fixes += renames(script, encoding, request, found);
            break;
        }
        case Kind::SetValue: {
            QList<Place> sets;
            for (const Place &place : places.fields.value(name)) {
                if (place.assigned)
                    sets.append(place);
            }
            if (sets.size() != 1 || sets.first().line != request.line)
                break;
            const auto literal = literalAfter(script, sets.first(), request);
            if (!literal)
                break;
            FindingFix fix;
            fix.title = request.title;
            fix.change = request.change;
            fix.automatic = request.automatic;
            fix.edits.append(scriptEdit(script, literal->first, literal->second, request.literal, request.line));
            finding.fixes.append(fix);
            break;
        }
        }
    }
}
