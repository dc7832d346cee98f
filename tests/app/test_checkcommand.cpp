// The campaign check run from the command line: the real program as a process, with no
// display in its environment, as a commit hook or a CI job runs it.
#include "app/apptexts.h"
#include "app/checkcommand.h"
#include "app/checkcommandtexts.h"
#include "campaigns/campaigncheck.h"
#include "campaigns/campaignfix.h"
#include "campaigns/checktexts.h"
#include "common/filehistory.h"
#include "common/gamepaths.h"
#include "common/textfile.h"
#include "platform.h"
#include "testhelpers.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#ifndef Q_OS_WIN
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Starts the editor as a separate process on small campaigns and compares its exit status,
// standard output and standard error with tables of expected findings. The suite's setup builds
// one temporary game folder holding both programs and the campaigns, and the tests share it. The
// finding texts and summary counts come from running the same check inside the test process, so
// the tables pin only mission, line, kind, severity and code. Exit status 0 stands for no
// findings, 1 for warnings only, 2 for at least one error and 3 for a check that could not run.
struct Run
{
    // Stays -1 when the process does not start, times out or crashes, so it can never equal one of
    // the expected statuses, 0 to 3.
    int status = -1;
    QString out;
    QString err;

    // Skipping empty parts drops the piece after the final newline, but it hides blank lines
    // between findings too.
    QStringList lines() const { return out.split('\n', Qt::SkipEmptyParts); }
};

// One expected finding, in the order the output lists them.
struct Expected
{
    // Mission folder name such as M02, used to build the path of the script and to look up the
    // finding.
    QString mission;
    // Line in Mission.lua counted from 1; 0 means the finding belongs to no line, so the text
    // output leaves the number out and JSON gives null.
    int line;
    CampaignFinding::Kind kind;
    // Selects the word printed for the finding. A single true entry in a table goes with exit
    // status 2.
    bool error;
    // Identifier compared only in the JSON output; the text lines do not carry it.
    QString code;
};

// Recurses into folders and copies plain entries. The target folder is made first because
// QFile::copy does not create missing folders. QFile::copy does not overwrite, so a file already
// at the target keeps its content.
void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry.isDir())
            copyTree(entry.filePath(), to + "/" + entry.fileName());
        else
            QFile::copy(entry.filePath(), to + "/" + entry.fileName());
    }
}

QByteArray mission(const QByteArray &body, const QByteArray &before = {})
{
    return before + "function LoadMission(id)\n\tNewMission = {}\n\tNewMission.Typ = 1\n" + body
        + "\tAIM_AddMission(NewMission)\nend\n";
}

// A campaign with every kind of finding; M07's script is a pipe, which is no file to read.
const QList<QPair<QString, QByteArray>> everyKind = {
    {"M00", mission("\tNewMission.Mony = 5000\n\tNewMission.NextMission = 1\n\tNewMission.NextMission2 = 9\n",
                    "Licznik = 1\n")},
    {"M01", "function LoadMission(id)\n\tx = = 1\nend\n"},
    {"M02", "function LoadMission(id)\n\tNewMission.Typ = 1\nend\n"},
    {"M03", "-- Ten plik jest pusty.\n"},
    {"M04", "function LoadMission(id)\n\tNewMission = {}\nend\n"},
    {"M05", QByteArray()},
    {"M06", mission("\tNewMission.Money = \"5000\"\n\tNewMission.NumTroops = Liczba\n")},
    {"M07", QByteArray()},
};

using K = CampaignFinding::Kind;

const QList<Expected> everyKindFindings = {
    {"M00", 1, K::UnusedName, false, "unused-name"},
    {"M00", 5, K::UnknownField, false, "unknown-field"},
    {"M00", 7, K::MissingNext, true, "missing-next"},
    {"M01", 2, K::SyntaxError, true, "syntax-error"},
    {"M02", 0, K::Unreachable, false, "unreachable"},
    {"M02", 2, K::RuntimeError, true, "runtime-error"},
    {"M03", 0, K::NoLoadMission, true, "no-load-mission"},
    {"M03", 0, K::Unreachable, false, "unreachable"},
    {"M04", 0, K::NotAdded, true, "not-added"},
    {"M04", 0, K::Unreachable, false, "unreachable"},
    {"M05", 0, K::NoScript, false, "no-script"},
    {"M05", 0, K::Unreachable, false, "unreachable"},
    {"M06", 0, K::Unreachable, false, "unreachable"},
    {"M06", 4, K::BadValue, false, "bad-value"},
    {"M06", 5, K::UndefinedName, false, "undefined-name"},
    {"M07", 0, K::Unreadable, true, "unreadable-script"},
    {"M07", 0, K::Unreachable, false, "unreachable"},
};

// One error next to one warning, so the status is 2: errors outrank warnings.
const QList<Expected> galezieFindings = {
    {"M02", 40, K::MissingNext, true, "missing-next"},
    {"M05", 0, K::Unreachable, false, "unreachable"},
};

// The new-campaign placeholder as its first mission, and a mission folder without a script.
const QList<Expected> przykladFindings = {
    {"M00", 0, K::NoLoadMission, true, "no-load-mission"},
    {"M01", 0, K::Unreachable, false, "unreachable"},
    {"M02", 0, K::NoScript, false, "no-script"},
    {"M02", 0, K::Unreachable, false, "unreachable"},
};

const QList<Expected> warningFindings = {
    {"M00", 4, K::UnknownField, false, "unknown-field"},
};

// A finding of the whole campaign: it names no mission.
const QList<Expected> noMissionsFindings = {
    {"", 0, K::NoMissions, false, "no-missions"},
};

// Paths as the command line prints them: with the system's separator.
QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Where a finding's line and JSON point: the mission's script, or the campaign's BriefingRoom.
QString findingFile(const QString &campaignFolder, const Expected &expected)
{
    return shown(campaignFolder + "BriefingRoom" + (expected.mission.isEmpty() ? "" : "/" + expected.mission + "/Mission.lua"));
}

// The text the campaign view shows for the finding, from the same check run in this process.
QString viewText(const CampaignReport &report, const Expected &expected)
{
    // Mission, kind and line together pick the finding; if two shared all three, the text of the
    // first would be returned.
    for (const CampaignFinding &finding : report.findings) {
        if (finding.mission == expected.mission && finding.kind == expected.kind && finding.line == expected.line)
            return finding.text;
    }
    // Returned in place of a text so that the comparison with the program's output fails and shows
    // the reason.
    return "no such finding in the view";
}

constexpr int kLargeMissions = 500;
constexpr int kDeepMissions = 255;

// A campaign whose scripts --fix mends: M00 is CP1250 with LF line ends and has two names to mend
// on one line, M01 UTF-8 with CR LF; a text where a number belongs is left for the modder.
const QByteArray typosM00 = mission("\tNewMission.Mony = 5000 -- \xbf\xf3\xb3w\n\tNewMission.NumTroops = 99\n"
                                    "\tNewMission.NumElites = Zlto or Srbro\n\tNewMission.ExitMercGridNo = \"12100\"\n",
                                    "Zloto = 1\nSrebro = 2\nprint(Zloto, Srebro)\n");
const QByteArray fixedM00 = mission("\tNewMission.Money = 5000 -- \xbf\xf3\xb3w\n\tNewMission.NumTroops = 32\n"
                                    "\tNewMission.NumElites = Zloto or Srebro\n\tNewMission.ExitMercGridNo = \"12100\"\n",
                                    "Zloto = 1\nSrebro = 2\nprint(Zloto, Srebro)\n");
const QByteArray typosM01 = "function LoadMission(id)\r\n\tNewMission = {}\r\n\tNewMission.Typ = 11\r\n"
                            "\tNewMission.Waypont1 = 100\r\n\tAIM_AddMission(NewMission)\r\nend\r\n";
const QByteArray fixedM01 = QByteArray(typosM01).replace("Waypont1", "Waypoint1");

QStringList fixedLines(const QString &campaign)
{
    const QString m00 = "Data/Campaigns/" + campaign + "/BriefingRoom/M00/Mission.lua:";
    const QString m01 = "Data/Campaigns/" + campaign + "/BriefingRoom/M01/Mission.lua:";
    return {m00 + "7: poprawiono: NewMission.Mony → NewMission.Money", m00 + "8: poprawiono: NumTroops 99 → 32",
            m00 + "9: poprawiono: Zlto → Zloto", m00 + "9: poprawiono: Srbro → Srebro",
            m01 + "4: poprawiono: NewMission.Waypont1 → NewMission.Waypoint1"};
}

// For the text output only. JSON uses the fixed words error and warning.
QString kindWord(bool error)
{
    return error ? CheckCommandTexts::Error : CheckCommandTexts::Warning;
}

} // namespace

// Needed for QList<Expected> to be a test data column. It stands outside the anonymous namespace
// because the macro specialises a Qt template, which must be done at global scope.
Q_DECLARE_METATYPE(Expected)

class TestCheckCommand : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
#ifdef Q_OS_WIN
    std::unique_ptr<FileHeldOpen> m_heldScript;
#endif
    // Ends with a slash, and paths are built by plain concatenation, so the slash must stay.
    QString m_game; // the game folder, with the program in it

    QString campaigns() const { return m_game + "Data/Campaigns/"; }
    // The history the program keeps.
    FileHistory programHistory() const { return FileHistory(m_dir.path() + "/share/grimwake-editor/history/"); }

    // environment: "NAME=value" settings added to one without a display; input: the program's standard input.
    Run run(const QStringList &arguments, const QString &folder = QString(), const QString &game = QString(),
            const QStringList &environment = {}, const QByteArray &input = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(name);
        for (const QString &setting : environment)
            env.insert(setting.section('=', 0, 0), setting.section('=', 1));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder.isEmpty() ? m_game : folder);
        process.start((game.isEmpty() ? m_game : game) + GamePaths::EditorProgram, arguments);
        process.write(input);
        process.closeWriteChannel();
        Run result;
        if (!process.waitForFinished(60000))
            return result;
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
#ifdef Q_OS_WIN
        // The console's line ends.
        result.out.replace("\r\n", "\n");
        result.err.replace("\r\n", "\n");
#endif
        return result;
    }

    // The lines a check of the campaign prints, with the given folder shown before BriefingRoom.
    QStringList expectedLines(const QString &campaign, const QString &shown, const QList<Expected> &findings)
    {
        const CampaignReport report = checkCampaign(campaigns() + campaign + "/BriefingRoom");
        QStringList lines;
        for (const Expected &expected : findings) {
            lines << findingFile(shown, expected) + ":"
                    + (expected.line > 0 ? QString::number(expected.line) + ":" : QString()) + " "
                    + kindWord(expected.error) + ": " + viewText(report, expected);
        }
        lines << AppTexts::CheckSummary.arg(report.missions.size()).arg(report.links.size()).arg(report.findings.size());
        return lines;
    }

    // A null script creates the mission folder alone, which is how M05 gets no script. An empty
    // but non-null script would still be written as a file, since the test is isNull() and not
    // isEmpty().
    void writeCampaign(const QString &name, const QList<QPair<QString, QByteArray>> &missions)
    {
        const QString room = campaigns() + name + "/BriefingRoom/";
        for (const auto &[folder, script] : missions) {
            QDir().mkpath(room + folder);
            if (!script.isNull())
                writeRaw(room + folder + "/Mission.lua", script);
        }
    }

    // A game folder with the program and without the checker beside it.
    QString gameWithoutChecker()
    {
        const QString game = m_dir.filePath("bez-sprawdzania/");
        QDir().mkpath(game);
        QFile::copy(QStringLiteral(GRIMWAKE_EDITOR), game + GamePaths::EditorProgram);
        QFile(game + GamePaths::EditorProgram).setPermissions(QFile(m_game + GamePaths::EditorProgram).permissions());
        copyTree(campaigns() + "Galezie", game + "Data/Campaigns/Galezie");
        return game;
    }

private slots:
    void initTestCase()
    {
        m_game = QFileInfo(m_dir.path()).canonicalFilePath() + "/gra/";
        QDir().mkpath(m_game);
        for (const auto &[from, name] : {std::pair(QStringLiteral(GRIMWAKE_EDITOR), GamePaths::EditorProgram),
                                         std::pair(QStringLiteral(GRIMWAKE_CHECKER), GamePaths::CheckerProgram),
                                         std::pair(QStringLiteral(GRIMWAKE_LAYOUT), GamePaths::LayoutProgram)}) {
            QVERIFY(QFile::copy(from, m_game + name));
            QFile(m_game + name).setPermissions(QFile(m_game + name).permissions() | QFileDevice::ExeOwner);
        }
        copyTree(QStringLiteral(GRIMWAKE_EXAMPLES) + "/Data/Campaigns", campaigns());
        writeCampaign("Wszystko", everyKind);
#ifdef Q_OS_WIN
        // Held by another program that shares it with nobody: there it cannot be read.
        const QString held = campaigns() + "Wszystko/BriefingRoom/M07/Mission.lua";
        writeRaw(held, "-- held\r\n");
        m_heldScript = std::make_unique<FileHeldOpen>(held, FileHeldOpen::Sharing::None);
        QVERIFY(m_heldScript->held());
#else
        QCOMPARE(::mkfifo(QFile::encodeName(campaigns() + "Wszystko/BriefingRoom/M07/Mission.lua").constData(), 0600), 0);
#endif
        writeCampaign("Ostrzezenia", {{"M00", mission("\tNewMission.Mony = 5000\n")}});
        writeCampaign("Czysta", {{"M00", mission("")}});
        QDir().mkpath(campaigns() + "Pusta/BriefingRoom");
        QDir().mkpath(campaigns() + "BezOdprawy");
        // More missions and links than Graphviz is given: each mission leads to three far away.
        QList<QPair<QString, QByteArray>> large;
        for (int n = 0; n < kLargeMissions; ++n) {
            QByteArray links;
            for (int which = 1; which <= 3; ++which) {
                links += "\tNewMission.NextMission" + (which > 1 ? QByteArray::number(which) : QByteArray()) + " = "
                       + QByteArray::number((n * 7 + which * 131) % kLargeMissions) + "\n";
            }
            large.append({QStringLiteral("M%1").arg(n, 2, 10, QLatin1Char('0')), mission(links)});
        }
        writeCampaign("Wielka", large);
        // A long chain with links far back: more rows than Graphviz lays out quickly.
        QList<QPair<QString, QByteArray>> deep;
        for (int n = 0; n < kDeepMissions; ++n) {
            const QByteArray links = "\tNewMission.NextMission = " + QByteArray::number((n + 1) % kDeepMissions)
                                   + "\n\tNewMission.NextMission2 = " + QByteArray::number(n / 2)
                                   + "\n\tNewMission.NextMission3 = " + QByteArray::number(n / 3) + "\n";
            deep.append({QStringLiteral("M%1").arg(n, 2, 10, QLatin1Char('0')), mission(links)});
        }
        writeCampaign("Dluga", deep);
        // The program keeps the versions --fix replaces in a data folder of the test's own.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + "/share"));
    }

    void findingLinesAndStatus_data()
    {
        QTest::addColumn<QString>("campaign");
        QTest::addColumn<QList<Expected>>("findings");
        QTest::addColumn<int>("status");
        QTest::newRow("example with a placeholder") << "Przyklad" << przykladFindings << 2;
        QTest::newRow("example with a branch") << "Galezie" << galezieFindings << 2;
        QTest::newRow("no findings") << "Czysta" << QList<Expected>() << 0;
        QTest::newRow("every kind of finding") << "Wszystko" << everyKindFindings << 2;
        QTest::newRow("warnings only") << "Ostrzezenia" << warningFindings << 1;
        QTest::newRow("no missions") << "Pusta" << noMissionsFindings << 1;
    }

    // Standard error must be empty even when errors are found: findings are the result of the
    // check and belong on standard output.
    void findingLinesAndStatus()
    {
        QFETCH(QString, campaign);
        QFETCH(QList<Expected>, findings);
        QFETCH(int, status);
        const Run result = run({"--check", campaign});
        QCOMPARE(result.err, QString());
        QCOMPARE(result.lines(), expectedLines(campaign, "Data/Campaigns/" + campaign + "/", findings));
        QCOMPARE(result.status, status);
    }

    void theExampleLineAsWritten()
    {
        const Run result = run({"--check", "Galezie"});
        QCOMPARE(result.lines().value(0),
                 shown("Data/Campaigns/Galezie/BriefingRoom/M02/Mission.lua") + ":40: błąd: "
                     + CheckTexts::MissingNext.arg("NextMission2").arg(7).arg("M07"));
        QCOMPARE(result.lines().value(1), shown("Data/Campaigns/Galezie/BriefingRoom/M05/Mission.lua") + ": ostrzeżenie: "
                                              + CheckTexts::Unreachable.arg("M00"));
        QCOMPARE(result.lines().value(2), QStringLiteral("Misje: 5, powiązania: 6, uwagi: 2"));
    }

    // "@" stands for the game folder, whose path is known only at run time. Findings are shown
    // relative to the current folder when the campaign lies inside it, and as absolute paths
    // otherwise. From Data, the campaign is shown as Campaigns/Galezie/; from Data/Modules, it
    // gets the full path.
    void campaignGivenAsAPath_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("folder"); // the current folder, under the game folder
        QTest::addColumn<QString>("shown");  // the campaign folder as the lines show it
        QTest::newRow("relative path") << "Data/Campaigns/Galezie" << "" << "Data/Campaigns/Galezie/";
        QTest::newRow("from the campaign's folder") << "." << "Data/Campaigns/Galezie" << "";
        QTest::newRow("absolute path inside") << "@/Data/Campaigns/Galezie" << "Data" << "Campaigns/Galezie/";
        QTest::newRow("name in another case") << "galezie" << "" << "Data/Campaigns/Galezie/";
        QTest::newRow("outside the current folder") << "../Campaigns/Galezie" << "Data/Modules" << "@/Data/Campaigns/Galezie/";
    }

    void campaignGivenAsAPath()
    {
        QFETCH(QString, argument);
        QFETCH(QString, folder);
        QFETCH(QString, shown);
        // Drops the trailing slash because the rows write "@/Data", which would otherwise get two.
        const QString game = m_game.chopped(1);
        // The last row uses this as its working directory, and a process cannot start in a folder
        // that does not exist.
        QDir().mkpath(m_game + "Data/Modules");
        const Run result = run({"--check", argument.replace("@", game)}, m_game + folder);
        QCOMPARE(result.err, QString());
        QCOMPARE(result.lines(), expectedLines("Galezie", shown.replace("@", game), galezieFindings));
        QCOMPARE(result.status, 2);
    }

    void json_data()
    {
        QTest::addColumn<QString>("campaign");
        QTest::addColumn<QList<Expected>>("findings");
        QTest::addColumn<int>("status");
        QTest::newRow("every kind of finding") << "Wszystko" << everyKindFindings << 2;
        QTest::newRow("warnings only") << "Ostrzezenia" << warningFindings << 1;
        QTest::newRow("no findings") << "Czysta" << QList<Expected>() << 0;
        QTest::newRow("no missions") << "Pusta" << noMissionsFindings << 1;
    }

    void json()
    {
        QFETCH(QString, campaign);
        QFETCH(QList<Expected>, findings);
        QFETCH(int, status);
        const Run result = run({"--check=" + campaign, "--format=json"});
        QCOMPARE(result.err, QString());
        QCOMPARE(result.status, status);
        QJsonParseError error;
        const QJsonObject document = QJsonDocument::fromJson(result.out.toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        const CampaignReport report = checkCampaign(campaigns() + campaign + "/BriefingRoom");
        QCOMPARE(document.value("campaign").toString(), campaign);
        QCOMPARE(document.value("missions").toInt(), report.missions.size());
        QCOMPARE(document.value("links").toInt(), report.links.size());
        const QJsonArray list = document.value("findings").toArray();
        QCOMPARE(list.size(), findings.size());
        for (int i = 0; i < findings.size(); ++i) {
            const Expected &expected = findings[i];
            const QJsonObject finding = list[i].toObject();
            QCOMPARE(finding.value("file").toString(), findingFile("Data/Campaigns/" + campaign + "/", expected));
            QCOMPARE(finding.value("mission"),
                     expected.mission.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(expected.mission));
            QCOMPARE(finding.value("line"), expected.line > 0 ? QJsonValue(expected.line) : QJsonValue(QJsonValue::Null));
            QCOMPARE(finding.value("kind").toString(), expected.error ? "error" : "warning");
            QCOMPARE(finding.value("code").toString(), expected.code);
            QCOMPARE(finding.value("text").toString(), viewText(report, expected));
        }
    }

    // Whatever a script's text holds, each finding is one line and no control character of it
    // reaches the terminal; the JSON carries the text as the script gave it.
    void scriptTextStaysInertOnItsLine()
    {
        writeCampaign("Wrogie",
                      {{"M00", "error(\"A\\nData/Campaigns/X/M99/Mission.lua:1: b\xc5\x82\xc4\x85" "d: FORGED\\r\\27[31mRED\", 0)\n"},
                       {"M01", mission("\tNewMission[\"Ty\\np\\n\\t\\0\\7\\127\\194\\155\xe2\x80\xa6\"] = 1\n")}});
        const CampaignReport report = checkCampaign(campaigns() + "Wrogie/BriefingRoom");
        const Run text = run({"--check", "Wrogie"});
        QCOMPARE(text.status, 2);
        QCOMPARE(text.out.count('\n'), report.findings.size() + 1);
        for (const QChar c : text.out) {
            const char16_t code = c.unicode();
            QVERIFY2(code == '\n' || !(code < 0x20 || (code >= 0x7f && code <= 0x9f)), qPrintable(QString::number(code)));
        }
        const QString room = shown("Data/Campaigns/Wrogie/BriefingRoom/");
        for (const QString &line : text.lines())
            QVERIFY2(line.startsWith(room + "M0") || line.startsWith("Misje:"), qPrintable(line));
        const QStringList lines = text.lines();
        QVERIFY2(lines.value(0).startsWith(room + shown("M00/Mission.lua:")) && lines.value(0).contains(": błąd: ")
                     && lines.value(0).endsWith("A\\nData/Campaigns/X/M99/Mission.lua:1: błąd: FORGED\\r\\027[31mRED"),
                 qPrintable(lines.value(0)));
        QVERIFY(lines.contains(room + shown("M01/Mission.lua") + ":4: ostrzeżenie: "
                               + CheckTexts::UnknownField.arg("Ty\\np\\n\\t\\000\\a\\127\\194\\155…")));

        const Run json = run({"--check", "Wrogie", "--format=json"});
        const QJsonArray list = QJsonDocument::fromJson(json.out.toUtf8()).object().value("findings").toArray();
        QStringList texts;
        for (const QJsonValue &finding : list)
            texts << finding.toObject().value("text").toString();
        QVERIFY(texts.value(0).endsWith(QString::fromUtf8("A\nData/Campaigns/X/M99/Mission.lua:1: błąd: FORGED\r\x1b[31mRED")));
        QVERIFY(texts.contains(CheckTexts::UnknownField.arg(QString::fromUtf8(QByteArray("Ty\np\n\t\0\x07\x7f\xc2\x9b\xe2\x80\xa6", 14)))));
    }

    // Thirty thousand names read beside thirty thousand set, each one key from a set one: every
    // one is reported with its suggestion, and the command ends (in far less than the guard of run()).
    void countlessNamesBesideEachOther()
    {
        QByteArray script;
        QByteArray reads;
        for (int i = 0; i < 30000; ++i) {
            const QByteArray number = QByteArray::number(i).rightJustified(5, '0');
            script += "Set" + number + " = 1\n";
            reads += "    Sat" + number + ",\n";
        }
        writeCampaign("Nazwy", {{"M00", script + "function LoadMission(id)\n  local t = {\n" + reads
                                            + "  }\n  AIM_AddMission({Typ = 1})\nend\n"}});
        const Run result = run({"--check", "Nazwy"});
        QCOMPARE(result.status, 1);
        const QStringList lines = result.lines();
        QCOMPARE(lines.size(), 60001);
        const QString file = shown("Data/Campaigns/Nazwy/BriefingRoom/M00/Mission.lua") + ":";
        QCOMPARE(lines.value(0), file + "1: ostrzeżenie: " + CheckTexts::UnusedName.arg("Set00000"));
        QCOMPARE(lines.value(30000 + 42), file + QString::number(30003 + 42) + ": ostrzeżenie: "
                                              + CheckTexts::UndefinedName.arg("Sat00042")
                                              + CheckTexts::DidYouMean.arg("Set00042"));
        QCOMPARE(lines.filter(CheckTexts::DidYouMean.arg(QString()).chopped(2)).size(), 30000);
    }

    // The upper-case PNG extension checks that the format is chosen without regard to case.
    void graphFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("svg") << "graf.svg";
        QTest::newRow("png") << "graf.PNG";
    }

    // Asking for a graph must leave the findings and the status as they are without it, so both
    // are checked before the file is read.
    void graphFile()
    {
        QFETCH(QString, file);
        const QString path = m_dir.filePath(file);
        const Run result = run({"--check", "Galezie", "--graph=" + path});
        QCOMPARE(result.err, QString());
        QCOMPARE(result.status, 2);
        QCOMPARE(result.lines(), expectedLines("Galezie", "Data/Campaigns/Galezie/", galezieFindings));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        if (file.endsWith("svg")) {
            QVERIFY(bytes.contains("<svg"));
            // M07 has no folder, but M02 links to it, so the graph has to show the missing target
            // too.
            for (const char *name : {"M00", "M01", "M02", "M03", "M05", "M07"})
                QVERIFY2(bytes.contains(name), name);
        } else {
            const QImage image = QImage::fromData(bytes, "PNG");
            // Bytes that are not a PNG give a null image of size 0, which fails here.
            QVERIFY(image.width() > 100 && image.height() > 100);
            int drawn = 0;
            for (int y = 0; y < image.height(); y += 2) {
                // Samples every second pixel in both directions, about a quarter of the image, and
                // counts those that are not opaque white. A 200 by 200 image gives 10000 samples,
                // of which more than 1000 must be drawn, so a blank picture fails.
                for (int x = 0; x < image.width(); x += 2)
                    drawn += image.pixel(x, y) != qRgb(255, 255, 255);
            }
            QVERIFY(drawn > 1000);
        }
    }

    // When Graphviz does not lay the graph out, the picture shows the missions in rows and the
    // command says why on standard error, in the words of the campaign view's status line.
    void graphFallbackSaysWhy_data()
    {
        QTest::addColumn<QString>("campaign");
        QTest::addColumn<QString>("layout"); // the layout program beside the editor: ours, none, or one killed at once
        QTest::addColumn<QString>("note");   // empty: Graphviz laid it out
        QTest::newRow("many missions linked far: Graphviz") << "Wielka" << "ours" << "";
        QTest::newRow("too many rows") << "Dluga" << "ours"
                                       << CheckTexts::LayoutTooLarge.arg(kDeepMissions).arg(3 * kDeepMissions).arg("M00");
        QTest::newRow("no layout program") << "Galezie" << "none" << CheckTexts::LayoutFailed.arg("M00");
        QTest::newRow("layout killed") << "Galezie" << "killed" << CheckTexts::LayoutFailed.arg("M00");
    }

    void graphFallbackSaysWhy()
    {
        QFETCH(QString, campaign);
        QFETCH(QString, layout);
        QFETCH(QString, note);
#ifdef Q_OS_WIN
        if (layout == "killed")
            QSKIP("A shell script stands in for a layout process killed at once; Windows runs no shell script.");
#endif
        QString game;
        if (layout != "ours") {
            game = m_dir.filePath("uklad-" + layout + "/");
            QDir().mkpath(game);
            for (const QString &program : {GamePaths::EditorProgram, GamePaths::CheckerProgram}) {
                QFile::copy(m_game + program, game + program);
                QFile(game + program).setPermissions(QFile(m_game + program).permissions());
            }
            if (layout == "killed") {
                writeRaw(game + GamePaths::LayoutProgram, "#!/bin/sh\nkill -KILL $$\n");
                QFile(game + GamePaths::LayoutProgram).setPermissions(QFile(m_game + GamePaths::EditorProgram).permissions());
            }
            copyTree(campaigns() + campaign, game + "Data/Campaigns/" + campaign);
        }
        const QString path = m_dir.filePath("rzedy-" + layout + ".svg");
        const Run result = run({"--check", campaign, "--graph=" + path}, game, game);
        QCOMPARE(result.err, note.isEmpty() ? note : note + "\n");
        const QByteArray svg = readFileBytes(path);
        QVERIFY(svg.startsWith("<?xml"));
        QVERIFY(svg.contains(campaign == "Wielka" ? ">M499<" : campaign == "Dluga" ? ">M254<" : ">M07<"));
    }

    void cannotRun_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QString help = "\n" + CheckCommandTexts::SeeHelp + "\n";
        QTest::newRow("unknown option") << QStringList{"--check", "Galezie", "--quiet"}
                                        << CheckCommandTexts::UnknownOption.arg("--quiet") + help;
        QTest::newRow("extra argument") << QStringList{"--check", "Galezie", "Przyklad"}
                                        << CheckCommandTexts::UnexpectedArgument.arg("Przyklad") + help;
        QTest::newRow("no campaign") << QStringList{"--check"} << CheckCommandTexts::NoCampaignGiven + help;
        QTest::newRow("option for a campaign") << QStringList{"--check", "--format=json"}
                                               << CheckCommandTexts::NoCampaignGiven + help;
        QTest::newRow("two campaigns") << QStringList{"--check=Galezie", "--check=Przyklad"}
                                       << CheckCommandTexts::RepeatedOption.arg("--check") + help;
        QTest::newRow("format") << QStringList{"--check", "Galezie", "--format=xml"}
                                << CheckCommandTexts::UnknownFormat.arg("xml") + help;
        QTest::newRow("graph file") << QStringList{"--check", "Galezie", "--graph=graf.jpg"}
                                    << CheckCommandTexts::BadGraphFile.arg("graf.jpg") + help;
        QTest::newRow("no such campaign") << QStringList{"--check", "Nieznana"}
                                          << CheckCommandTexts::NoCampaign.arg("Nieznana") + "\n";
        QTest::newRow("no BriefingRoom") << QStringList{"--check", "BezOdprawy"}
                                         << CheckCommandTexts::NoBriefingRoom.arg("BezOdprawy") + "\n";
        QTest::newRow("dry run alone") << QStringList{"--check", "Galezie", "--dry-run"}
                                       << CheckCommandTexts::DryRunWithoutFix + help;
        QTest::newRow("dry run as JSON") << QStringList{"--fix", "Galezie", "--dry-run", "--format=json"}
                                         << CheckCommandTexts::DryRunAsJson + help;
        QTest::newRow("fix twice") << QStringList{"--fix", "Galezie", "--fix"}
                                   << CheckCommandTexts::RepeatedOption.arg("--fix") + help;
        QTest::newRow("two campaigns to fix") << QStringList{"--check", "Galezie", "--fix", "Przyklad"}
                                              << CheckCommandTexts::RepeatedOption.arg("--check") + help;
        QTest::newRow("graph not written") << QStringList{"--check", "Przyklad", "--graph=brak/graf.svg"}
                                           << shown("brak/graf.svg");
    }

    void cannotRun()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Run result = run(arguments);
        QCOMPARE(result.status, 3);
        // For complete messages standard output must be empty, so no partial result is printed.
        // The fragment case makes no demand on it.
        if (message.endsWith("\n")) {
            QCOMPARE(result.err, message);
            QCOMPARE(result.out, QString());
        } else {
            QVERIFY2(result.err.contains(message), qPrintable(result.err));
        }
    }

    // Without --check the window takes only the toolkit's options and --drive; anything else is
    // refused before the window (or the display it needs) is asked for.
    void windowRefusesWrongArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QString unknown = CheckCommandTexts::UnknownOption;
        const QString unexpected = CheckCommandTexts::UnexpectedArgument;
        for (const bool display : {false, true}) {
            const char *where = display ? "display" : "no display";
            QTest::addRow("%s: misspelt check", where) << QStringList{"--chek", "Galezie"} << unknown.arg("--chek");
            QTest::addRow("%s: unknown option", where) << QStringList{"--frobnicate"} << unknown.arg("--frobnicate");
            QTest::addRow("%s: stray argument", where) << QStringList{"Galezie"} << unexpected.arg("Galezie");
            QTest::addRow("%s: after the driver", where) << QStringList{"--drive", "-x"} << unknown.arg("-x");
            QTest::addRow("%s: after a toolkit option", where)
                << QStringList{"-platform", "offscreen", "Galezie"} << unexpected.arg("Galezie");
            QTest::addRow("%s: toolkit option with a value it lacks", where)
                << QStringList{"-reverse=1"} << unknown.arg("-reverse=1");
            QTest::addRow("%s: the window's option beside the language server", where)
                << QStringList{"--lsp", "--drive"} << unknown.arg("--drive");
            QTest::addRow("%s: stray argument of the language server", where)
                << QStringList{"--stdio", "--lsp", "Galezie"} << unexpected.arg("Galezie");
        }
    }

    void windowRefusesWrongArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const bool display = QString(QTest::currentDataTag()).startsWith("display");
        const Run result = run(arguments, QString(), QString(), display ? QStringList{"QT_QPA_PLATFORM=offscreen"} : QStringList());
        QCOMPARE(result.err, message + "\n" + CheckCommandTexts::Usage);
        QCOMPARE(result.out, QString());
        QCOMPARE(result.status, 3);
    }

    // The toolkit's own options reach it (here the platform, without which no window could open),
    // in each of their forms, and the driver still takes commands.
    void windowTakesToolkitOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("-platform") << QStringList{"-platform", "offscreen", "--drive"};
        QTest::newRow("--platform") << QStringList{"--drive", "--platform", "offscreen"};
        QTest::newRow("with a value after =") << QStringList{"-platform", "offscreen", "-style=fusion", "-reverse", "--drive"};
        QTest::newRow("with a value after a space") << QStringList{"-style", "fusion", "-platform", "offscreen", "--drive"};
    }

    void windowTakesToolkitOptions()
    {
        QFETCH(QStringList, arguments);
        const Run result = run(arguments, QString(), QString(), {}, "campaign Galezie\ntext\nquit\n");
        QCOMPARE(result.status, 0);
        QVERIFY2(result.out.contains("text 6c6f63616c20"), qPrintable(result.out));
        QVERIFY2(result.out.endsWith("done\n"), qPrintable(result.out));
    }

    // The working directory is still the main game folder, which does hold a checker, so the
    // program must look beside itself and not in the current folder. The error has to name the
    // missing program.
    void checkerMissing()
    {
        const Run result = run({"--check", "Galezie"}, QString(), gameWithoutChecker());
        QCOMPARE(result.status, 3);
        QCOMPARE(result.out, QString());
        QVERIFY(result.err.contains("grimwake-checker"));
    }

    // The example of the fixes, as the README shows it: the difference first, then the fixes.
    void theFixExampleAsWritten()
    {
        const QString m00 = "Data/Campaigns/Literowki/BriefingRoom/M00/Mission.lua";
        const QString m01 = "Data/Campaigns/Literowki/BriefingRoom/M01/Mission.lua";
        const Run dryRun = run({"--fix", "Literowki", "--dry-run"});
        QCOMPARE(dryRun.lines().mid(0, 3), (QStringList{"--- " + m00, "+++ " + m00, "@@ -28,8 +28,8 @@"}));
        QVERIFY(dryRun.lines().contains("+\tNewMission.Money = Zaplata"));
        const QStringList left{m01 + ":38: ostrzeżenie: " + CheckTexts::NotNumber.arg("\"12100\""),
                               QStringLiteral("Misje: 2, powiązania: 1, uwagi: 1")};
        QCOMPARE(dryRun.lines().mid(dryRun.lines().size() - 2), left);
        const Run fix = run({"--fix", "Literowki"});
        QCOMPARE(fix.lines(), QStringList({m00 + ":31: poprawiono: NewMission.Mony → NewMission.Money",
                                           m00 + ":32: poprawiono: NumTroops 40 → 32",
                                           m01 + ":34: poprawiono: Zaplta → Zaplata"})
                                  + left);
        QCOMPARE(fix.status, 1);
    }

    // --fix writes what is sure, says so line by line, keeps the versions, and then reports what a
    // check of the written files reports, with its status.
    void fixWritesTheSureFixes()
    {
        writeCampaign("DoPoprawy", {{"M00", typosM00}, {"M01", typosM01}});
        const Run result = run({"--fix", "DoPoprawy"});
        QCOMPARE(result.err, QString());
        QCOMPARE(readFileBytes(campaigns() + "DoPoprawy/BriefingRoom/M00/Mission.lua"), fixedM00);
        QCOMPARE(readFileBytes(campaigns() + "DoPoprawy/BriefingRoom/M01/Mission.lua"), fixedM01);
        const Run check = run({"--check", "DoPoprawy"});
        QCOMPARE(check.status, 1);
        QCOMPARE(result.lines(), fixedLines("DoPoprawy") + check.lines());
        QCOMPARE(result.status, 1);
        for (const char *mission : {"M00", "M01"}) {
            const QList<FileVersion> versions =
                programHistory().versions(m_game, campaigns() + "DoPoprawy/BriefingRoom/" + mission + "/Mission.lua");
            QCOMPARE(versions.size(), 1);
            QCOMPARE(versions[0].cause, VersionCause::Fix);
        }
        // Nothing sure is left to make.
        const Run again = run({"--check", "DoPoprawy", "--fix"});
        QCOMPARE(again.lines(), check.lines());
    }

    void fixAsJson()
    {
        writeCampaign("DoPoprawyJson", {{"M00", typosM00}, {"M01", typosM01}});
        const Run result = run({"--fix", "DoPoprawyJson", "--format=json"});
        QCOMPARE(result.status, 1);
        const QJsonObject document = QJsonDocument::fromJson(result.out.toUtf8()).object();
        QStringList made;
        for (const QJsonValue &fix : document.value("fixed").toArray()) {
            const QJsonObject object = fix.toObject();
            made << object.value("file").toString() + ":" + QString::number(object.value("line").toInt())
                    + ": poprawiono: " + object.value("text").toString();
        }
        QCOMPARE(made, fixedLines("DoPoprawyJson"));
        QCOMPARE(document.value("findings").toArray().size(), 2);
    }

    // --dry-run shows the changes as a unified diff in the files' own letters and writes nothing.
    void dryRunShowsTheDifference()
    {
        writeCampaign("Proba", {{"M00", typosM00}, {"M01", typosM01}});
        const Run result = run({"--fix", "Proba", "--dry-run"});
        const QString m00 = "Data/Campaigns/Proba/BriefingRoom/M00/Mission.lua";
        const QString m01 = "Data/Campaigns/Proba/BriefingRoom/M01/Mission.lua";
        const QString diff = "--- " + m00 + "\n+++ " + m00 + "\n@@ -4,9 +4,9 @@\n"
            " function LoadMission(id)\n \tNewMission = {}\n \tNewMission.Typ = 1\n"
            "-\tNewMission.Mony = 5000 -- żółw\n-\tNewMission.NumTroops = 99\n-\tNewMission.NumElites = Zlto or Srbro\n"
            "+\tNewMission.Money = 5000 -- żółw\n+\tNewMission.NumTroops = 32\n+\tNewMission.NumElites = Zloto or Srebro\n"
            " \tNewMission.ExitMercGridNo = \"12100\"\n \tAIM_AddMission(NewMission)\n end\n"
            "--- " + m01 + "\n+++ " + m01 + "\n@@ -1,6 +1,6 @@\n"
            " function LoadMission(id)\n \tNewMission = {}\n \tNewMission.Typ = 11\n"
            "-\tNewMission.Waypont1 = 100\n+\tNewMission.Waypoint1 = 100\n \tAIM_AddMission(NewMission)\n end\n";
        QCOMPARE(result.err, QString());
        QVERIFY2(result.out.startsWith(diff), qPrintable(result.out));
        QCOMPARE(readFileBytes(campaigns() + "Proba/BriefingRoom/M00/Mission.lua"), typosM00);
        QCOMPARE(readFileBytes(campaigns() + "Proba/BriefingRoom/M01/Mission.lua"), typosM01);
        QVERIFY(programHistory().versions(m_game, campaigns() + "Proba/BriefingRoom/M00/Mission.lua").isEmpty());
        // What is left is what the fixes would leave.
        writeCampaign("ProbaPoprawiona", {{"M00", fixedM00}, {"M01", fixedM01}});
        QStringList left = run({"--check", "ProbaPoprawiona"}).lines();
        left.replaceInStrings("ProbaPoprawiona", "Proba");
        QCOMPARE(result.out.mid(diff.size()).split('\n', Qt::SkipEmptyParts), left);
        QCOMPARE(result.status, 1);
    }

    // A script that cannot be written: a clear error, the other scripts fixed, that one as it was.
    void fixOfAReadOnlyScript()
    {
#ifdef Q_OS_WIN
        QSKIP("A read-only script needs a read-only mount or file modes here, which Windows has not.");
#else
        writeCampaign("TylkoOdczyt", {{"M00", typosM00}, {"M01", QByteArray()}});
        const QString folder = campaigns() + "TylkoOdczyt/BriefingRoom/M01";
        const QByteArray mountPoint = QFile::encodeName(folder);
        const bool root = geteuid() == 0;
        // Root writes into any folder: the script lies on a file system mounted read-only.
        if (root && mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("running as root without the right to mount a file system");
        const auto restore = qScopeGuard([&] {
            if (root)
                umount2(mountPoint.constData(), MNT_DETACH);
            chmod(mountPoint.constData(), 0755);
        });
        writeRaw(folder + "/Mission.lua", typosM01);
        if (root)
            QCOMPARE(mount(nullptr, mountPoint.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
        else
            QCOMPARE(chmod(mountPoint.constData(), 0555), 0);
        const Run result = run({"--fix", "TylkoOdczyt"});
        QCOMPARE(result.status, 3);
        const QString path = "Data/Campaigns/TylkoOdczyt/BriefingRoom/M01/Mission.lua";
        QVERIFY2(result.err.startsWith(CheckCommandTexts::NotFixed.arg(path, "")), qPrintable(result.err));
        QCOMPARE(result.err.count('\n'), 1);
        QCOMPARE(readFileBytes(folder + "/Mission.lua"), typosM01);
        QCOMPARE(readFileBytes(campaigns() + "TylkoOdczyt/BriefingRoom/M00/Mission.lua"), fixedM00);
        // The report is of the files as they are: M01's field is still misspelt.
        QCOMPARE(result.lines(), fixedLines("TylkoOdczyt").mid(0, 4) + run({"--check", "TylkoOdczyt"}).lines());
#endif
    }

    // Scripts another program changes or deletes between the check and the write are left as they
    // are now; the others are written.
    void scriptsChangedDuringTheFix()
    {
        writeCampaign("WTrakcie", {{"M00", typosM01}, {"M01", typosM01}, {"M02", typosM01}});
        const QString room = campaigns() + "WTrakcie/BriefingRoom/";
        const CampaignFixes fixes = fixCampaign(room.chopped(1));
        QCOMPARE(fixes.scripts.size(), 3);
        writeRaw(room + "M00/Mission.lua", "-- inny program\r\n");
        QVERIFY(QFile::remove(room + "M01/Mission.lua"));
        const QHash<QString, QString> refused = writeFixedScripts(m_game, fixes);
        QCOMPARE(refused, (QHash<QString, QString>{{"M00", CheckCommandTexts::ChangedDuringFix},
                                                   {"M01", CheckCommandTexts::GoneDuringFix}}));
        QCOMPARE(readFileBytes(room + "M00/Mission.lua"), QByteArray("-- inny program\r\n"));
        QVERIFY(!QFileInfo::exists(room + "M01/Mission.lua"));
        QCOMPARE(readFileBytes(room + "M02/Mission.lua"), fixedM01);
        QVERIFY(fileHistory().versions(m_game, room + "M00/Mission.lua").isEmpty());
    }

    // Help that was asked for is a normal result: it goes to standard output with status 0, unlike
    // the usage errors in cannotRun().
    void help()
    {
        const Run result = run({"--help"});
        QCOMPARE(result.status, 0);
        QCOMPARE(result.out, CheckCommandTexts::Usage);
        QCOMPARE(result.err, QString());
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it; without that the meta-object code would be missing at link time.
QTEST_MAIN(TestCheckCommand)
#include "test_checkcommand.moc"
