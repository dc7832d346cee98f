/*
 * Checks how a campaign folder is built from a game's module files, and how the chooser form
 * drives that. Tests lay out a fake game under a temporary folder, call createCampaignScaffold or
 * click through the form, then compare the resulting folder tree and file bytes with what is
 * expected. Expected and real trees are both sorted lists in which folders end in a slash, so one
 * comparison finds missing and surplus entries alike. A fresh game folder is set up before each
 * test row, so no row sees another's campaigns. The remaining tests cover folder names, generated
 * random names and the fit of a label.
 */
#include "app/mainwindow.h"
#include "campaigns/chooser.h"
#include "campaigns/scaffold.h"
#include "common/fileerror.h"
#include "common/textfile.h"
#include "scriptedprompts.h"
#include "testhelpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Two of these files never arrive under their own path: Scripts/AIM_Missions.lua only stands in
// for a missing BriefingRoom/Missions.lua, and Scripts/Options/vx_Options.lua is copied only when
// there is a short name, which replaces the "vx". The layouts rows take both out of the expected
// tree.
const QStringList kFullModule = {
    "BinaryData/EMAIL_AIM_MISSIONS.edt",
    "Scripts/AIM_Missions.lua",
    "BriefingRoom/Missions.lua",
    "Scripts/CivGroupNames.lua",
    "TableData/Localization/EnemyNames.xml",
    "TableData/Localization/CivGroupNames.xml",
    "Scripts/Options/Difficuality/001.lua",
    "Scripts/Options/Difficuality/002.lua",
    "Scripts/Options/Difficuality/003.lua",
    "Scripts/Map/SectorInfo.lua",
    "BriefingRoom/brakdanych.png",
    "CfgData/New_Options.ini",
    "CfgData/Kst_Options.ini",
    "Scripts/MakeMapsOnHardDrive.lua",
    "Scripts/Options/vx_Options.lua",
};

// Every file and folder under root, relative, folders with a trailing "/".
QStringList tree(const QString &root)
{
    QStringList entries;
    // Hidden entries are included so that a stray hidden file also breaks a comparison.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString relative = QDir(root).relativeFilePath(it.filePath());
        entries << (it.fileInfo().isDir() ? relative + '/' : relative);
    }
    // QDirIterator promises no order, so sorting is what makes the result comparable with
    // withFolders().
    entries.sort();
    return entries;
}

// The folders that hold the given files, and the files.
QStringList withFolders(const QStringList &files)
{
    QStringList entries;
    for (const QString &file : files) {
        entries << file;
        const QStringList parts = file.split('/');
        // Starting at 1 skips the empty prefix: "a/b/c.lua" adds "a/" and "a/b/", while "info.ini"
        // adds nothing. An entry that is itself a folder, such as "Maps/", splits into "Maps" and
        // an empty part and so adds itself again, which removeDuplicates() undoes.
        for (int i = 1; i < parts.size(); ++i)
            entries << QStringList(parts.mid(0, i)).join('/') + '/';
    }
    entries.removeDuplicates();
    entries.sort();
    return entries;
}

// Expected in every created campaign, even with no module at all. These are made rather than
// copied, so layouts() leaves them out of its comparison with the module.
const QStringList kAlways = {"BriefingRoom/M00/Mission.lua", "loadscreens/", "Radarmaps/", "Maps/", "info.ini"};

} // namespace

class TestCampaigns : public QObject
{
    Q_OBJECT

private:
    // Holds all the game folders of the run and deletes them when the test object is destroyed.
    QTemporaryDir m_dir;
    // Must end in a slash, because module() and campaigns() append to it directly.
    QString m_game;
    int m_run = 0;

    QString module() const { return m_game + "Data/Modules/Grimwake/"; }
    QString campaigns() const { return m_game + "Data/Campaigns/"; }
    void makeModule(const QStringList &files)
    {
        // Each file contains its own path, so a copy taken from the wrong source shows up. The CR
        // LF and the bytes 0x01 and 0xFF would expose a copy that went through text conversion.
        for (const QString &file : files)
            writeRaw(module() + file, "module " + file.toUtf8() + "\r\n\x01\xff");
    }

private slots:
    void init()
    {
        // QtTest calls init() before every data row, not just every test function, so the counter
        // gives each row its own folder: game1, game2 and so on.
        m_game = m_dir.path() + QString("/game%1/").arg(++m_run);
        QVERIFY(QDir().mkpath(m_game));
    }

    void folderNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folder");
        QTest::newRow("example") << "Nowa kampania 2.0" << "Nowa_kampania_2_0";
        QTest::newRow("a.b c") << "a.b c" << "a_b_c";
        // The input has 31 characters and the result 31 underscores: each character is replaced
        // singly and runs are not merged. The apostrophe is missing here because it is kept, as
        // the last row shows.
        QTest::newRow("every replaced character")
            << " \"`\\!#$%&()*+,-./:;<=>?@[]^{|}~" << QString(31, '_');
        QTest::newRow("kept") << "Zażółć_'09" << "Zażółć_'09";
    }

    void folderNames()
    {
        QFETCH(QString, text);
        QFETCH(QString, folder);
        QCOMPARE(campaignFolderName(text), folder);
    }

    void layouts_data()
    {
        QTest::addColumn<QStringList>("moduleFiles");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QStringList>("made");

        QStringList full = kFullModule;
        full.removeAll("Scripts/AIM_Missions.lua");
        full.removeAll("Scripts/Options/vx_Options.lua");
        // ab_Options.lua is the renamed vx_Options.lua, while ab_ModConfig.lua is generated and
        // has no source in the module.
        full << "Scripts/ab_ModConfig.lua" << "Scripts/Options/ab_Options.lua" << kAlways;
        QTest::newRow("complete module, short name") << kFullModule << "ab" << withFolders(full);

        QStringList plain = kFullModule;
        plain.removeAll("Scripts/AIM_Missions.lua");
        plain.removeAll("Scripts/Options/vx_Options.lua");
        plain << kAlways;
        QTest::newRow("complete module") << kFullModule << "" << withFolders(plain);

        QTest::newRow("only the fallback Missions.lua") << QStringList({"Scripts/AIM_Missions.lua"}) << ""
                                                        << withFolders(QStringList({"BriefingRoom/Missions.lua"}) + kAlways);
        // 001.lua decides for the whole group: without it 002 and 003 are not copied either,
        // whereas the next row shows that a missing 002 holds nothing back.
        QTest::newRow("difficulty without 001.lua")
            << QStringList({"Scripts/Options/Difficuality/002.lua", "Scripts/Options/Difficuality/003.lua"}) << ""
            << withFolders(kAlways);
        QTest::newRow("difficulty without 002.lua")
            << QStringList({"Scripts/Options/Difficuality/001.lua", "Scripts/Options/Difficuality/003.lua"}) << ""
            << withFolders(QStringList({"Scripts/Options/Difficuality/001.lua", "Scripts/Options/Difficuality/003.lua"})
                           + kAlways);
        QTest::newRow("no module") << QStringList() << "" << withFolders(kAlways);
        // The ModConfig file depends on the short name alone. No xyz_Options.lua is expected,
        // since there is no vx_Options.lua to copy.
        QTest::newRow("no module, short name")
            << QStringList() << "xyz" << withFolders(QStringList({"Scripts/xyz_ModConfig.lua"}) + kAlways);
    }

    void layouts()
    {
        QFETCH(QStringList, moduleFiles);
        QFETCH(QString, shortName);
        QFETCH(QStringList, made);
        makeModule(moduleFiles);
        QCOMPARE(createCampaignScaffold(m_game, "Moja kampania", "Kampania", shortName), ScaffoldResult::Created);
        const QString campaign = campaigns() + "Moja_kampania/";
        QCOMPARE(tree(campaign), made);

        // Copies are byte for byte; the module's own Missions.lua wins over the fallback.
        for (const QString &file : made) {
            if (file.endsWith('/') || kAlways.contains(file) || file.endsWith("_ModConfig.lua"))
                continue;
            // Maps the target back to its source; the path is the same except in the two cases
            // below.
            QString from = file;
            if (file.endsWith("_Options.lua"))
                from = "Scripts/Options/vx_Options.lua";
            if (file == "BriefingRoom/Missions.lua" && !moduleFiles.contains(file))
                from = "Scripts/AIM_Missions.lua";
            QCOMPARE(readFileBytes(campaign + file), readFileBytes(module() + from));
        }
        // Only the length of this generated file is pinned, so a change to its text that alters
        // the size needs a new number here.
        QCOMPARE(readFileBytes(campaign + "BriefingRoom/M00/Mission.lua").size(), 117);
        if (!shortName.isEmpty())
            QCOMPARE(readFileBytes(campaign + "Scripts/" + shortName + "_ModConfig.lua"),
                     QByteArray("function LoadScript ()\r\n\r\n\r\nend\r\n"));
    }

    void infoIni_data()
    {
        QTest::addColumn<QString>("folderText");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QByteArray>("bytes");
        // ShortName carries the folder text as typed, "a.b c", not the folder name "a_b_c". The
        // campaign's short name goes into DefSpecFile instead, and that line is absent when it is
        // empty.
        QTest::newRow("no short name") << "a.b c" << "" << ""
                                       << QByteArray("[INFO]\r\nName=\r\nShortName=a.b c\r\nVersion=1.0\r\n");
        QTest::newRow("short name") << "Kampania" << "Wielka wojna" << "ab"
                                    << QByteArray("[INFO]\r\nName=Wielka wojna\r\nShortName=Kampania\r\n"
                                                  "DefSpecFile=ab_\r\nVersion=1.0\r\n");
        QTest::newRow("polish letters") << "Żółw" << "Zażółć gęślą jaźń" << ""
                                        << QByteArray("[INFO]\r\nName=Zażółć gęślą jaźń\r\nShortName=Żółw\r\n"
                                                      "Version=1.0\r\n");
        // A CR LF pair gives one space, not two. Left in place, the break would let the name put a
        // Version line of its own into the file.
        QTest::newRow("line breaks become spaces") << "x" << "a\r\nVersion=9\nb" << ""
                                                   << QByteArray("[INFO]\r\nName=a Version=9 b\r\nShortName=x\r\n"
                                                                 "Version=1.0\r\n");
        QTest::newRow("lone cr") << "x" << "a\rb" << ""
                                 << QByteArray("[INFO]\r\nName=a b\r\nShortName=x\r\nVersion=1.0\r\n");
    }

    void infoIni()
    {
        QFETCH(QString, folderText);
        QFETCH(QString, name);
        QFETCH(QString, shortName);
        QFETCH(QByteArray, bytes);
        QCOMPARE(createCampaignScaffold(m_game, folderText, name, shortName), ScaffoldResult::Created);
        QCOMPARE(readFileBytes(campaigns() + campaignFolderName(folderText) + "/info.ini"), bytes);
    }

    void refusals()
    {
        makeModule(kFullModule);
        QCOMPARE(createCampaignScaffold(m_game, "", "name", "ab"), ScaffoldResult::EmptyFolderName);
        // An empty name is refused before anything is written, so not even the Campaigns folder
        // appears.
        QVERIFY(!QFileInfo::exists(campaigns()));
        QVERIFY(QDir().mkpath(campaigns() + "Moja_kampania"));
        QCOMPARE(createCampaignScaffold(m_game, "Moja kampania", "", ""), ScaffoldResult::FolderExists);
        QCOMPARE(tree(campaigns()), QStringList({"Moja_kampania/"}));
        // Blanks are a name.
        QCOMPARE(createCampaignScaffold(m_game, "  ", "", ""), ScaffoldResult::Created);
        QVERIFY(QFileInfo(campaigns() + "__/info.ini").isFile());
    }

    void failuresEndTheCommand()
    {
        // A file where the campaign folder must go.
        writeRaw(campaigns() + "Plik", "x");
        // A plain file in the way throws, unlike an existing folder, which returns FolderExists.
        // The file must survive untouched.
        QVERIFY_THROWS_EXCEPTION(FileError, createCampaignScaffold(m_game, "Plik", "", ""));
        QCOMPARE(readFileBytes(campaigns() + "Plik"), QByteArray("x"));

        // A short name that would leave the Scripts folder ends the command before info.ini.
        makeModule(kFullModule);
        for (const QString &bad : {QString("../x"), QString("a\\b"), QString(".."), QString(".")}) {
            const QString folder = QString("Bad%1").arg(qHash(bad));
            QVERIFY_THROWS_EXCEPTION(FileError, createCampaignScaffold(m_game, folder, "", bad));
            // The throw comes partway through: Mission.lua is already written and the partial
            // folder stays, but info.ini is not there.
            QVERIFY(QFileInfo(campaigns() + folder + "/BriefingRoom/M00/Mission.lua").isFile());
            QVERIFY(!QFileInfo::exists(campaigns() + folder + "/info.ini"));
        }
        // With "../x" the options copy, aimed at Scripts/Options, would land in Scripts as
        // x_Options.lua. None of the module files copied below Scripts has an underscore, so any
        // match would be a prefixed file.
        QCOMPARE(tree(campaigns() + "Bad" + QString::number(qHash(QString("../x"))) + "/Scripts").filter("_").size(), 0);
        QVERIFY(!QFileInfo::exists(campaigns() + "x_ModConfig.lua"));
    }

    void randomNames()
    {
        // A fixed seed makes the 2000 names the same on each run, so the checks on extremes cannot
        // fail by chance.
        seedRandomNames(12345);
        QSet<QString> seen;
        // Both ends of the length and of the second capital's place (index space) are reached.
        int shortest = 39, longest = 10;
        bool capitalFirst = false, capitalLast = false;
        for (int i = 0; i < 2000; ++i) {
            const QString name = GenerateRandomName();
            QVERIFY2(name.size() >= 10 && name.size() <= 39, qPrintable(name));
            QCOMPARE(name.count(' '), 1);
            const int space = name.indexOf(' ') + 1;
            // Here space is the index just after the blank, where the second capital stands. The
            // bounds mean at least two letters before the blank and four after: a name of 10
            // characters allows 3 to 6.
            QVERIFY2(space >= 3 && space <= name.size() - 4, qPrintable(name));
            shortest = qMin(shortest, int(name.size()));
            longest = qMax(longest, int(name.size()));
            capitalFirst |= space == 3;
            capitalLast |= space == name.size() - 4;
            QVERIFY(name[0].isUpper());
            QVERIFY(name[space].isUpper());
            int capitals = 0;
            for (QChar c : name) {
                // toLatin1() returns 0 for characters outside Latin-1, so those fail the test too.
                QVERIFY(c == ' ' || (c.toLatin1() >= 'a' && c.toLatin1() <= 'z') || (c.toLatin1() >= 'A' && c.toLatin1() <= 'Z'));
                capitals += c.isUpper();
            }
            QCOMPARE(capitals, 2);
            seen.insert(name);
        }
        QVERIFY(seen.size() > 1990);
        QCOMPARE(shortest, 10);
        QCOMPARE(longest, 39);
        QVERIFY(capitalFirst);
        QVERIFY(capitalLast);
        seedRandomNames(7);
        const QString first = GenerateRandomName();
        seedRandomNames(7);
        QCOMPARE(GenerateRandomName(), first);
    }

    void createPageOfTheChooser()
    {
        ScriptedPrompts prompts;
        makeModule(kFullModule);
        QVERIFY(QDir().mkpath(campaigns() + "Stara"));
        TForm1 form(m_game);
        TForm2 &chooser = *form.Form2;
        QStringList listed;
        bool openEnabled = true;
        // Queued before the click below, because the dialog is modal and the script has to run
        // while it is open. The three BitBtn3 clicks meet an empty name, a successful creation and
        // a folder that now exists.
        prompts.dialogs.enqueue([&](QDialog &) {
            chooser.PageControl1->setCurrentWidget(chooser.TabSheet2);
            chooser.BitBtn3->click();
            chooser.LabeledEdit1->setText("Nowa kampania");
            chooser.LabeledEdit2->setText("Nowa");
            chooser.SpeedButton3->click();
            chooser.BitBtn3->click();
            chooser.BitBtn3->click();
            for (int i = 0; i < chooser.ListBox1->count(); ++i)
                listed << chooser.ListBox1->item(i)->text();
            openEnabled = chooser.BitBtn1->isEnabled();
            return int(QDialog::Rejected);
        });
        form.ToolButton1Click();
        QCOMPARE(prompts.shown, QStringList({"Brak nazwy katalogu", "Taki katalog już istnieje."}));
        QCOMPARE(listed, QStringList({"Nowa_kampania", "Stara"}));
        QVERIFY(!openEnabled);
        QVERIFY(form.CampaignDir.isEmpty());
        const QString shortName = chooser.Edit2->text();
        // Nine is the shortest random name, 10 characters, less its blank. This text is longer
        // than the six characters that typing allows, so the limit must not cut text set by code.
        QVERIFY(shortName.size() >= 9 && !shortName.contains(' '));
        QVERIFY(QFileInfo(campaigns() + "Nowa_kampania/Scripts/" + shortName + "_ModConfig.lua").isFile());
        QCOMPARE(chooser.LabeledEdit1->text(), QString("Nowa kampania"));

        // Typing stops at six characters.
        chooser.Edit2->clear();
        QTest::keyClicks(chooser.Edit2, "abcdefgh");
        QCOMPARE(chooser.Edit2->text(), QString("abcdef"));

        // A failed write is reported and the list is not refreshed.
        writeRaw(campaigns() + "Plik", "x");
        // Emptied first so that a refresh would show, as two campaign folders exist by now.
        chooser.ListBox1->clear();
        chooser.LabeledEdit1->setText("Plik");
        chooser.SpeedButton1Click();
        QCOMPARE(prompts.errors.size(), 1);
        QCOMPARE(chooser.ListBox1->count(), 0);
    }

    // The explanation of the short name keeps its two lines and its place, whatever the fonts.
    void shortNameLabelHasTwoLines()
    {
        TForm1 form(m_game);
        const QLabel *label = form.Form2->Label1;
        QCOMPARE(label->geometry(), QRect(8, 112, 349, 30));
        const QStringList lines = label->text().split('\n');
        QCOMPARE(lines.size(), 2);
        auto widest = [&lines](const QFont &font) {
            int width = 0;
            for (const QString &line : lines)
                width = std::max(width, QFontMetrics(font).horizontalAdvance(line));
            return width;
        };
        QVERIFY(widest(label->font()) <= label->contentsRect().width());
        // Allows the two lines to exceed the label's height by up to 2 pixels.
        QVERIFY(2 * QFontMetrics(label->font()).lineSpacing() <= label->contentsRect().height() + 2);
        // Only as small as it must be.
        QFont larger = label->font();
        // A quarter point more must make a line too wide, unless that already goes past 8 points.
        // At 8 the check passes outright; at 7, the text at 7.25 has to overflow.
        larger.setPointSizeF(larger.pointSizeF() + 0.25);
        QVERIFY(larger.pointSizeF() > 8 || widest(larger) > label->contentsRect().width());
    }
};

// Supplies a main() with the application object that the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestCampaigns)
#include "test_campaigns.moc"
