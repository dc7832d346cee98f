/*
 * Turns one English Lua message into Polish by matching it against a table of regular expressions
 * paired with Polish templates. polishLuaMessage first lets through texts that are already Polish,
 * then tries the compiled patterns in table order and fills the first matching template with the
 * captured groups, each passed through polishPart. A message that no pattern matches keeps its
 * English wording behind a general Polish prefix. The compiled patterns are built on the first
 * lookup and shared by later calls.
 */
#include "lua/luamessages.h"

#include "lua/luatexts.h"

#include <QRegularExpression>

namespace {

// Lua 5.1's wording, and ours; %1... are the pattern's groups in order.
struct Translation
{
    // Must cover the whole message, since compiled() anchors it at both ends; a literal bracket or
    // dot therefore needs its backslash.
    const char *pattern;
    QString text;
};

// Order matters where patterns overlap: "bad argument #1 to 'f' (number expected, got nil)" fits
// both "bad argument" entries, so the one with "expected, got" has to stand before the general
// one.
const Translation kTranslations[] = {
    {R"(('.+') expected \(to close ('.+') at line (\d+)\) near (.+))",
     QStringLiteral("oczekiwano %1 (zamykającego %2 z wiersza %3) w pobliżu %4")},
    {R"(('.+') expected near (.+))", QStringLiteral("oczekiwano %1 w pobliżu %2")},
    {R"(unexpected symbol near (.+))", QStringLiteral("nieoczekiwany symbol w pobliżu %1")},
    {R"(unexpected symbol)", QStringLiteral("nieoczekiwany symbol")},
    {R"(unfinished string near (.+))", QStringLiteral("niezakończony napis w pobliżu %1")},
    {R"(unfinished long string near (.+))", QStringLiteral("niezakończony długi napis w pobliżu %1")},
    {R"(unfinished long comment near (.+))", QStringLiteral("niezakończony długi komentarz w pobliżu %1")},
    {R"(malformed number near (.+))", QStringLiteral("błędna liczba w pobliżu %1")},
    {R"(function arguments expected near (.+))", QStringLiteral("oczekiwano argumentów funkcji w pobliżu %1")},
    {R"(no loop to break near (.+))", QStringLiteral("break poza pętlą w pobliżu %1")},
    {R"(ambiguous syntax \(function call x new statement\) near (.+))",
     QStringLiteral("niejednoznaczny zapis (wywołanie funkcji czy nowa instrukcja?) w pobliżu %1")},
    {R"(cannot use '\.\.\.' outside a vararg function near (.+))",
     QStringLiteral("'...' poza funkcją o zmiennej liczbie argumentów w pobliżu %1")},
    {R"(attempt to call (\w+ '.+') \(a (\w+) value\))", QStringLiteral("próba wywołania wartości %2 (%1)")},
    {R"(attempt to index (\w+ '.+') \(a (\w+) value\))", QStringLiteral("próba indeksowania wartości %2 (%1)")},
    {R"(attempt to perform arithmetic on (\w+ '.+') \(a (\w+) value\))",
     QStringLiteral("próba działania arytmetycznego na wartości %2 (%1)")},
    {R"(attempt to concatenate (\w+ '.+') \(a (\w+) value\))", QStringLiteral("próba złączenia wartości %2 (%1)")},
    {R"(attempt to call a (\w+) value)", QStringLiteral("próba wywołania wartości %1")},
    {R"(attempt to index a (\w+) value)", QStringLiteral("próba indeksowania wartości %1")},
    {R"(attempt to perform arithmetic on a (\w+) value)", QStringLiteral("próba działania arytmetycznego na wartości %1")},
    {R"(attempt to concatenate a (\w+) value)", QStringLiteral("próba złączenia wartości %1")},
    {R"(attempt to compare two (\w+) values)", QStringLiteral("próba porównania dwóch wartości %1")},
    {R"(attempt to compare (\w+) with (\w+))", QStringLiteral("próba porównania wartości %1 z %2")},
    {R"(bad argument #(\d+) to '(.+)' \((.+) expected, got (.+)\))",
     QStringLiteral("zły argument nr %1 funkcji '%2' (oczekiwano %3, podano %4)")},
    {R"(bad argument #(\d+) to '(.+)' \((.+)\))", QStringLiteral("zły argument nr %1 funkcji '%2' (%3)")},
    {R"(stack overflow.*)", QStringLiteral("przepełnienie stosu (rekurencja bez końca?)")},
    {R"(C stack overflow)", QStringLiteral("przepełnienie stosu (zbyt głęboko zagnieżdżone wywołania)")},
    {R"(table index is nil)", QStringLiteral("indeks tabeli jest nil")},
    {R"(table index is NaN)", QStringLiteral("indeks tabeli jest NaN")},
    {R"('for' initial value must be a number)", QStringLiteral("wartość początkowa pętli 'for' musi być liczbą")},
    {R"('for' limit must be a number)", QStringLiteral("granica pętli 'for' musi być liczbą")},
    {R"('for' step must be a number)", QStringLiteral("krok pętli 'for' musi być liczbą")},
    {R"(cannot resume dead coroutine)", QStringLiteral("nie można wznowić zakończonego współprogramu")},
    {R"(attempt to yield across metamethod/C-call boundary)",
     QStringLiteral("yield poza granicę metametody lub funkcji C")},
    {R"(error in error handling)", QStringLiteral("błąd w funkcji obsługi błędu")},
};

// How Lua names what held the value, as the Polish text names it.
const std::pair<const char *, QString> kHolders[] = {
    {"global", QStringLiteral("zmienna globalna")}, {"local", QStringLiteral("zmienna lokalna")},
    {"field", QStringLiteral("pole")},              {"method", QStringLiteral("metoda")},
    {"upvalue", QStringLiteral("zmienna zewnętrzna")},
};

// Translates one captured group; text it does not recognise, such as a token or a type name like
// nil, comes back unchanged.
QString polishPart(QString part)
{
    part.replace(QLatin1String("'<eof>'"), QStringLiteral("końca pliku"));
    for (const auto &[english, polish] : kHolders) {
        // The opening quote is part of the prefix, so a group that merely begins with the same
        // letters is left alone.
        const QString word = QLatin1String(english) + QLatin1String(" '");
        // Stepping back two characters keeps the space and the quote: for "global 'x'" the prefix
        // has 8 characters, mid(6) gives " 'x'", and the result is "zmienna globalna 'x'".
        if (part.startsWith(word))
            return polish + part.mid(word.size() - 2);
    }
    return part;
}

struct Compiled
{
    QRegularExpression pattern;
    // Points into kTranslations, which lives as long as the program; nothing is owned here.
    const QString *text;
};

const std::vector<Compiled> &compiled()
{
    static const std::vector<Compiled> table = [] {
        std::vector<Compiled> list;
        // The dot does not match a line break by default, so a message with a line break inside a
        // captured part falls through to the general text.
        for (const Translation &t : kTranslations)
            list.push_back({QRegularExpression(QStringLiteral("^%1$").arg(QLatin1String(t.pattern))), &t.text});
        return list;
    }();
    return table;
}

bool isOurOwn(const QString &message)
{
    // Looks for the text anywhere in the message, so words around it do not hide it. Without this
    // check an already Polish message would get the "Błąd Lua: " prefix.
    for (const char *own : {LuaTexts::Precompiled, LuaTexts::TableTooDeep, LuaTexts::ResultTooLarge}) {
        if (message.contains(QString::fromUtf8(own)))
            return true;
    }
    return false;
}

} // namespace

QString polishLuaMessage(const QString &message)
{
    if (isOurOwn(message))
        return message;
    for (const Compiled &entry : compiled()) {
        const QRegularExpressionMatch match = entry.pattern.match(message);
        if (!match.hasMatch())
            continue;
        // One pass, so a % in the script's own words is never taken for a place holder.
        QString text;
        const QString &form = *entry.text;
        for (qsizetype at = 0; at < form.size(); ++at) {
            // A place holder is % and a single digit, which limits a template to nine groups. A %
            // before anything else, or before a number the pattern has no group for, is copied as
            // it stands.
            const int group = at + 1 < form.size() && form[at] == QLatin1Char('%') ? form[at + 1].digitValue() : -1;
            if (group > 0 && group <= entry.pattern.captureCount()) {
                // Templates may reorder groups: "attempt to index global 'x' (a nil value)"
                // captures "global 'x'" and "nil", and "%2 (%1)" yields "nil (zmienna globalna
                // 'x')".
                text += polishPart(match.captured(group));
                // Steps over the digit; the loop's own increment steps over the %.
                ++at;
            } else {
                text += form[at];
            }
        }
        return text;
    }
    return LuaTexts::OtherMessage.arg(message);
}
