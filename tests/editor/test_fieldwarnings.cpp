#include "app/mainwindow.h"
#include "campaigns/fieldcheck.h"
#include "editor/codeeditor.h"
#include "editor/fieldhelp.h"
#include "editor/fieldwarnings.h"
#include "scriptedprompts.h"
#include "testhelpers.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray kTypo = "function LoadMission(MissionID)\r\n\tNewMission = {}\r\n\tNewMission.Typ = 1\r\n"
                         "\tNewMission.Mony = 5000\r\n\tAIM_AddMission (NewMission)\r\nend\r\n";
const QString kTypoNote = QStringLiteral("Nieznane pole NewMission.Mony (czy chodziło o Money?)");

bool hasWarning(CodeEditor *editor, int line)
{
    return editor->markersAtLine(line) & (1u << CodeEditor::FieldWarningMarker);
}

} // namespace

class TestFieldWarnings : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Gives every call a fresh folder, g1, g2 and so on, so no form meets another's files.
    int m_game = 0;

    // The path returned ends in a slash, as the file's path is simply joined to it.
    QString game(const QByteArray &m00)
    {
        const QString folder = m_dir.filePath(QStringLiteral("g%1/").arg(++m_game));
        writeRaw(folder + "Data/Campaigns/Alpha/BriefingRoom/M00/Mission.lua", m00);
        return folder;
    }

private slots:
    // The mistyped field is marked on its line; mending it takes the mark and the note away.
    void warningShownAndTakenAway()
    {
        ScriptedPrompts prompts;
        TForm1 form(game(kTypo));
        openCampaign(form, prompts, "Alpha");
        auto *check = form.SynEdit1->findChild<LiveFieldCheck *>();
        QVERIFY(check);
        QTRY_COMPARE(check->shownLines(), QList<int>{4});
        QVERIFY(hasWarning(form.SynEdit1, 3));
        QCOMPARE(form.SynEdit1->annotation(3), kTypoNote);

        // Column 15 lies between "n" and "y", counting the leading tab as one, so the "e" makes
        // "Money".
        form.SynEdit1->setCursorPosition(3, 15);
        QTest::keyClicks(form.SynEdit1, "e");
        QTRY_COMPARE(check->shownLines(), QList<int>());
        QVERIFY(!hasWarning(form.SynEdit1, 3));
        QVERIFY(form.SynEdit1->annotation(3).isEmpty());
    }

    // A syntax error's note stays where it is; the field check has nothing to say about a script that does not load.
    void syntaxErrorKeepsItsNote()
    {
        ScriptedPrompts prompts;
        TForm1 form(game(kTypo));
        openCampaign(form, prompts, "Alpha");
        auto *check = form.SynEdit1->findChild<LiveFieldCheck *>();
        QTRY_COMPARE(check->shownLines(), QList<int>{4});
        // Column 17 is just before the "=", so the line gets "==", a comparison, which Lua does
        // not accept as a statement.
        form.SynEdit1->setCursorPosition(3, 17);
        QTest::keyClicks(form.SynEdit1, "=");
        QTRY_COMPARE(check->shownLines(), QList<int>());
        // Both notes belong to the same line, so taking the field's note away must not take this
        // one.
        QTRY_VERIFY(form.SynEdit1->annotation(3).startsWith(QStringLiteral("Błąd składni")));
    }

    void hoverHelp_data()
    {
        QTest::addColumn<QByteArray>("needle");
        QTest::addColumn<QString>("expected");
        QTest::newRow("field") << QByteArray("Typ =") << fieldHelpText("Typ", "M00");
        QTest::newRow("the table's name") << QByteArray("NewMission.Typ") << QString();
        QTest::newRow("unknown field") << QByteArray("Mony") << QString();
        QTest::newRow("a call") << QByteArray("AIM_AddMission") << QString();
    }

    void hoverHelp()
    {
        QFETCH(QByteArray, needle);
        QFETCH(QString, expected);
        ScriptedPrompts prompts;
        TForm1 form(game(kTypo));
        openCampaign(form, prompts, "Alpha");
        auto *help = form.SynEdit1->findChild<FieldHoverHelp *>();
        QVERIFY(help);
        // Without this the "field" row could pass with two empty texts.
        QVERIFY(!fieldHelpText("Typ", "M00").isEmpty());
        // One past the needle's start, so the place is inside its first word: for "NewMission.Typ"
        // that is the table's name.
        QCOMPARE(help->helpAt(int(kTypo.indexOf(needle)) + 1), expected);
    }
};

QTEST_MAIN(TestFieldWarnings)
#include "test_fieldwarnings.moc"
