/*
 * Turns one Lua error message into Polish by matching it against a table of regular expressions
 * and filling the Polish form of the first row that fits. Messages that already carry one of the
 * module's own Polish texts leave unchanged before the table is tried. The words a pattern
 * captures go through a second, smaller translation, since Lua builds them from a few fixed
 * phrases and names. What no row fits is passed on in English behind a Polish lead-in. The only
 * state is the list of compiled patterns, made at the first message that needs it and kept for
 * later ones.
 */
#include "lua/luamessages.h"

#include "lua/luatexts.h"

#include <QRegularExpression>

namespace {

// Lua 5.1's wording, and ours; %1... are the pattern's groups in order.
struct Translation
{
    // Plain ASCII, as it is read as Latin-1, with regex signs escaped. It has to describe the
    // whole message, since it is anchored at both ends before use.
    const char *pattern;
    // May use the groups in another order, or leave some out. Only one digit is read after a %, so
    // groups 1 to 9 can be reached; a % before anything else stays as text, as in "%b".
    QString text;
};

// The rows are tried from the top and the first match wins, so a special wording stands above a
// general one that fits it too. "'=' or 'in' expected near 'x'" would also match the row for a
// single expected token, and "stack overflow (string slice too long)" the row "stack overflow.*".
// Likewise the bad argument row with "expected, got" comes before the one that takes anything in
// the brackets, or the two types would never be told apart.
const Translation kTranslations[] = {
    {R"(('.+') expected \(to close ('.+') at line (\d+)\) near (.+))",
     QStringLiteral("oczekiwano %1 (zamykającego %2 z wiersza %3) w pobliżu %4")},
    {R"('=' or 'in' expected near (.+))", QStringLiteral("oczekiwano '=' lub 'in' w pobliżu %1")},
    {R"(<name> or '\.\.\.' expected near (.+))", QStringLiteral("oczekiwano nazwy lub '...' w pobliżu %1")},
    {R"(('.+') expected near (.+))", QStringLiteral("oczekiwano %1 w pobliżu %2")},
    {R"(unexpected symbol near (.+))", QStringLiteral("nieoczekiwany symbol w pobliżu %1")},
    {R"(unexpected symbol)", QStringLiteral("nieoczekiwany symbol")},
    {R"(unfinished string near (.+))", QStringLiteral("niezakończony napis w pobliżu %1")},
    {R"(unfinished long string near (.+))", QStringLiteral("niezakończony długi napis w pobliżu %1")},
    {R"(unfinished long comment near (.+))", QStringLiteral("niezakończony długi komentarz w pobliżu %1")},
    {R"(nesting of \[\[\.\.\.\]\] is deprecated near (.+))",
     QStringLiteral("zagnieżdżone [[...]] są niedozwolone w pobliżu %1")},
    {R"(invalid long string delimiter near (.+))",
     QStringLiteral("nieprawidłowy ogranicznik długiego napisu w pobliżu %1")},
    {R"(escape sequence too large near (.+))", QStringLiteral("za duży kod znaku po \\ w pobliżu %1")},
    {R"(syntax error near (.+))", QStringLiteral("tu nie można przypisać wartości, w pobliżu %1")},
    {R"(malformed number near (.+))", QStringLiteral("błędna liczba w pobliżu %1")},
    {R"(function arguments expected near (.+))", QStringLiteral("oczekiwano argumentów funkcji w pobliżu %1")},
    {R"(no loop to break near (.+))", QStringLiteral("break poza pętlą w pobliżu %1")},
    {R"(ambiguous syntax \(function call x new statement\) near (.+))",
     QStringLiteral("niejednoznaczny zapis (wywołanie funkcji czy nowa instrukcja?) w pobliżu %1")},
    {R"(cannot use '\.\.\.' outside a vararg function near (.+))",
     QStringLiteral("'...' poza funkcją o zmiennej liczbie argumentów w pobliżu %1")},
    {R"(chunk has too many syntax levels)", QStringLiteral("zbyt głęboko zagnieżdżone bloki lub wyrażenia")},
    {R"(chunk has too many lines)", QStringLiteral("skrypt ma za dużo wierszy")},
    {R"(main function has more than (\d+) (.+))", QStringLiteral("główna część skryptu ma więcej niż %1 %2")},
    {R"(function at line (\d+) has more than (\d+) (.+))",
     QStringLiteral("funkcja z wiersza %1 ma więcej niż %2 %3")},
    {R"(too many local variables)", QStringLiteral("za dużo zmiennych lokalnych")},
    {R"(constant table overflow)", QStringLiteral("za dużo stałych w jednej funkcji")},
    {R"(code size overflow)", QStringLiteral("funkcja jest za długa")},
    {R"(control structure too long)", QStringLiteral("za długa pętla lub instrukcja warunkowa")},
    {R"(function or expression too complex)", QStringLiteral("zbyt złożona funkcja lub wyrażenie")},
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
    {R"(stack overflow \(string slice too long\))", QStringLiteral("za długi fragment napisu (string.byte)")},
    {R"(stack overflow.*)", QStringLiteral("przepełnienie stosu (rekurencja bez końca?)")},
    {R"(C stack overflow)", QStringLiteral("przepełnienie stosu (zbyt głęboko zagnieżdżone wywołania)")},
    {R"(table index is nil)", QStringLiteral("indeks tabeli jest nil")},
    {R"(table index is NaN)", QStringLiteral("indeks tabeli jest NaN")},
    {R"('for' initial value must be a number)", QStringLiteral("wartość początkowa pętli 'for' musi być liczbą")},
    {R"('for' limit must be a number)", QStringLiteral("granica pętli 'for' musi być liczbą")},
    {R"('for' step must be a number)", QStringLiteral("krok pętli 'for' musi być liczbą")},
    {R"(cannot resume dead coroutine)", QStringLiteral("nie można wznowić zakończonego współprogramu")},
    {R"(cannot resume (running|normal) coroutine)", QStringLiteral("nie można wznowić działającego współprogramu")},
    {R"(too many (arguments|results) to resume)", QStringLiteral("za dużo wartości przekazanych do współprogramu lub z niego")},
    {R"(attempt to yield from outside a coroutine)", QStringLiteral("yield poza współprogramem")},
    {R"(attempt to yield across metamethod/C-call boundary)",
     QStringLiteral("yield poza granicę metametody lub funkcji C")},
    {R"(error in error handling)", QStringLiteral("błąd w funkcji obsługi błędu")},
    {R"(assertion failed!)", QStringLiteral("warunek assert nie jest spełniony")},
    {R"('tostring' must return a string to 'print')", QStringLiteral("'tostring' musi zwrócić napis dla 'print'")},
    {R"(reader function must return a string)", QStringLiteral("funkcja czytająca dla 'load' musi zwracać napisy")},
    {R"(cannot change a protected metatable)", QStringLiteral("nie można zmienić chronionej metatabeli")},
    {R"('setfenv' cannot change environment of given object)",
     QStringLiteral("'setfenv' nie może zmienić środowiska tego obiektu")},
    {R"(invalid value \((\w+)\) at index (-?\d+) in table for 'concat')",
     QStringLiteral("nieprawidłowa wartość (%1) pod indeksem %2 tabeli dla 'concat'")},
    {R"(wrong number of arguments to 'insert')", QStringLiteral("zła liczba argumentów funkcji 'insert'")},
    {R"(wrong number of arguments)", QStringLiteral("zła liczba argumentów")},
    {R"(invalid order function for sorting)", QStringLiteral("nieprawidłowa funkcja porównująca dla 'sort'")},
    {R"(invalid option (.+) to 'format')", QStringLiteral("nieznana opcja %1 funkcji 'format'")},
    {R"(invalid format \(repeated flags\))", QStringLiteral("nieprawidłowy format (powtórzone znaczniki)")},
    {R"(invalid format \(width or precision too long\))",
     QStringLiteral("nieprawidłowy format (szerokość lub dokładność ma więcej niż 2 cyfry)")},
    {R"(invalid replacement value \(a (\w+)\))", QStringLiteral("nieprawidłowa wartość zastępująca (%1)")},
    {R"(too many captures)", QStringLiteral("za dużo nawiasów we wzorcu (najwięcej 32)")},
    {R"(invalid capture index)", QStringLiteral("nieprawidłowy numer nawiasu we wzorcu")},
    {R"(invalid pattern capture)", QStringLiteral("nieprawidłowy nawias we wzorcu")},
    {R"(unfinished capture)", QStringLiteral("niezamknięty nawias we wzorcu")},
    {R"(unbalanced pattern)", QStringLiteral("niepełne %b we wzorcu")},
    {R"(malformed pattern \(ends with '%'\))", QStringLiteral("błędny wzorzec (kończy się znakiem '%')")},
    {R"(malformed pattern \(missing '\]'\))", QStringLiteral("błędny wzorzec (brak ']')")},
    {R"(missing '\[' after '%f' in pattern)", QStringLiteral("brak '[' po '%f' we wzorcu")},
};

// What Lua says of an argument, or of what a function has too many of, said in Polish.
const std::pair<const char *, QString> kPhrases[] = {
    {"index out of range", QStringLiteral("indeks poza zakresem")},
    {"interval is empty", QStringLiteral("pusty przedział")},
    {"invalid value", QStringLiteral("nieprawidłowa wartość")},
    {"base out of range", QStringLiteral("podstawa poza zakresem")},
    {"value expected", QStringLiteral("oczekiwano wartości")},
    {"no value", QStringLiteral("brak wartości")},
    {"nil or table expected", QStringLiteral("oczekiwano nil lub tabeli")},
    {"Lua function expected", QStringLiteral("oczekiwano funkcji Lua")},
    {"coroutine expected", QStringLiteral("oczekiwano współprogramu")},
    {"level must be non-negative", QStringLiteral("poziom nie może być ujemny")},
    {"invalid level", QStringLiteral("nieprawidłowy poziom")},
    {"string/function/table expected", QStringLiteral("oczekiwano napisu, funkcji lub tabeli")},
    {"local variables", QStringLiteral("zmiennych lokalnych")},
    {"upvalues", QStringLiteral("zmiennych zewnętrznych")},
    {"variables in assignment", QStringLiteral("zmiennych w przypisaniu")},
    {"items in a constructor", QStringLiteral("elementów w konstruktorze tabeli")},
};

// How Lua names what held the value, as the Polish text names it.
const std::pair<const char *, QString> kHolders[] = {
    {"global", QStringLiteral("zmienna globalna")}, {"local", QStringLiteral("zmienna lokalna")},
    {"field", QStringLiteral("pole")},              {"method", QStringLiteral("metoda")},
    {"upvalue", QStringLiteral("zmienna zewnętrzna")},
};

// Puts one captured piece into Polish. A piece that is none of the known phrases or names, such as
// a type name, a number or a token of the script, comes back as it was, so it is harmless to call
// this for each group.
QString polishPart(QString part)
{
    for (const auto &[english, polish] : kPhrases) {
        if (part == QLatin1String(english))
            return polish;
    }
    // The quotes go with it, as the end of the file is no text of the script: "near '<eof>'" ends
    // as "w pobliżu końca pliku".
    part.replace(QLatin1String("'<eof>'"), QStringLiteral("końca pliku"));
    for (const auto &[english, polish] : kHolders) {
        // The space and the opening quote belong to the test, so a piece that only begins with the
        // same letters is left alone.
        const QString word = QLatin1String(english) + QLatin1String(" '");
        // Steps back over the space and the quote to keep them: for "global 'foo'" the word is 8
        // long, mid(6) gives " 'foo'", and the result is "zmienna globalna 'foo'".
        if (part.startsWith(word))
            return polish + part.mid(word.size() - 2);
    }
    return part;
}

// A row of kTranslations made ready for matching.
struct Compiled
{
    QRegularExpression pattern;
    // Not owned: points into kTranslations, which lives as long as the program.
    const QString *text;
};

// The list keeps the order of kTranslations, on which the choice of a row depends.
const std::vector<Compiled> &compiled()
{
    // A function's static is built once, even when two threads come here first together, and a
    // program that meets no Lua error never pays for compiling the patterns.
    static const std::vector<Compiled> table = [] {
        std::vector<Compiled> list;
        // By reference, for the address of t.text is kept: that of a copy would dangle after its
        // turn of the loop.
        for (const Translation &t : kTranslations)
            // A token near an error may span lines (a long string).
            list.push_back({QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(t.pattern)),
                                               QRegularExpression::DotMatchesEverythingOption),
                            &t.text});
        return list;
    }();
    return table;
}

// Tells whether the message holds a text of ours that needs no translation. NumberOutOfRange is
// left out on purpose: it comes wrapped in Lua's English "bad argument" message, which the table
// must still translate, and polishPart lets the Polish reason inside through.
bool isOurOwn(const QString &message)
{
    for (const char *own : {LuaTexts::Precompiled, LuaTexts::TableTooDeep, LuaTexts::ResultTooLarge,
                            LuaTexts::TooManyToUnpack, LuaTexts::PatternTooComplex}) {
        // Searched for rather than compared, so words put before or after our text do not hide it.
        // The constants are UTF-8 bytes, hence the conversion.
        if (message.contains(QString::fromUtf8(own)))
            return true;
    }
    return false;
}

} // namespace

// For example "attempt to call global 'foo' (a nil value)" gives the groups "global 'foo'" and
// "nil"; the form "próba wywołania wartości %2 (%1)" turns them round into "próba wywołania
// wartości nil (zmienna globalna 'foo')".
QString polishLuaMessage(const QString &message)
{
    // Has to come before the table: no row fits these texts, so they would end up behind "Błąd
    // Lua: " as if they were Lua's.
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
            // The group's number when a % and a digit stand here, otherwise -1. The bound is
            // tested first, so a % at the very end of the form does not read past it.
            const int group = at + 1 < form.size() && form[at] == QLatin1Char('%') ? form[at + 1].digitValue() : -1;
            // A number the pattern has no group for is copied as text, as is %0.
            if (group > 0 && group <= entry.pattern.captureCount()) {
                text += polishPart(match.captured(group));
                // Passes the digit; the loop's own step then passes on to what follows it.
                ++at;
            } else {
                text += form[at];
            }
        }
        return text;
    }
    // The message goes in whole, so its quoted names and '<eof>' stay in Lua's wording here.
    return LuaTexts::OtherMessage.arg(message);
}
