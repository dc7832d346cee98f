/*
 * Tests the check that reads a mission script and reports slips in it: unknown or out-of-range
 * fields of the table given to the game, globals read but never set, and globals set but never
 * read. The end-to-end tests feed a whole script to checkMissionScriptFields and compare line and
 * text of the findings in order. The narrower ones take the stages apart: scriptGlobals or
 * loadedChunkGlobals list the uses, firstGlobalUses trims them to a budget, runMissionScript
 * returns them in a MissionRun, and checkMissionFields judges that run. Slow, plain versions of
 * the trimming and of the nearest-name search serve as the yardstick for the fast ones. The last
 * tests cover the campaign report and the help text of fields.
 */
#include "campaigns/campaigncheck.h"
#include "campaigns/checktexts.h"
#include "campaigns/fieldcheck.h"
#include "lua/luaglobals.h"
#include "lua/scriptchecker.h"
#include "testhelpers.h"
#include "wizard/missionscript.h"
#include "wizard/wizardhints.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// A mission script whose LoadMission sets these lines (from line 3 on) and hands NewMission to the game.
QByteArray mission(const QByteArray &body)
{
    return "function LoadMission(MissionID)\r\n\tNewMission = {}\r\n" + body
           + "\r\n\tAIM_AddMission (NewMission)\r\nend\r\n";
}

// Gives one string a use, such as "2 set f", so that a comparison covers line, direction, name and
// order at once.
QStringList listed(const QList<GlobalUse> &uses)
{
    QStringList list;
    for (const GlobalUse &use : uses)
        list << QString::number(use.line) + (use.set ? " set " : " get ") + QString::fromUtf8(use.name);
    return list;
}

// Leaves out the kind of a finding, so tests that care about it filter on the kind themselves. The
// order of the findings is kept and therefore tested.
QStringList texts(const QList<FieldFinding> &findings)
{
    QStringList list;
    for (const FieldFinding &finding : findings)
        list << QString::number(finding.line) + ": " + finding.text;
    return list;
}

// Of each name its earliest read and its earliest set, taken the long way from what they mean:
// the names in the order they first come while their bytes fit the budget, each with the
// smallest line any of its uses has (0 when none has one).
QList<GlobalUse> firstUsesByHand(const QList<GlobalUse> &uses, qsizetype budget)
{
    // A read and a set of one name are different uses, so a name can take two places in the
    // result.
    const auto same = [](const GlobalUse &a, const GlobalUse &b) { return a.name == b.name && a.set == b.set; };
    QList<GlobalUse> first;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < uses.size(); ++i) {
        // Skipping a repeat before its bytes are added means that only the first use of each kind
        // costs budget.
        if (std::any_of(uses.cbegin(), uses.cbegin() + i, [&](const GlobalUse &earlier) { return same(earlier, uses[i]); }))
            continue;
        bytes += uses[i].name.size() + GlobalUseBytes;
        // Stops for good at the first use that does not fit. A shorter name further on is not
        // squeezed in, so the result is a prefix of the unbounded list.
        if (bytes > budget)
            break;
        int line = 0;
        for (const GlobalUse &use : uses) {
            if (same(use, uses[i]) && use.line > 0 && (line == 0 || use.line < line))
                line = use.line;
        }
        first.append({uses[i].name, line, uses[i].set});
    }
    return first;
}

// A run that defined LoadMission and used these names, as the checker sends them.
MissionRun runWithNames(const QList<GlobalUse> &uses)
{
    MissionRun run;
    // Without this flag a run that ended with no error would count as a script that offers nothing
    // to check, and no name would be reported.
    run.hasLoadMission = true;
    run.globals = uses;
    return run;
}

// The names set on lines 1.. and the names read after them, one use a line.
QList<GlobalUse> setThenRead(const QStringList &set, const QStringList &read)
{
    QList<GlobalUse> uses;
    for (const QString &name : set)
        uses.append({name.toUtf8(), int(uses.size()) + 1, true});
    for (const QString &name : read)
        uses.append({name.toUtf8(), int(uses.size()) + 1, false});
    return uses;
}

// What a slip of the keyboard may have meant, found the plain way: every known name compared
// with the whole of the unknown one.
QString nearestByHand(const QString &name, const QStringList &known)
{
    // Edit distance with case ignored: each inserted, dropped or replaced letter costs one. A
    // single row of the table is kept and rewritten for each letter of x. "Licznek" and "Licznik"
    // give 1, "licznik" and "Licznik" give 0.
    const auto distance = [](const QString &a, const QString &b) {
        const QString x = a.toLower();
        const QString y = b.toLower();
        QList<int> row(y.size() + 1);
        for (int j = 0; j <= y.size(); ++j)
            row[j] = j;
        for (int i = 1; i <= x.size(); ++i) {
            // Keeps the previous row's value for column j - 1, which the loop has already
            // overwritten by the time it is needed for a replacement.
            int diagonal = row[0];
            row[0] = i;
            for (int j = 1; j <= y.size(); ++j) {
                const int above = row[j];
                row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
                diagonal = above;
            }
        }
        return row[y.size()];
    };
    // One key may be wrong for each four letters, but at least one and at most three: 3 and 7
    // letters allow 1, 10 allow 2, 12 and more allow 3.
    const int allowed = std::clamp(int(name.size()) / 4, 1, 3);
    QString best;
    // Starting one above the limit lets the single comparison below enforce both the limit and the
    // improvement.
    int bestDistance = allowed + 1;
    for (const QString &candidate : known) {
        // The name itself is no suggestion; giving it the present best distance makes it fail the
        // comparison. A name that differs only in case is compared as usual and gets 0.
        const int d = candidate == name ? bestDistance : distance(name, candidate);
        // Strictly less, so of two equally near names the earlier in the list stays. The order of
        // the known names is thus part of the result.
        if (d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    return best;
}

// Builds the expected text from the same templates the checker uses, leaving out the question when
// there is nothing near.
QString undefinedText(const QString &name, const QString &nearest)
{
    return CheckTexts::UndefinedName.arg(name) + (nearest.isEmpty() ? QString() : CheckTexts::DidYouMean.arg(nearest));
}

// A script of countless names in one of the shapes that make a search for near names slow.
QByteArray countlessNames(const QByteArray &shape)
{
    QByteArray script;
    QByteArray reads;
    // A fixed seed makes the same names on each run, so a failure can be repeated. The unsigned
    // arithmetic wraps by definition.
    quint32 seed = 12345;
    const auto random = [&seed](int size) {
        QByteArray name = "n";
        for (int i = 1; i < size; ++i) {
            seed = seed * 1103515245u + 12345u;
            // Takes the upper bits, as the low bits of such a generator repeat after a short
            // period.
            name += "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"[(seed >> 16) % 52];
        }
        return name;
    };
    for (int i = 0; i < 30000; ++i) {
        // Five digits hold the whole range up to 29999, so the padding gives all names of one
        // shape the same length and length alone rules out no pair.
        const QByteArray number = QByteArray::number(i).rightJustified(5, '0');
        // Set00012 and Sat00012 differ in one letter, and eight letters allow two, so each read
        // has a name near it.
        if (shape == "one key apart") {
            script += "Set" + number + " = 1\n";
            reads += "  Sat" + number + ",\n";
        } else if (shape == "far apart, same length") {
            // Alpha and Omega differ in four of five letters while ten letters allow two changes,
            // so the pair with the same number is already too far apart.
            script += "Alpha" + number + " = 1\n";
            reads += "  Omega" + number + ",\n";
        } else {
            script += random(12) + " = 1\n";
            reads += "  " + random(12) + ",\n";
        }
    }
    // The unknown names stand as values in a table constructor, where reading a name that holds
    // nil does no harm, so the run still reaches AIM_AddMission.
    return script + "function LoadMission(id)\n  local t = {\n" + reads + "  }\n  AIM_AddMission({Typ = 1})\nend\n";
}

// Every field the wizard can write, with values inside their ranges.
MissionWizardValues everyField()
{
    // A field added to MissionWizardValues has to be given a value here too; otherwise the "every
    // field" row tests it only at its start value.
    MissionWizardValues v;
    v.ComboBox1 = 8;
    v.SpinEdit1 = 32;
    v.SpinEdit2 = 5;
    v.SpinEdit4 = 5000;
    v.SpinEdit5 = 32;
    v.SpinEdit6 = 3;
    v.SpinEdit9 = 12250;
    v.SpinEdit10 = 13450;
    v.SpinEdit12 = 16;
    v.ComboBox2 = 16;
    v.SpinEdit11 = 3;
    v.CheckBox1 = true;
    v.SpinEdit8 = 1;
    v.SpinEdit7 = 4;
    v.ListBox1 = QStringList{"1200", "1450"};
    v.ListBox2 = QStringList{"500000000"};
    v.ListBox3 = QStringList{"0"};
    v.GusQuoteNumWin = v.GusQuoteNumLos = v.GusQuoteNum = v.CarpQuoteNum = 500000;
    v.GusNumQuotesWin = v.GusNumQuotesLos = v.GusNumQuotes = v.CarpNumQuotes = 1;
    v.GroupBox5Enabled = true;
    v.ZadanieA = 254;
    v.ZadanieB = 1;
    v.ZadanieSpecjalneEnabled = true;
    v.ZadanieSpecjalne = 3;
    v.GusQuoteNumBox = 10;
    v.GusNumQuotesBox = 5000000;
    v.CheckBox4 = true;
    v.ZadanieTekstA = v.ZadanieTekstB = v.ZadanieText = 0;
    v.WinMissionActionID1 = 0;
    v.LosMissionActionID1 = 50000000;
    v.EndTurnValue = 50000000;
    v.EndCampaign = true;
    v.TypEndGame = 2;
    v.EndScreenLosIDEnabled = v.EndScreenWinIDEnabled = true;
    v.EndScreenLosID = v.EndScreenWinID = 50000000;
    v.SpinEdit15 = 254;
    v.SpinEdit16 = 254;
    v.SpinEdit17 = 254;
    v.SpinEdit18 = 254;
    return v;
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table of
// rows for the slot of the same name without the ending. That slot then runs once a row and picks
// its columns by name with QFETCH, so the names and types of the columns must match on both sides.
class TestFieldCheck : public QObject
{
    Q_OBJECT

private slots:
    // The scripts come from the wizard's own writer rather than from text typed here, so a change
    // in what it writes reaches the check without touching these rows.
    void wizardScriptsHaveNoFindings_data()
    {
        QTest::addColumn<QByteArray>("script");
        MissionWizardValues type1;
        type1.ComboBox1 = 1;
        QTest::newRow("type 1, start values") << missionScriptBytes(type1);
        QTest::newRow("every field") << missionScriptBytes(everyField());
        MissionWizardValues type7;
        type7.ComboBox1 = 7;
        type7.SpinEdit1 = 4;
        type7.CheckBox2 = true;
        type7.CheckBox3 = true;
        QTest::newRow("type 7, equipment in base") << missionScriptBytes(type7);
    }

    // Holds the wizard and the checker together: if one gets a field or a range the other does not
    // know, a finding turns up here.
    void wizardScriptsHaveNoFindings()
    {
        QFETCH(QByteArray, script);
        QCOMPARE(texts(checkMissionScriptFields(script, 3)), QStringList());
    }

    void findings_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("typo") << mission("\tNewMission.Typ = 1\r\n\tNewMission.Mony = 5000")
                              << QStringList{"4: Nieznane pole NewMission.Mony (czy chodziło o Money?)"};
        // Lua tells typ from Typ, so this is an unknown field, while the search for near names
        // ignores case and finds Typ at distance 0. That Typ itself is never set brings no finding
        // of its own.
        QTest::newRow("case") << mission("\tNewMission.typ = 1")
                              << QStringList{"3: Nieznane pole NewMission.typ (czy chodziło o Typ?)"};
        QTest::newRow("nothing near") << mission("\tNewMission.Typ = 1\r\n\tNewMission.Zupelnie = 1")
                                      << QStringList{"4: Nieznane pole NewMission.Zupelnie"};
        // The number at the end is carried into the suggestion: Waypont2 leads to Waypoint2, not
        // to the bare list name.
        QTest::newRow("numbered typo") << mission("\tNewMission.Typ = 1\r\n\tNewMission.Waypont2 = 100")
                                       << QStringList{"4: Nieznane pole NewMission.Waypont2 (czy chodziło o Waypoint2?)"};
        // The numbered names begin at 1, so 0 makes the field unknown. No suggestion is given,
        // though Waypoint1 is only one key away.
        QTest::newRow("point list from 1") << mission("\tNewMission.Typ = 1\r\n\tNewMission.Waypoint0 = 100")
                                           << QStringList{"4: Nieznane pole NewMission.Waypoint0"};
        QTest::newRow("mission above 254") << mission("\tNewMission.Typ = 1\r\n\tNewMission.NextMission = 300")
                                           << QStringList{"4: Wartość 300 poza zakresem 0..254"};
        QTest::newRow("not set is no value") << mission("\tNewMission.Typ = 1\r\n\tNewMission.ButtonBoxA = -1")
                                             << QStringList{"4: Wartość -1 poza zakresem 0..5000000"};
        // The type of the value decides: a string is refused even where its letters spell a number
        // within the range.
        QTest::newRow("text for a number") << mission("\tNewMission.Typ = 1\r\n\tNewMission.Money = \"5000\"")
                                           << QStringList{"4: Wartość \"5000\" nie jest liczbą"};
        // A CP1250 script's text is shown in its own letters.
        QTest::newRow("cp1250 text for a number")
            << mission("\tNewMission.Typ = 1\r\n\tNewMission.Money = \"\xbf\xf3\xb3w\"")
            << QStringList{"4: Wartość \"żółw\" nie jest liczbą"};
        // 2.5 lies within 0..32, so the fraction is what gets reported, not the range.
        QTest::newRow("fraction") << mission("\tNewMission.Typ = 1\r\n\tNewMission.NumTroops = 2.5")
                                  << QStringList{"4: Wartość 2.5 nie jest liczbą całkowitą"};
        // The value is far beyond what an integer type holds, yet it must come out as a range
        // finding with the number in readable form.
        QTest::newRow("huge") << mission("\tNewMission.Typ = 1\r\n\tNewMission.Money = 1e300")
                              << QStringList{"4: Wartość 1e+300 poza zakresem 0..50000000"};
        QTest::newRow("not a flag") << mission("\tNewMission.Typ = 1\r\n\tNewMission.MissionOK = 1")
                                    << QStringList{"4: Wartość 1 nie jest wartością true ani false"};
        QTest::newRow("table") << mission("\tNewMission.Typ = 1\r\n\tNewMission.Money = {}")
                               << QStringList{"4: Wartość tabela nie jest liczbą"};
        QTest::newRow("no type chosen") << mission("\tNewMission.Typ = 0") << QStringList{"3: Wartość 0 poza zakresem 1..12"};
        // Two slips give two findings in line order, each with the range of its own field.
        QTest::newRow("drop-down items") << mission("\tNewMission.Typ = 1\r\n\tNewMission.MercItemsY = 17\r\n\tNewMission.TypEndGame = 3")
                                         << QStringList{"4: Wartość 17 poza zakresem 0..16", "5: Wartość 3 poza zakresem 0..2"};
        // The range of Value1 depends on Typ in the same table: 5 is too high for type 7, whose
        // range is 1..4, while type 9 takes 32.
        QTest::newRow("range of the type") << mission("\tNewMission.Typ = 7\r\n\tNewMission.Value1 = 5")
                                           << QStringList{"4: Wartość 5 poza zakresem 1..4"};
        QTest::newRow("civilians") << mission("\tNewMission.Typ = 9\r\n\tNewMission.Value1 = 32\r\n\tNewMission.Value2 = 33")
                                   << QStringList{"5: Wartość 33 poza zakresem 1..32"};
        // The last mission type has a first field of its own range and no second one.
        QTest::newRow("last type, first field above its range")
            << mission("\tNewMission.Typ = 12\r\n\tNewMission.Value1 = 500000001")
            << QStringList{"4: Wartość 500000001 poza zakresem 0..500000000"};
        QTest::newRow("last type, first field below its range")
            << mission("\tNewMission.Typ = 12\r\n\tNewMission.Value1 = -1") << QStringList{"4: Wartość -1 poza zakresem 0..500000000"};
        // The first value is the upper bound itself. The second field has no range for this type,
        // so 99 passes without a finding.
        QTest::newRow("last type, both fields within") << mission("\tNewMission.Typ = 12\r\n\tNewMission.Value1 = 500000000\r\n"
                                                                 "\tNewMission.Value2 = 99")
                                                       << QStringList();
        QTest::newRow("point lists of four-digit numbers")
            << mission("\tNewMission.Typ = 11\r\n\tNewMission.Waypoint1000 = 100\r\n\tNewMission.InsertAltMercGridNo9999 = 5")
            << QStringList();
        QTest::newRow("point entry") << mission("\tNewMission.Typ = 11\r\n\tNewMission.InsertAltMercGridNo3 = -5")
                                     << QStringList{"4: Wartość -5 poza zakresem 0..500000000"};
        // The misspelt call is found as a global that is read and that nothing sets, and the
        // functions the game offers are among the names suggested.
        QTest::newRow("call typo") << mission("\tNewMission.Typ = 1\r\n\tAIM_AddMision(NewMission)")
                                   << QStringList{"4: Nieznana nazwa AIM_AddMision: skrypt jej używa, ale nic jej nie nadaje "
                                                  "(czy chodziło o AIM_AddMission?)"};
        // Assigning to a field first reads the global that holds the table, so the slip is an
        // unknown name and not an unknown field of NewMission.
        QTest::newRow("NewMission typo") << mission("\tNewMission.Typ = 1\r\n\tNewMision.Money = 5")
                                         << QStringList{"4: Nieznana nazwa NewMision: skrypt jej używa, ale nic jej nie "
                                                        "nadaje (czy chodziło o NewMission?)"};
        QTest::newRow("set, never read") << ("Licznik = 1\r\n" + mission("\tNewMission.Typ = 1"))
                                         << QStringList{"1: Zmienna globalna Licznik jest ustawiana, ale nigdzie nie czytana"};
        // Pomoc has to be called before the assignment, since only then does Licznik hold 2, a
        // valid Typ. Set and read sit in different functions, which shows that uses are matched
        // over the whole script.
        QTest::newRow("set in a function, read in another")
            << ("function Pomoc() Licznik = 2 end\r\n" + mission("\tPomoc()\r\n\tNewMission.Typ = Licznik"))
            << QStringList();
    }

    void findings()
    {
        QFETCH(QByteArray, script);
        QFETCH(QStringList, expected);
        QCOMPARE(texts(checkMissionScriptFields(script, 1)), expected);
    }

    // Fields made at run time are judged by what the table holds when the game gets it.
    void fieldsMadeAtRunTime_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QStringList>("expected");
        // The name Mony never stands in the text as one word, so only a look at the finished table
        // can find it.
        QTest::newRow("joined name") << mission("\tNewMission.Typ = 1\r\n\tNewMission[\"Mo\"..\"ny\"] = 5")
                                     << QStringList{"4: Nieznane pole NewMission.Mony (czy chodziło o Money?)"};
        // The field takes 20, 40 and 60 in turn. 40 is too high as well, but only the value left
        // at the end is judged, so there is one finding.
        QTest::newRow("loop") << mission("\tNewMission.Typ = 1\r\n\tfor i = 1, 3 do\r\n\t\tNewMission.NumTroops = i * 20\r\n\tend")
                              << QStringList{"5: Wartość 60 poza zakresem 0..32"};
        // i - 2 gives -1, 0 and 1 for Waypoint1 to Waypoint3, and only the first falls below the
        // range.
        QTest::newRow("numbered in a loop") << mission("\tNewMission.Typ = 11\r\n\tfor i = 1, 3 do NewMission[\"Waypoint\" .. i] = i - 2 end")
                                            << QStringList{"4: Wartość -1 poza zakresem 0..500000000"};
        QTest::newRow("through a function")
            << ("local function set(k, v)\r\n\tNewMission[k] = v\r\nend\r\n"
                + mission("\tNewMission.Typ = 1\r\n\tset(\"Mony\", 5)"))
            << QStringList{"2: Nieznane pole NewMission.Mony (czy chodziło o Money?)"};
        // Fields given in a constructor have no assignment of their own, so the finding takes the
        // line on which the finished table reaches NewMission.
        QTest::newRow("constructor") << QByteArray("function LoadMission(id)\r\n\tNewMission =\r\n\t{ Typ = 1, Mony = 5 }\r\n"
                                                   "\tAIM_AddMission(NewMission)\r\nend\r\n")
                                     << QStringList{"3: Nieznane pole NewMission.Mony (czy chodziło o Money?)"};
        QTest::newRow("rawset") << mission("\tNewMission.Typ = 1\r\n\trawset(NewMission, \"Mony\", 5)")
                                << QStringList{"2: Nieznane pole NewMission.Mony (czy chodziło o Money?)"};
        QTest::newRow("own metatable")
            << mission("\tNewMission = setmetatable({}, {__newindex = function(t, k, v) rawset(t, k, v) end})\r\n"
                       "\tNewMission.Typ = 1\r\n\tNewMission.Mony = 5")
            << QStringList{"3: Nieznane pole NewMission.Mony (czy chodziło o Money?)"};
        QTest::newRow("number key") << mission("\tNewMission.Typ = 1\r\n\tNewMission[1] = 5")
                                    << QStringList{"4: Nieznane pole NewMission.1"};
        QTest::newRow("globals' metatable taken away")
            << mission("\tsetmetatable(_G, nil)\r\n\tNewMission = {}\r\n\tNewMission.Typ = 1\r\n\tNewMission.Mony = 5")
            << QStringList{"2: Nieznane pole NewMission.Mony (czy chodziło o Money?)"};
        // The table never passes through a global, so the line is that of the AIM_AddMission call.
        // The text says NewMission.Mony even though the script calls the table m.
        QTest::newRow("local table") << QByteArray("function LoadMission(id)\r\n\tlocal m = {}\r\n\tm.Mony = 5\r\n"
                                                   "\tAIM_AddMission(m)\r\nend\r\n")
                                     << QStringList{"4: Nieznane pole NewMission.Mony (czy chodziło o Money?)"};
        // The run is cut short before the table is handed over, so Mony is not reported: a
        // half-built table is not judged.
        QTest::newRow("endless loop") << mission("\tNewMission.Mony = 1\r\n\twhile true do end") << QStringList();
    }

    void fieldsMadeAtRunTime()
    {
        QFETCH(QByteArray, script);
        QFETCH(QStringList, expected);
        QCOMPARE(texts(checkMissionScriptFields(script, 1)), expected);
    }

    // A set names the line where its assignment starts, a read the first line that reads the
    // name, wherever in the text the compiler put it.
    void linesOfNames_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QStringList>("expected");
        // Adds a valid LoadMission without findings of its own, so that what a row expects comes
        // only from the text in front of it.
        const QByteArray load = "function LoadMission(id)\n  AIM_AddMission({Typ = 1})\nend\n";
        const QString helper = CheckTexts::UnusedName.arg("Helper");
        QTest::newRow("table over lines") << ("Helper = {\n  a = 1,\n  b = 2\n}\n" + load) << QStringList{"1: " + helper};
        QTest::newRow("value on the next line") << ("Helper =\n  5\n" + load) << QStringList{"1: " + helper};
        QTest::newRow("second of two") << ("x, Helper =\n  1,\n  2\nprint(x)\n" + load) << QStringList{"1: " + helper};
        // Lua takes a lone carriage return as a line end, so the lines must be counted the same
        // way.
        QTest::newRow("CR line ends") << ("Helper = {\r  a = 1\r}\r" + load) << QStringList{"1: " + helper};
        QTest::newRow("named in a string and a comment first")
            << ("local s = 'Helper' -- Helper\nHelper = {\n}\n" + load) << QStringList{"2: " + helper};
        QTest::newRow("a key of its own table") << ("Helper = {\n  Helper = 1,\n  t = { Helper = 2 }\n}\n" + load)
                                                << QStringList{"1: " + helper};
        // t.Helper is nil, so the call t:Helper() fails while the script runs. The names are known
        // from the compile and the finding is made all the same.
        QTest::newRow("a field of another table") << ("t = {}\nHelper = t.Helper or {\n  t:Helper()\n}\n" + load)
                                                  << QStringList{"2: " + helper};
        QTest::newRow("long string") << ("Helper = [==[\nHelper\n]]\nHelper ]==]\n" + load) << QStringList{"1: " + helper};
        QTest::newRow("function") << ("function Helper()\n  return 1\nend\n" + load) << QStringList{"1: " + helper};
        QTest::newRow("first of two sets") << ("function f()\n  Helper = {\n  }\nend\nf()\nHelper = 2\n" + load)
                                           << QStringList{"2: " + helper};
        QTest::newRow("read first in a nested function")
            << ("function f()\n  return Missing\nend\nprint(Missing, f)\n" + load)
            << QStringList{"2: " + CheckTexts::UndefinedName.arg("Missing")};
    }

    void linesOfNames()
    {
        QFETCH(QByteArray, script);
        QFETCH(QStringList, expected);
        QCOMPARE(texts(checkMissionScriptFields(script, 1)), expected);
    }

    // Names come from the compile: a script that fails before LoadMission exists has them all
    // the same; one that runs through without LoadMission gives the game nothing to check.
    void namesOfAScriptThatFails_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("error before LoadMission")
            << QByteArray("Pomocnik = 1\nerror('x')\nfunction LoadMission(id)\n  AIM_AddMission({Typ = Nieznana})\nend\n")
            << QStringList{"1: " + CheckTexts::UnusedName.arg("Pomocnik"), "4: " + CheckTexts::UndefinedName.arg("Nieznana")};
        QTest::newRow("call of a slip at the top")
            << QByteArray("prnt('x')\nfunction LoadMission(id)\n  AIM_AddMission({Typ = 1})\nend\n")
            << QStringList{"1: " + undefinedText("prnt", "print")};
        // The run never gets past the loop and has to be stopped from outside, yet the names are
        // there.
        QTest::newRow("endless loop at the top")
            << QByteArray("Licznik = 0\nwhile true do end\n") << QStringList{"1: " + CheckTexts::UnusedName.arg("Licznik")};
        // Licznik is never read and Brak never set, but neither is reported, as the run ended
        // without an error and without LoadMission.
        QTest::newRow("no LoadMission, no error") << QByteArray("Licznik = 0\nprint(Brak)\n") << QStringList();
    }

    void namesOfAScriptThatFails()
    {
        QFETCH(QByteArray, script);
        QFETCH(QStringList, expected);
        QCOMPARE(texts(checkMissionScriptFields(script, 1)), expected);
    }

    // The index finds what comparing every known name would: the nearest, whatever the case, and
    // of two as near the one offered first, then the one the script sets first.
    void nearestNames_data()
    {
        QTest::addColumn<QStringList>("set");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("expected");
        QTest::newRow("case only") << QStringList{"Licznik"} << "licznik" << "Licznik";
        QTest::newRow("one key") << QStringList{"Licznik", "Licznok"} << "Licznek" << "Licznik";
        // Nine letters allow two changes. Punktacie needs both and Punktacji only one, so the
        // later name wins.
        QTest::newRow("nearer wins over earlier") << QStringList{"Punktacie", "Punktacji"} << "Punktacja" << "Punktacji";
        // Both names are one key from pront. Names the sandbox offers come before those the script
        // sets, so print is taken.
        QTest::newRow("offered before set") << QStringList{"prant"} << "pront" << "print";
        QTest::newRow("set first among equals") << QStringList{"Bbc", "Abc"} << "Xbc" << "Bbc";
        QTest::newRow("too far for a short name") << QStringList{"Abcd"} << "Axyd" << "";
        // Ten letters allow two changes, but three letters are missing, so there is no suggestion.
        QTest::newRow("three keys in a long name") << QStringList{"WaypointCount"} << "WayPontCnt" << "";
        QTest::newRow("three keys in a longer name") << QStringList{"WaypointCounter"} << "WaypontCountr" << "WaypointCounter";
        QTest::newRow("longer by the allowed") << QStringList{"Licznik12"} << "Licznik" << "";
        QTest::newRow("shorter, one key") << QStringList{"Liczni"} << "Licznik" << "Liczni";
        // Six letters allow one change. Stan1 needs two; Stany and Stanx need one each, and Stany
        // is set first.
        QTest::newRow("a start shared by many") << QStringList{"Stan1", "Stan2", "Stany", "Stanx", "Xstan"} << "Stanxy"
                                                << "Stany";
    }

    void nearestNames()
    {
        QFETCH(QStringList, set);
        QFETCH(QString, read);
        QFETCH(QString, expected);
        // The run is made by hand and the script text left empty, so the search is tested without
        // Lua taking part.
        const QList<FieldFinding> found = checkMissionFields(QByteArray(), runWithNames(setThenRead(set, {read})));
        QStringList undefined;
        for (const FieldFinding &finding : found) {
            // The names in the set list are never read and bring findings of their own, which have
            // to be left out here.
            if (finding.kind == FieldFinding::Kind::UndefinedName)
                undefined << finding.text;
        }
        QCOMPARE(undefined, QStringList{undefinedText(read, expected)});
    }

    // Many names alike, over a small alphabet so that near names abound: each suggestion is the
    // one the plain comparison of all names gives.
    void nearestNamesAgreeWithComparingAll()
    {
        quint32 seed = 7;
        const auto random = [&seed] {
            QString name;
            seed = seed * 1103515245u + 12345u;
            // Lengths run from 2 to 14, which covers all three limits, from one allowed change to
            // three.
            const int size = 2 + int((seed >> 16) % 13);
            for (int i = 0; i < size; ++i) {
                seed = seed * 1103515245u + 12345u;
                name += QLatin1Char("abAB_"[(seed >> 16) % 5]);
            }
            return name;
        };
        QStringList set;
        QStringList read;
        for (int i = 0; i < 400; ++i)
            set << random();
        for (int i = 0; i < 400; ++i) {
            const QString name = random();
            // A name that is also set would not be unknown, and a second read of one name would
            // bring no second finding; either would upset the pairing with the expected list.
            if (!set.contains(name) && !read.contains(name))
                read << name;
        }
        // Keeps the first of equal names, so the order that settles ties stays as it was.
        set.removeDuplicates();
        const QList<FieldFinding> found = checkMissionFields(QByteArray(), runWithNames(setThenRead(set, read)));
        // The order matters: names the sandbox offers come first and then the script's own, as the
        // plain search takes the earlier of two equally near names.
        const QStringList known = sandboxGlobalNames() + set;
        QStringList expected;
        for (const QString &name : read)
            expected << undefinedText(name, nearestByHand(name, known));
        QStringList undefined;
        for (const FieldFinding &finding : found) {
            if (finding.kind == FieldFinding::Kind::UndefinedName)
                undefined << finding.text;
        }
        QCOMPARE(undefined, expected);
    }

    // Tens of thousands of names read beside tens of thousands set: the check ends after a
    // bounded amount of work. Names that start alike all get their suggestion; where the budget
    // runs out one finding says so and those after it get none.
    void countlessNamesAreCheckedInBoundedWork_data()
    {
        QTest::addColumn<QByteArray>("shape");
        QTest::addColumn<bool>("suggested");
        QTest::newRow("one key apart") << QByteArray("one key apart") << true;
        QTest::newRow("far apart, same length") << QByteArray("far apart, same length") << false;
        QTest::newRow("random") << QByteArray("random") << false;
    }

    void countlessNamesAreCheckedInBoundedWork()
    {
        QFETCH(QByteArray, shape);
        QFETCH(bool, suggested);
        const QByteArray script = countlessNames(shape);
        LuaLimits limits;
        // Generous on purpose, so that the bound on the work is what gets tested and not the time
        // limit of the run.
        limits.seconds = 60;
        const MissionRun run = runMissionScript(script, 1, CheckerRole::Batch, limits);
        QVERIFY2(!run.error, run.error ? qPrintable(run.error->message) : "");
        const QList<FieldFinding> found = checkMissionFields(script, run);
        int undefined = 0;
        int withSuggestion = 0;
        int stopped = 0;
        bool afterStop = false;
        for (const FieldFinding &finding : found) {
            if (finding.kind != FieldFinding::Kind::UndefinedName)
                continue;
            ++undefined;
            // Fills the template with nothing and cuts its last two characters, the closing "?)",
            // which leaves the opening words that any suggestion shares.
            const bool hasSuggestion = finding.text.contains(CheckTexts::DidYouMean.arg(QString()).chopped(2));
            withSuggestion += hasSuggestion;
            // Comes before the flag is set below, so the rule applies only to the findings after
            // the one that reports the stop.
            QVERIFY(!(afterStop && hasSuggestion));
            if (finding.text.endsWith(CheckTexts::SuggestionsStopped)) {
                ++stopped;
                afterStop = true;
            }
        }
        // The script reads 30000 unknown names, but the run carries only as many uses as fit its
        // budget. The bound makes sure enough came through for the test to mean something.
        QVERIFY(undefined > 15000);
        if (suggested) {
            QCOMPARE(withSuggestion, undefined);
            QCOMPARE(stopped, 0);
        } else {
            QCOMPARE(withSuggestion, 0);
            // The notice may come once at most; a shape that is finished within the budget needs
            // none.
            QVERIFY(stopped <= 1);
        }
    }

    // A check given up finds nothing and does none of its work; the same check not given up finds much.
    void givenUpCheckFindsNothing()
    {
        QList<GlobalUse> uses;
        // Each name is used once, the even ones set and the odd ones read, so each makes exactly
        // one finding: 1000 unused and 1000 undefined.
        for (int i = 0; i < 2000; ++i)
            uses.append({"Nazwa" + QByteArray::number(i), i + 1, i % 2 == 0});
        const MissionRun run = runWithNames(uses);
        // Already true when the check starts, so the outcome does not depend on timing between
        // threads.
        std::atomic_bool cancel = true;
        QCOMPARE(checkMissionFields(QByteArray(), run, &cancel).size(), 0);
        QCOMPARE(checkMissionFields(QByteArray(), run).size(), 2000);
        QCOMPARE(checkMissionScriptFields(countlessNames("one key apart"), 1, nullptr, &cancel).size(), 0);
    }

    // The same global uses, in the same order and on the same lines, as luac -l lists them.
    void globalsAsCompiled()
    {
        const QByteArray script = "local a = 1\nfunction f()\n  return x + AIM_AddMision\nend\ny = function() z = q end\n";
        QCOMPARE(listed(scriptGlobals(script)),
                 (QStringList{"2 set f", "5 set y", "3 get x", "3 get AIM_AddMision", "5 get q", "5 set z"}));
        QVERIFY(scriptGlobals("x = = 1").isEmpty());
        // The bytes begin with the mark of a precompiled Lua chunk, which gives no names. The
        // length is passed so that the zero at the end counts as part of the data.
        QVERIFY(scriptGlobals(QByteArray("\x1bLuaQ\0", 6)).isEmpty());
    }

    // The checker reads the names from the compile that runs the script and sends each name's
    // first read and first set, in compile order, with its line.
    void runCarriesTheFirstUseOfEachName_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QStringList>("uses");
        QTest::newRow("repeated uses") << QByteArray("function LoadMission(id)\n  x = y\n  x = y + x\n  AIM_AddMission({})\nend\n")
                                       << QStringList{"1 set LoadMission", "2 get y", "2 set x", "3 get x", "4 get AIM_AddMission"};
        QTest::newRow("fails at run time") << QByteArray("a = b\nerror('x')\nc = a\n")
                                           << QStringList{"1 get b", "1 set a", "2 get error", "3 get a", "3 set c"};
        // Past 511 blocks of 50 values a table constructor's block number takes a word of its own.
        QTest::newRow("long table constructor")
            << "t = {Brak" + QByteArray(", 1").repeated(30000) + "}\n" << QStringList{"1 get Brak", "1 set t"};
        QTest::newRow("read earlier in a nested function")
            << QByteArray("function f() return z end\nprint(z)\nfunction g()\n  z = 1\nend\nz = 2\n")
            << QStringList{"1 set f", "2 get print", "1 get z", "3 set g", "4 set z"};
        QTest::newRow("does not parse") << QByteArray("x = = 1\n") << QStringList{};
    }

    void runCarriesTheFirstUseOfEachName()
    {
        QFETCH(QByteArray, script);
        QFETCH(QStringList, uses);
        QCOMPARE(listed(runMissionScript(script, 1, CheckerRole::Interactive).globals), uses);
    }

    // Of all the uses read from the compile, the run keeps what their meaning says, at every budget.
    void firstUsesWithinBudget_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::newRow("nested functions")
            << QByteArray("a = b\nfunction f()\n  local function g() b = a; c = f end\n"
                          "  return b, a, g, function() a = c; return d end\nend\nb = a\n");
        QTest::newRow("read before set") << QByteArray("x = y\nx = y + x\ny = x\nz = function() x = y; y = z end\n");
        QByteArray many = "local t = {";
        for (int i = 0; i < 300; ++i)
            many += "'s" + QByteArray::number(i) + "', ";
        many += "}\n";
        // The remainders make 13 names that are set and 7 that are read, many times over, so most
        // lines repeat a use already seen and must not cost budget again.
        for (int i = 0; i < 40; ++i)
            many += "g" + QByteArray::number(i % 13) + " = g" + QByteArray::number(i % 7) + "\n";
        QTest::newRow("many constants") << many + "function h() return g1, g12, t end\n";
    }

    void firstUsesWithinBudget()
    {
        QFETCH(QByteArray, script);
        // The test macros return from the function on failure; the smart pointer closes the state
        // on that way out too.
        const std::unique_ptr<lua_State, void (*)(lua_State *)> state(luaL_newstate(), lua_close);
        lua_State *L = state.get();
        // Only compiles the script. The function it leaves on the stack is what the next call
        // reads the names from, so nothing may be popped in between.
        QCOMPARE(luaL_loadbuffer(L, script.constData(), size_t(script.size()), "=Mission.lua"), 0);
        QList<GlobalUse> uses;
        QVERIFY(loadedChunkGlobals(L, uses));
        QCOMPARE(listed(uses), listed(scriptGlobals(script)));
        // Counts repeated uses as well, so this budget is at least what the distinct ones need and
        // the largest value tried cuts nothing.
        qsizetype whole = 0;
        for (const GlobalUse &use : uses)
            whole += use.name.size() + GlobalUseBytes;
        // Goes up byte by byte, so both sides of each cut are tried: one byte too few for a use,
        // and exactly enough.
        for (qsizetype budget = 0; budget <= whole; ++budget)
            QCOMPARE(listed(firstGlobalUses(uses, budget)), listed(firstUsesByHand(uses, budget)));
        QCOMPARE(listed(runMissionScript(script, 1, CheckerRole::Interactive).globals),
                 listed(firstUsesByHand(uses, MissionRun::maxGlobalBytes)));
    }

    // A script of countless names still gets its run back whole, with as many names as fit.
    void runOfCountlessNamesComesBack()
    {
        QByteArray script;
        for (int i = 0; i < 250000; ++i)
            script += "name" + QByteArray::number(i) + " = 1\n";
        // Time enough for a loaded machine and a sanitizer build: the size of the reply is asked about.
        LuaLimits limits;
        limits.seconds = 60;
        const MissionRun run = runMissionScript(script, 1, CheckerRole::Batch, limits);
        QVERIFY2(!run.error, run.error ? qPrintable(run.error->message) : "");
        QVERIFY(run.globals.size() > 1000);
        // Fewer than the script sets, so the budget did cut the list, while the bound above rules
        // out a list that is all but empty.
        QVERIFY(run.globals.size() < 250000);
        QCOMPARE(run.globals.first().name, QByteArray("name0"));
    }

    // Countless names end in a bounded list, cut before a use, never inside one.
    void firstUsesAreBounded()
    {
        QList<GlobalUse> uses;
        // The first 60 uses are reads of name00 to name59, the remaining 40 are sets of name00 to
        // name39. That makes 100 distinct uses although only 60 names occur.
        for (int i = 0; i < 100; ++i)
            uses.append({"name" + QByteArray::number(i % 60).rightJustified(2, '0'), i + 1, i >= 60});
        // Each name has six bytes, so this is room for exactly ten uses, and the last one kept is
        // name09.
        const QList<GlobalUse> first = firstGlobalUses(uses, (6 + GlobalUseBytes) * 10);
        QCOMPARE(first.size(), 10);
        QCOMPARE(first.last().name, QByteArray("name09"));
        QCOMPARE(firstGlobalUses(uses, 1'000'000).size(), 60 + 40);
    }

    void campaignCheckCarriesFieldFindings()
    {
        QTemporaryDir dir;
        const QString room = dir.filePath("BriefingRoom");
        writeRaw(room + "/M00/Mission.lua", mission("\tNewMission.Typ = 1\r\n\tNewMission.Mony = 5000"));
        const CampaignReport report = checkCampaign(room);
        // Must come before the element is looked at: on a wrong count the macro leaves the test,
        // so an empty list is never indexed.
        QCOMPARE(report.findings.size(), 1);
        QCOMPARE(report.findings[0].kind, CampaignFinding::Kind::UnknownField);
        QCOMPARE(report.findings[0].mission, QStringLiteral("M00"));
        // The same script as the "typo" row of findings, so line and text must pass through the
        // campaign check unchanged.
        QCOMPARE(report.findings[0].line, 4);
        QCOMPARE(report.findings[0].text, QStringLiteral("Nieznane pole NewMission.Mony (czy chodziło o Money?)"));
    }

    void helpOnFields()
    {
        const QString money = fieldHelpText("Money", "M01");
        QVERIFY(money.startsWith("<b>NewMission.Money</b>"));
        QVERIFY(money.contains("Zapłata za wykonanie misji"));
        QVERIFY(money.contains("Zakres: 0..50000000"));
        const QString ok = fieldHelpText("MissionOK", "M01");
        QVERIFY(ok.contains("Misja musi zostać wykonana prawidłowo (MissionOK)"));
        QVERIFY(ok.contains("Wartość: true lub false"));
        // The hint comes from the wizard's own function, so both places must say the same. It is
        // escaped because the help is rich text, as the bold heading shows.
        QVERIFY(ok.contains(fieldHintText("SpeedButton32", 0, "M01").toHtmlEscaped()));
        const QString next = fieldHelpText("NextMission", "M07");
        // One field serves two captions, and the help has to give both.
        QVERIFY(next.contains("Misja dla przyckiku A (wymagane)"));
        QVERIFY(next.contains("Prawidłowo wykonana (opcjonalne)"));
        QVERIFY(next.contains("Zakres: 0..254"));
        QVERIFY(next.contains(fieldHintText("SpeedButton45", 0, "M07").toHtmlEscaped()));
        const QString value1 = fieldHelpText("Value1", "M01");
        QVERIFY(value1.contains("Typ Wroga"));
        QVERIFY(value1.contains("Zakres: 0..500000000"));
        QVERIFY(value1.contains(fieldHintText("SpeedButton17", 7, "M01").toHtmlEscaped()));
        QVERIFY(fieldHelpText("Waypoint3", "M01").contains("Waypoint"));
        // A name that is no field gets an empty text and no suggestion; those belong to the
        // findings.
        QCOMPARE(fieldHelpText("Mony", "M01"), QString());
    }
};

// Runs the tests without a GUI application, so no display is needed. The include below brings in
// the moc code, which a Q_OBJECT class defined in a source file needs in order to link.
QTEST_GUILESS_MAIN(TestFieldCheck)
#include "test_fieldcheck.moc"
