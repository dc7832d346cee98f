/*
 * Checks which repairs the mission script check offers for its findings, and what a script looks
 * like once a repair is made. Most tests build a small Lua script as bytes, run
 * checkMissionScriptFields on it, compare the offered fixes as text, pass one fix to applyFix and
 * check the result again. Separate tests cover the name scan that tells how a script uses its
 * names, and the conversion of an edit from bytes to character columns. An edit holds byte
 * positions in the script it was worked out from, so a script changed since then has to be checked
 * anew before the next fix.
 */
#include "campaigns/campaigncheck.h"
#include "campaigns/checktexts.h"
#include "campaigns/fieldcheck.h"
#include "campaigns/findingfix.h"
#include "campaigns/scriptscan.h"
#include "testhelpers.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// A mission script whose LoadMission sets these lines (from line 3 on) and hands NewMission to the game.
QByteArray mission(const QByteArray &body, const QByteArray &lineEnd = "\r\n")
{
    QByteArray script = "function LoadMission(MissionID)\r\n\tNewMission = {}\r\n" + body
                      + "\r\n\tAIM_AddMission (NewMission)\r\nend\r\n";
    // The body is converted too, so it has to be written with \r\n whatever line end the row asks
    // for.
    script.replace("\r\n", lineEnd);
    return script;
}

// Each fix of each finding as "line: title", with " (auto)" for what --fix makes.
QStringList offered(const QList<FieldFinding> &findings)
{
    QStringList list;
    // A finding without fixes adds nothing, so an empty list means that nothing is offered, not
    // that nothing was found.
    for (const FieldFinding &finding : findings) {
        for (const FindingFix &fix : finding.fixes)
            list << QString::number(finding.line) + ": " + fix.title + (fix.automatic ? " (auto)" : "");
    }
    return list;
}

// The result points into the caller's list, which must outlive it and stay unchanged; a temporary
// list would leave it dangling. It is null when no finding has a fix.
const FindingFix *firstFix(const QList<FieldFinding> &findings)
{
    for (const FieldFinding &finding : findings) {
        if (!finding.fixes.isEmpty())
            return &finding.fixes.first();
    }
    return nullptr;
}

// One entry for each name the scan reports, as "line role name", then " of object" where the scan
// gives one and " =" where the name is assigned.
QStringList roles(const QByteArray &script)
{
    // Indexed by the number of the role, so the order must follow the enumerators of ScriptName's
    // role; a role added there needs its word here.
    static const char *const names[] = {"variable", "declared", "field", "key", "quoted"};
    QStringList list;
    scanScriptNames(script, [&list](const ScriptName &use) {
        QString entry = QString::number(use.line) + " " + names[int(use.role)] + " " + QString::fromLatin1(use.name);
        if (!use.object.isEmpty())
            entry += " of " + QString::fromLatin1(use.object);
        if (use.assigned)
            entry += " =";
        list << entry;
    });
    return list;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, so a return or a failed check ends just that row.
class TestFieldFixes : public QObject
{
    Q_OBJECT

private slots:
    // How the names of a script are used decides what a rename may change.
    void rolesOfNames_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QStringList>("expected");
        // In x.y.z only y has an object, the plain variable x. What stands before z is itself a
        // field, so z is reported without one.
        QTest::newRow("field of a variable") << QByteArray("NewMission.Money = x.y.z")
                                             << QStringList{"1 variable NewMission", "1 field Money of NewMission =",
                                                            "1 variable x", "1 field y of x", "1 field z"};
        // Of a, b = c only b, the name next to the sign, is marked as assigned. The "..." among
        // the parameters gives no entry, and loop variables count as declared.
        QTest::newRow("locals") << QByteArray("local a, b = c\nlocal function f(p, ...) return p end\nfor i, v in t do end")
                                << QStringList{"1 declared a", "1 declared b =", "1 variable c", "2 declared f",
                                               "2 declared p", "2 variable p", "3 declared i", "3 declared v",
                                               "3 variable t"};
        // Naming a function after a field does not mark that field as assigned, while x = function
        // does mark x.
        QTest::newRow("function names") << QByteArray("function M.f:g(a) end\nx = function(b) end")
                                        << QStringList{"1 variable M", "1 field f of M", "1 field g", "1 declared a",
                                                       "2 variable x =", "2 declared b"};
        // The same Typ is a key directly inside the braces but a variable inside the function
        // nested there. Money gives no entry in the comment or in the long brackets.
        QTest::newRow("keys and quotes")
            << QByteArray("t = { Typ = 1, [\"Mony\"] = 2, f = function() Typ = 3 end }\n-- Money\nprint('a\\n', [[Money]])")
            << QStringList{"1 variable t =", "1 key Typ =", "1 quoted Mony", "1 key f =", "1 variable Typ =",
                           "3 variable print"};
        QTest::newRow("lines as Lua counts them")
            << QByteArray("a\r\nb\n\rc\rd\n\ne --[[\n]] f \"x\\\ny\" g")
            << QStringList{"1 variable a", "2 variable b", "3 variable c", "4 variable d",
                           "6 variable e", "7 variable f", "8 variable g"};
    }

    void rolesOfNames()
    {
        QFETCH(QByteArray, script);
        QFETCH(QStringList, expected);
        QCOMPARE(roles(script), expected);
    }

    // What is offered for a finding, and the script after the first offer is taken: nothing else
    // of it changes, and the check finds no more what the fix mends.
    void fixesOfFindings_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QStringList>("expected");
        // Left empty where no fix is expected; fixesOfFindings returns before it would compare it.
        QTest::addColumn<QByteArray>("fixed");
        const QByteArray typ = "\tNewMission.Typ = 1\r\n";
        QTest::newRow("field typo") << mission(typ + "\tNewMission.Mony = 5000 -- zapłata")
                                    << QStringList{"4: Zmień na NewMission.Money (auto)"}
                                    << mission(typ + "\tNewMission.Money = 5000 -- zapłata");
        // The misspelt field stands in three places but gives one finding, at the first of them,
        // and its single fix changes all three.
        QTest::newRow("every place of the field")
            << mission(typ + "\tNewMission.Mony = 5000\r\n\tif NewMission.Mony > 1 then NewMission.Mony = 1 end")
            << QStringList{"4: Zmień na NewMission.Money (auto)"}
            << mission(typ + "\tNewMission.Money = 5000\r\n\tif NewMission.Money > 1 then NewMission.Money = 1 end");
        QTest::newRow("numbered field") << mission("\tNewMission.Typ = 11\r\n\tNewMission.Waypont2 = 100")
                                        << QStringList{"4: Zmień na NewMission.Waypoint2 (auto)"}
                                        << mission("\tNewMission.Typ = 11\r\n\tNewMission.Waypoint2 = 100");
        // Value3 is one character away from both Value1 and Value2, so neither offer is automatic.
        // The expected script takes the first.
        QTest::newRow("two as near, both offered")
            << mission(typ + "\tNewMission.Value3 = 1")
            << QStringList{"4: Zmień na NewMission.Value1", "4: Zmień na NewMission.Value2"}
            << mission(typ + "\tNewMission.Value1 = 1");
        // A string with the same spelling may be the field's name used as a key, which a rename of
        // the plain uses would miss, so nothing is offered.
        QTest::newRow("field also in quotes") << mission(typ + "\tNewMission.Mony = 5\r\n\tprint(\"Mony\")")
                                              << QStringList() << QByteArray();
        QTest::newRow("constructor") << QByteArray("function LoadMission(id)\r\n\tNewMission = { Typ = 1, Mony = 5 }\r\n"
                                                   "\tAIM_AddMission(NewMission)\r\nend\r\n")
                                     << QStringList() << QByteArray();
        QTest::newRow("rawset") << mission(typ + "\trawset(NewMission, \"Mony\", 5)") << QStringList() << QByteArray();
        QTest::newRow("name typo") << mission(typ + "\tAIM_AddMision(NewMission)")
                                   << QStringList{"4: Zmień na AIM_AddMission (auto)"}
                                   << mission(typ + "\tAIM_AddMission(NewMission)");
        QTest::newRow("name, every place")
            << ("Zloto = 1\r\nprint(Zloto)\r\n" + mission(typ + "\tNewMission.Money = Zlto * 2\r\n\tprint(Zlto)"))
            << QStringList{"6: Zmień na Zloto (auto)"}
            << ("Zloto = 1\r\nprint(Zloto)\r\n" + mission(typ + "\tNewMission.Money = Zloto * 2\r\n\tprint(Zloto)"));
        // Here Zlto is a proper local inside f and a misspelt global below; a rename of the name
        // throughout would touch both.
        QTest::newRow("name also made local")
            << ("Zloto = 1\r\nlocal function f() local Zlto = 2 return Zlto end\r\n"
                + mission(typ + "\tNewMission.Money = Zlto"))
            << QStringList() << QByteArray();
        // Just the number is replaced: the semicolon and the comment after it stay.
        QTest::newRow("above the range") << mission(typ + "\tNewMission.NumTroops = 99; -- dużo")
                                         << QStringList{"4: Ustaw 32 — największa wartość (auto)"}
                                         << mission(typ + "\tNewMission.NumTroops = 32; -- dużo");
        // The minus sign is part of the value replaced, so the result is 0 and not -0.
        QTest::newRow("below the range") << mission(typ + "\tNewMission.ButtonBoxA = -1")
                                         << QStringList{"4: Ustaw 0 — najmniejsza wartość (auto)"}
                                         << mission(typ + "\tNewMission.ButtonBoxA = 0");
        // 0x63 is 99, above the limit of 32. The new value is written in decimal, whatever the
        // notation of the old one.
        QTest::newRow("hexadecimal") << mission(typ + "\tNewMission.NumTroops = 0x63")
                                     << QStringList{"4: Ustaw 32 — największa wartość (auto)"}
                                     << mission(typ + "\tNewMission.NumTroops = 32");
        // 1e300 fits no integer type, yet it must still be compared with the limit, and the limit
        // is written out in plain digits.
        QTest::newRow("huge") << mission(typ + "\tNewMission.Money = 1e300")
                              << QStringList{"4: Ustaw 50000000 — największa wartość (auto)"}
                              << mission(typ + "\tNewMission.Money = 50000000");
        // The limit of Value1 depends on the mission's Typ: with 7 it is 4, so 5 is brought down
        // to 4.
        QTest::newRow("range of the type") << mission("\tNewMission.Typ = 7\r\n\tNewMission.Value1 = 5")
                                           << QStringList{"4: Ustaw 4 — największa wartość (auto)"}
                                           << mission("\tNewMission.Typ = 7\r\n\tNewMission.Value1 = 4");
        // The value is in range only after a calculation, so there is no single literal to swap;
        // the same goes for a value that comes from a variable, as in the next row.
        QTest::newRow("part of an expression") << mission(typ + "\tNewMission.NumTroops = 99 * 1")
                                               << QStringList() << QByteArray();
        QTest::newRow("computed") << mission(typ + "\tlocal n = 99\r\n\tNewMission.NumTroops = n")
                                  << QStringList() << QByteArray();
        QTest::newRow("set twice") << mission(typ + "\tNewMission.NumTroops = 1\r\n\tNewMission.NumTroops = 99")
                                   << QStringList() << QByteArray();
        // One statement sets 20, 40 and 60 in turn, and no one number put in its place would keep
        // the first and mend the others.
        QTest::newRow("in a loop") << mission(typ + "\tfor i = 1, 3 do\r\n\t\tNewMission.NumTroops = i * 20\r\n\tend")
                                   << QStringList() << QByteArray();
        // The wizard does not bring a drop-down's value into range: nothing says which was meant.
        QTest::newRow("drop-down") << mission(typ + "\tNewMission.TypEndGame = 3") << QStringList() << QByteArray();
        QTest::newRow("no type") << mission("\tNewMission.Typ = 0") << QStringList() << QByteArray();
        // Taking the quotes off changes the kind of the value, and this is offered but not made
        // automatically. It needs text that reads as a number: "sto" below gets no offer.
        QTest::newRow("text for a number") << mission(typ + "\tNewMission.Money = \"5000\"")
                                           << QStringList{"4: Zmień na liczbę 5000"}
                                           << mission(typ + "\tNewMission.Money = 5000");
        QTest::newRow("text for a flag") << mission(typ + "\tNewMission.MissionOK = 'true'")
                                         << QStringList{"4: Zmień na true"}
                                         << mission(typ + "\tNewMission.MissionOK = true");
        QTest::newRow("words for a number") << mission(typ + "\tNewMission.Money = \"sto\"")
                                            << QStringList() << QByteArray();
        QTest::newRow("fraction") << mission(typ + "\tNewMission.NumTroops = 2.5") << QStringList() << QByteArray();
        // Every byte the fix does not change stays: a CP1250 comment, line ends of one kind.
        QTest::newRow("cp1250, LF") << mission(typ + "\tNewMission.Mony = 5 -- \xbf\xf3\xb3w", "\n")
                                    << QStringList{"4: Zmień na NewMission.Money (auto)"}
                                    << mission(typ + "\tNewMission.Money = 5 -- \xbf\xf3\xb3w", "\n");
        QTest::newRow("lone CR") << mission(typ + "\tNewMission.NumTroops = 40", "\r")
                                 << QStringList{"4: Ustaw 32 — największa wartość (auto)"}
                                 << mission(typ + "\tNewMission.NumTroops = 32", "\r");
    }

    void fixesOfFindings()
    {
        QFETCH(QByteArray, script);
        QFETCH(QStringList, expected);
        QFETCH(QByteArray, fixed);
        const QList<FieldFinding> findings = checkMissionScriptFields(script, 1);
        QCOMPARE(offered(findings), expected);
        const FindingFix *fix = firstFix(findings);
        // Rows that expect no offer are done here, and the pointer must not be followed.
        if (!fix)
            return;
        const std::optional<QByteArray> after = applyFix(script, *fix);
        QVERIFY(after);
        QCOMPARE(*after, fixed);
        // The count must fall by exactly one: a fix that mended its finding but caused another
        // would leave it unchanged.
        QCOMPARE(checkMissionScriptFields(*after, 1).size(), findings.size() - 1);
    }

    // Two fixes of one line: the second, worked out before the first was made, no longer fits
    // the text and is refused; checked again, it is offered anew and fits.
    void twoFixesOnOneLine()
    {
        const QByteArray script = "Zloto = 1\r\nSrebro = 2\r\nprint(Zloto, Srebro)\r\n"
                                + mission("\tNewMission.Typ = 1\r\n\tNewMission.Money = Zlto + Srbro");
        const QList<FieldFinding> findings = checkMissionScriptFields(script, 1);
        // A mismatch leaves the test here, so the indexing below relies on two findings with a fix
        // each.
        QCOMPARE(offered(findings), (QStringList{"7: Zmień na Zloto (auto)", "7: Zmień na Srebro (auto)"}));
        const std::optional<QByteArray> first = applyFix(script, findings[0].fixes.first());
        QVERIFY(first);
        // Zloto is one byte longer than Zlto, so Srbro has moved from column 27 to 28 and the
        // bytes at the old place no longer match.
        QVERIFY(!applyFix(*first, findings[1].fixes.first()));
        const QList<FieldFinding> again = checkMissionScriptFields(*first, 1);
        QCOMPARE(offered(again), QStringList{"7: Zmień na Srebro (auto)"});
        const std::optional<QByteArray> second = applyFix(*first, again[0].fixes.first());
        QVERIFY(second);
        QVERIFY(second->contains("NewMission.Money = Zloto + Srebro\r\n"));
        QCOMPARE(checkMissionScriptFields(*second, 1).size(), 0);
    }

    // A fix is made only on the text it was worked out for.
    void scriptChangedSinceTheCheck()
    {
        const QByteArray script = mission("\tNewMission.Typ = 1\r\n\tNewMission.Mony = 5000");
        const QList<FieldFinding> findings = checkMissionScriptFields(script, 1);
        QVERIFY(firstFix(findings));
        QByteArray edited = script;
        // The new word is as long as the old one, so all positions still fit and only the
        // comparison of the replaced bytes can notice the change.
        edited.replace("Mony", "Many");
        QVERIFY(!applyFix(edited, *firstFix(findings)));
        // The text now ends where the edit would begin; the fix must be refused without reading
        // past the end.
        QVERIFY(!applyFix(script.left(script.indexOf("Mony")), *firstFix(findings)));
        const ScriptEdit &edit = firstFix(findings)->edits.first();
        QCOMPARE(edit.line, 4);
        // Lines count from 1 and columns from 0, in bytes: the tab and "NewMission." take 12
        // bytes, so Mony starts at 12.
        QCOMPARE(edit.column, 12);
        QCOMPARE(edit.replaced, QByteArray("Mony"));
    }

    // The edit in characters, for a reader of lines of text.
    void rangesInCharacters_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        // Mony starts 11 bytes into its line, as three of the letters before it take two bytes
        // each, but 8 characters in. In the CP1250 row the same text has one byte per letter, and
        // the result must be the same.
        QTest::newRow("UTF-8") << QByteArray("x = 1\r\n-- żółw Mony") << 2 << 8 << 12;
        QTest::newRow("CP1250") << QByteArray("x = 1\r\n-- \xbf\xf3\xb3w Mony") << 2 << 8 << 12;
        // The emoji is four bytes in UTF-8 but counts as two, the length of its surrogate pair in
        // a QString; with the space, Mony starts at 3.
        QTest::newRow("astral") << QByteArray("x\n\xf0\x9f\x98\x80 Mony") << 2 << 3 << 7;
        QTest::newRow("lone CR") << QByteArray("a\rb\rc Mony") << 3 << 2 << 6;
    }

    void rangesInCharacters()
    {
        QFETCH(QByteArray, script);
        QFETCH(int, line);
        QFETCH(int, start);
        QFETCH(int, end);
        const qsizetype at = script.indexOf("Mony");
        // The range covers the old word, so its end is 4 past its start although the replacement
        // has 5 letters. The encoding decides how the bytes before the word become characters.
        const CharacterRange range =
            characterRange(script, scriptEdit(script, at, at + 4, "Money", line), decideEncoding(script));
        QCOMPARE(range.line, line);
        QCOMPARE(range.startColumn, start);
        QCOMPARE(range.endColumn, end);
    }

    // The columns of a rename's places, on one long line and on several.
    void columnsOfEveryPlace()
    {
        QByteArray line = "\tNewMission.Money = Zlto";
        for (int i = 0; i < 2000; ++i)
            line += " + Zlto";
        const QByteArray script = "Zloto = 1\r\nprint(Zloto)\r\n" + mission("\tNewMission.Typ = 1\r\n" + line + "\r\n\tprint(Zlto)");
        const QList<FieldFinding> findings = checkMissionScriptFields(script, 1);
        const FindingFix *fix = firstFix(findings);
        QVERIFY(fix);
        // One use opens the sum, 2000 follow it on the same line and the print on the next line
        // adds one more.
        QCOMPARE(fix->edits.size(), 2002);
        for (const ScriptEdit &edit : fix->edits) {
            // Going back by the column must land on the first byte of the edit's own line: at the
            // start of the text or just after a \n, with no other \n in between. A column counted
            // from a wrong line fails one of the two checks.
            const qsizetype start = edit.start - edit.column;
            QVERIFY(start == 0 || script[start - 1] == '\n');
            QVERIFY(!script.mid(start, edit.column).contains('\n'));
            QCOMPARE(script.mid(edit.start, edit.end - edit.start), QByteArray("Zlto"));
        }
        // The last edit is the one in print, directly below the long line.
        QCOMPARE(fix->edits.last().line, fix->edits.first().line + 1);
    }
};

// Runs with a QCoreApplication alone, so no display is needed. The .moc file has to be included
// after the class because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestFieldFixes)
#include "test_fieldfixes.moc"
