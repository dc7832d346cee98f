/*
 * Drives the mission wizard TForm4 through its real controls and checks the control states and the
 * script its values give. TestWizard builds the dialog by itself, while TestWizardLaunch starts it
 * from the main window TForm1 on a small campaign in a temporary folder. In the second class the
 * dialogs are answered by handlers queued in ScriptedPrompts, so the handlers must be queued
 * before the click that opens the dialogs, and in the order in which the dialogs appear. Results
 * are mostly compared as the bytes of missionScriptBytes, set against a MissionWizardValues with
 * the expected members filled in. The main function runs both classes in one process and joins
 * their results into one exit code.
 */
#include "app/mainwindow.h"
#include "app/scriptpreview.h"
#include "campaigns/chooser.h"
#include "common/textfile.h"
#include "editor/codeeditor.h"
#include "wizard/missionscript.h"
#include "wizard/readback.h"
#include "wizard/scriptdiffdialog.h"
#include "wizard/templatedialog.h"
#include "wizard/wizarddialog.h"
#include "wizard/wizardhints.h"
#include "wizard/wizardtemplates.h"
#include "wizard/wizardtexts.h"
#include "randomwizardvalues.h"
#include "scriptedprompts.h"
#include "platform.h"
#include "testhelpers.h"

#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest>

#include <functional>

namespace {

using Step = std::function<void(TForm4 &)>;

// Stands in for a user's choice. Setting the index from code applies none of the type's rules, as
// the end of typeSequences shows, so the handler is called by hand, and only after the index,
// since it has to see the new type.
void chooseType(TForm4 &w, int type)
{
    w.ComboBox1->setCurrentIndex(type);
    w.ComboBox1Change();
}

// The same two steps for the list of campaign endings: index first, then the handler that applies
// the rules for it.
void chooseEnd(TForm4 &w, int item)
{
    w.TypEndGame->setCurrentIndex(item);
    w.TypEndGameChange();
}

// The enabled states of the next-mission controls, as letters in a fixed order.
QString nextMissionStates(const TForm4 &w)
{
    // The order here is the key to the expected strings in startState and nextMissionRules_data,
    // so a control added or moved here changes all of them. For example "+++--+-+-" reads:
    // TypEndGame, ZadanieA2 and ZadanieB3 enabled, both end screens disabled, LosMissionActionID1
    // enabled, GroupBox5 disabled, EndCampaign enabled, ZadanieSpecjalne disabled.
    const QWidget *controls[] = {w.TypEndGame, w.ZadanieA2, w.ZadanieB3, w.EndScreenWinID, w.EndScreenLosID,
                                 w.LosMissionActionID1, w.GroupBox5, w.EndCampaign, w.ZadanieSpecjalne};
    QString states;
    // WA_ForceDisabled is set on a widget that was itself disabled, while isEnabled() is also
    // false for a child of a disabled parent. Each letter therefore tells what the rules did to
    // that one control, whatever state its surroundings are in.
    for (const QWidget *c : controls)
        states += c->testAttribute(Qt::WA_ForceDisabled) ? '-' : '+';
    return states;
}

// Gives the texts from top to bottom, so a comparison with an expected list checks the order of
// the items as well as their names.
QStringList listed(const QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

} // namespace

// Registers the function type with Qt's meta-type system so that nextMissionRules_data can keep a
// Step in a column and QFETCH can take it out again. Qt wants this macro outside any namespace,
// hence its place below the anonymous one.
Q_DECLARE_METATYPE(Step)

class TestWizard : public QObject
{
    Q_OBJECT

private slots:
    // Pins what SetStartState leaves behind, which the other tests build on: window size, first
    // tabs, guide text, and the hidden and disabled controls.
    void startState()
    {
        TForm4 w("M01");
        w.SetStartState();
        QCOMPARE(w.width(), 759);
        QCOMPARE(w.height(), 629);
        QCOMPARE(w.PageControl1->currentWidget(), w.TabSheet1);
        QCOMPARE(w.PageControl2->currentWidget(), w.TabSheet6);
        QCOMPARE(w.RichMemo1->toPlainText(), TabHintText(0));
        QVERIFY(!w.BitBtn1->isEnabled());
        // The dialog is not shown in this test, so isVisible() would be false for each of its
        // widgets. isVisibleTo(&w) asks instead whether the widget would appear if the dialog did,
        // and so tells a control hidden by the rules from the others.
        for (QWidget *c : std::initializer_list<QWidget *>{w.Label2, w.SpinEdit1, w.Label3, w.SpinEdit2, w.GroupBox1,
                                                           w.SpeedButton17, w.SpeedButton1})
            QVERIFY2(!c->isVisibleTo(&w), qPrintable(c->objectName()));
        for (QWidget *c : std::initializer_list<QWidget *>{w.EndScreenLosID, w.EndScreenWinID, w.GroupBox5,
                                                           w.ZadanieSpecjalne, w.SpinEdit7, w.SpinEdit8, w.Label7,
                                                           w.Label8, w.SpeedButton18, w.SpeedButton19})
            QVERIFY2(c->testAttribute(Qt::WA_ForceDisabled), qPrintable(c->objectName()));
        QCOMPARE(nextMissionStates(w), QString("+++--+-+-"));

        // What an untouched wizard gives is the default snapshot, member by member as the script shows it.
        MissionWizardValues v = w.Values();
        MissionWizardValues d;
        // Equal scripts do not prove equal values, because the script can leave a value out:
        // previewFollowsTheFields sets SpinEdit17 to 0 and the script stays the same. That is why
        // the members below are also compared one by one.
        QCOMPARE(missionScriptBytes(v), missionScriptBytes(d));
        for (int value : {v.ZadanieA, v.ZadanieB, v.ZadanieSpecjalne, v.ZadanieTekstA, v.ZadanieTekstB, v.ZadanieText,
                          v.ZadanieA2, v.ZadanieB3, v.WinMissionActionID1, v.LosMissionActionID1, v.SpinEdit17,
                          v.SpinEdit18})
            QCOMPARE(value, -1);
        // The Enabled members mirror the state of the controls, so a default snapshot has to agree
        // with a wizard on which nothing was clicked.
        QCOMPARE(v.GroupBox5Enabled, d.GroupBox5Enabled);
        QCOMPARE(v.ZadanieSpecjalneEnabled, d.ZadanieSpecjalneEnabled);
        QCOMPARE(v.ZadanieA2Enabled, d.ZadanieA2Enabled);
        QCOMPARE(v.ZadanieB3Enabled, d.ZadanieB3Enabled);
        QCOMPARE(v.TypEndGameEnabled, d.TypEndGameEnabled);
        QCOMPARE(v.EndScreenLosIDEnabled, d.EndScreenLosIDEnabled);
        QCOMPARE(v.EndScreenWinIDEnabled, d.EndScreenWinIDEnabled);
    }

    // Ranges, start values, labels and items as the wizard shows them, now that they come from the core's table.
    void formControls_data()
    {
        // One row gives a spin box's object name with its range and start value, then the object
        // name of the widget that carries its caption. That widget may be a label, a group box or
        // a button, and the control's own name is empty when there is no spin box to check.
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("labelWidget");
        QTest::addColumn<QString>("label");
        QTest::newRow("payment") << "SpinEdit4" << 0 << 50000000 << 0 << "LabelSpinEdit4" << "Zapłata za wykonanie misji";
        QTest::newRow("troops") << "SpinEdit5" << 0 << 32 << 0 << "LabelSpinEdit5" << "Zwykłe wojsko";
        QTest::newRow("button B") << "ZadanieB3" << -1 << 254 << -1 << "LabelZadanieB3" << "Źle wykonana  (opcjonalne)";
        QTest::newRow("text") << "ZadanieText" << -1 << 5000000 << -1 << "LabelZadanieText" << "Tekst komunikatu";
        QTest::newRow("picture X") << "SpinEdit17" << -1 << 254 << -1 << "LabelSpinEdit17"
                                   << "X położenie obrazka w pokoju odpraw. Domyślna wartość 120";
        QTest::newRow("level") << "SpinEdit11" << 0 << 3 << 0 << "LabelSpinEdit11" << "Poziom";
        QTest::newRow("mail") << "SpinEdit8" << 0 << 1000000 << 0 << "Label8" << "StartEmailRecord";
        QTest::newRow("quote") << "CarpNumQuotes" << 0 << 500000 << 0 << "LabelCarpNumQuotes" << "CarpNumQuotes";
        QTest::newRow("waypoint field") << "SpinEdit3" << 0 << 500000000 << 0 << "GroupBox1" << "Waypoint";
        QTest::newRow("sector") << "SpinEdit12" << 0 << 16 << 0 << "GroupBox3" << "Sektor Micka";
        // With an empty control name the test skips the spin box, so the three zeros are
        // placeholders and only the text of EndCampaign is compared.
        QTest::newRow("check box") << "" << 0 << 0 << 0 << "EndCampaign"
                                   << "Zaznacz jeżeli chcesz, aby misja była ostatnim zadaniem w kampanii";
    }

    // Reads the wizard as its constructor leaves it, without SetStartState, so the ranges and
    // captions must be in place by then. Controls are looked up by object name, which therefore
    // has to stay equal to the name used in the table.
    void formControls()
    {
        QFETCH(QString, control);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, start);
        QFETCH(QString, labelWidget);
        QFETCH(QString, label);
        TForm4 w("M01");
        if (!control.isEmpty()) {
            auto *field = w.findChild<QSpinBox *>(control);
            QVERIFY(field);
            QCOMPARE(field->minimum(), minimum);
            QCOMPARE(field->maximum(), maximum);
            QCOMPARE(field->value(), start);
        }
        QWidget *shown = w.findChild<QWidget *>(labelWidget);
        QVERIFY(shown);
        QString text;
        // The caption sits in a different property for each kind of widget. A widget of another
        // kind would leave the text empty, and the comparison would then fail, since no row
        // expects an empty label.
        if (auto *l = qobject_cast<QLabel *>(shown))
            text = l->text();
        else if (auto *g = qobject_cast<QGroupBox *>(shown))
            text = g->title();
        else if (auto *b = qobject_cast<QAbstractButton *>(shown))
            text = b->text();
        QCOMPARE(text, label);
    }

    void listItems()
    {
        TForm4 w("M01");
        // Position 0 is the request to choose, so 13 entries give the mission types 1 to 12, and
        // the index is the type number itself: entry 3 is the one whose text starts with "(3)".
        QCOMPARE(w.ComboBox1->count(), 13);
        QCOMPARE(w.ComboBox1->itemText(0), QStringLiteral("Wybierz typ zadania!"));
        QCOMPARE(w.ComboBox1->itemText(3), QStringLiteral("(3) Eskorta\\Ratunek"));
        QCOMPARE(w.ComboBox2->count(), 17);
        QCOMPARE(w.ComboBox2->itemText(0), QStringLiteral("0"));
        QCOMPARE(w.ComboBox2->itemText(16), QStringLiteral("P"));
        QCOMPARE(w.TypEndGame->count(), 3);
        QCOMPARE(w.TypEndGame->itemText(2), QStringLiteral("Zakończ kampanie gdy misja przegrana"));
    }

    // Rows are named after the mission type they end on. Columns up to the hint flag describe the
    // first field and the visible parts; the last two describe SpinEdit2, whose content depends on
    // the type chosen before.
    void missionTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<bool>("civilians");
        QTest::addColumn<bool>("waypoints");
        QTest::addColumn<bool>("hint");
        // The second field after type 8 left 5 in it: reset, kept, or set again.
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("secondMaximum");
        // Types 0, 1 and 5 reset the second field to 0 with a maximum of 250, and types 8 and 9
        // set it to 1. The remaining types leave it alone, so it still holds the 5 and the maximum
        // of 32 that it had under type 8.
        QTest::newRow("0") << 0 << "" << 0 << 0 << 250 << false << false << false << 0 << 250;
        QTest::newRow("1") << 1 << "" << 0 << 0 << 250 << false << false << false << 0 << 250;
        QTest::newRow("2") << 2 << "Numer postci NPC (ID)" << 0 << 0 << 254 << false << false << false << 5 << 32;
        QTest::newRow("3") << 3 << "Numer postci NPC (ID)" << 0 << 0 << 254 << false << false << false << 5 << 32;
        QTest::newRow("4") << 4 << "Numer przedmiotu (ID)" << 0 << 0 << 500000 << false << false << false << 5 << 32;
        QTest::newRow("5") << 5 << "" << 0 << 0 << 250 << false << false << false << 0 << 250;
        QTest::newRow("6") << 6 << "Numer Grupy (ID)" << 0 << 0 << 254 << false << false << false << 5 << 32;
        QTest::newRow("7") << 7 << "Typ Wroga" << 1 << 1 << 4 << false << false << true << 5 << 32;
        QTest::newRow("8") << 8 << "Numer Grupy (ID)" << 32 << 0 << 254 << true << false << true << 1 << 32;
        QTest::newRow("9") << 9 << "Numer Grupy (ID)" << 32 << 0 << 254 << true << false << true << 1 << 32;
        QTest::newRow("10") << 10 << "Numer siatki z edytora map" << 0 << 0 << 500000000 << false << false << false << 5 << 32;
        // Type 11 hides the first field, yet its range still becomes 0 to 500000000, the same as
        // for type 12, where the field is visible. The table checks the range of the hidden field
        // too.
        QTest::newRow("11") << 11 << "" << 0 << 0 << 500000000 << false << true << false << 5 << 32;
        QTest::newRow("12") << 12 << "Numer przedmiotu (ID)" << 0 << 0 << 500000000 << false << true << false << 5 << 32;
    }

    void missionTypes()
    {
        QFETCH(int, type);
        QFETCH(QString, caption);
        QFETCH(int, value);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(bool, civilians);
        QFETCH(bool, waypoints);
        QFETCH(bool, hint);
        QFETCH(int, second);
        QFETCH(int, secondMaximum);
        TForm4 w("M01");
        w.SetStartState();
        // Type 8 comes first because it opens the second field with the range 1 to 32, so that the
        // 5 fits. In row "8" the same type is then applied twice: chooseType calls the handler
        // directly, which runs the rules again and turns the 5 back into 1. Through the list's own
        // signal a repeated choice changes nothing, see choosingTheChosenTypeAgainKeepsTheFields.
        chooseType(w, 8);
        w.SpinEdit2->setValue(5);
        chooseType(w, type);
        QCOMPARE(w.Label2->isVisibleTo(&w), !caption.isEmpty());
        QCOMPARE(w.SpinEdit1->isVisibleTo(&w), !caption.isEmpty());
        if (!caption.isEmpty())
            QCOMPARE(w.Label2->text(), caption);
        QCOMPARE(w.SpinEdit1->value(), value);
        QCOMPARE(w.SpinEdit1->minimum(), minimum);
        QCOMPARE(w.SpinEdit1->maximum(), maximum);
        QCOMPARE(w.SpinEdit2->isVisibleTo(&w), civilians);
        QCOMPARE(w.Label3->isVisibleTo(&w), civilians);
        QCOMPARE(w.SpeedButton1->isVisibleTo(&w), civilians);
        // Caption and minimum of the second field matter only while it is visible. Its value and
        // maximum are checked below for each type, because they persist while it is hidden.
        if (civilians) {
            QCOMPARE(w.Label3->text(), QString("Ilu cywili uratować, aby ukończyć zadanie."));
            QCOMPARE(w.SpinEdit2->minimum(), 1);
        }
        QCOMPARE(w.SpinEdit2->value(), second);
        QCOMPARE(w.SpinEdit2->maximum(), secondMaximum);
        QCOMPARE(w.GroupBox1->isVisibleTo(&w), waypoints);
        QCOMPARE(w.SpeedButton17->isVisibleTo(&w), hint);
        QCOMPARE(w.BitBtn1->isEnabled(), type != 0);
    }

    // Covers what one type leaves for the next, which the table above, always starting from type
    // 8, does not reach.
    void typeSequences()
    {
        TForm4 w("M01");
        w.SetStartState();
        // Type 7 has the range 1 to 4 and the value 1. Type 2 has to bring back both the minimum
        // and the value, otherwise the field would open at 1 instead of 0.
        chooseType(w, 7);
        chooseType(w, 2);
        QCOMPARE(w.SpinEdit1->value(), 0);
        QCOMPARE(w.SpinEdit1->maximum(), 254);

        // A type that hides the second field without resetting it, here 2, keeps the 5 and the
        // range 1 to 32. Type 1 does reset it, which takes the minimum down as well, since 0 lies
        // below the former minimum of 1.
        chooseType(w, 8);
        w.SpinEdit2->setValue(5);
        chooseType(w, 2);
        QCOMPARE(w.SpinEdit2->value(), 5);
        QCOMPARE(w.SpinEdit2->minimum(), 1);
        QCOMPARE(w.SpinEdit2->maximum(), 32);
        chooseType(w, 1);
        QCOMPARE(w.SpinEdit2->value(), 0);
        QCOMPARE(w.SpinEdit2->maximum(), 250);

        // Going from type 11 to type 12 empties ListBox1 but keeps ListBox2, although both types
        // show the waypoint group. SpeedButton2 adds to the first list and SpeedButton8 to the
        // second.
        chooseType(w, 11);
        w.SpinEdit3->setValue(42);
        w.SpeedButton2->click();
        w.SpeedButton8->click();
        QCOMPARE(w.ListBox1->count(), 1);
        chooseType(w, 12);
        QCOMPARE(w.ListBox1->count(), 0);
        QCOMPARE(w.ListBox2->count(), 1);

        // A choice made from code runs no rule; the OK button follows all the same.
        w.ComboBox1->setCurrentIndex(0);
        // The waypoint group of type 12 stays visible because the handler did not run, while the
        // OK button is disabled since index 0 is no type.
        QVERIFY(w.GroupBox1->isVisibleTo(&w));
        QVERIFY(!w.BitBtn1->isEnabled());
    }

    // A button with only an icon gives a screen reader no text, so it needs an accessible name.
    // The first loop pins six exact names; the second asks of the other SpeedButton widgets merely
    // that some name is set. The pattern leaves out exactly 33 and 34, as the "$" keeps longer
    // numbers that begin the same way in the check.
    void iconOnlyButtonsHaveNames()
    {
        TForm4 w("M01");
        const QString expected[][2] = {
            {"SpeedButton17", "Pomoc"},
            {"SpeedButton5", "Pomoc"},
            {"SpeedButton51", "Pomoc"},
            {"SpeedButton2", "Dodaj punkt"},
            {"SpeedButton9", "Usuń zaznaczony punkt"},
            {"SpeedButton14", "Wyczyść listę"},
        };
        for (const auto &[name, accessible] : expected)
            QCOMPARE(w.findChild<QToolButton *>(name)->accessibleName(), accessible);
        // Every other small button but the two blank pages, which do nothing, explains a field.
        for (const QToolButton *b : w.findChildren<QToolButton *>(QRegularExpression("^SpeedButton(?!33$|34$)")))
            QVERIFY2(!b->accessibleName().isEmpty(), qPrintable(b->objectName()));
    }

    void choosingTheChosenTypeAgainKeepsTheFields()
    {
        TForm4 w("M01");
        w.SetStartState();
        // A real key press goes through the combo box's own signals, unlike chooseType. That is
        // needed here because the test is about how the wizard reacts to those signals. End
        // selects the last entry, type 12.
        QTest::keyClick(w.ComboBox1, Qt::Key_End);
        QCOMPARE(w.ComboBox1->currentIndex(), 12);
        w.SpinEdit1->setValue(777);
        w.SpinEdit3->setValue(42);
        for (int i = 0; i < 10; ++i)
            w.SpeedButton2->click();

        // The list's popup reports every choice, also of the item that is already chosen.
        emit w.ComboBox1->activated(12);
        // Choosing type 12 again must not run its rules, as they would clear the ten points and
        // put the first field back from 777 to 0.
        QCOMPARE(w.ListBox1->count(), 10);
        QCOMPARE(w.SpinEdit1->value(), 777);

        // Now the type really changes, from 12 to 11, so the list is emptied and the field reset.
        // This shows that the check above did not pass merely because the rules had stopped
        // running.
        QTest::keyClick(w.ComboBox1, Qt::Key_Up);
        QCOMPARE(w.ComboBox1->currentIndex(), 11);
        QCOMPARE(w.ListBox1->count(), 0);
        QCOMPARE(w.SpinEdit1->value(), 0);
    }

    void typedNumbersEndInRange_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("leaveField");
        QTest::addColumn<int>("value");
        // The value expected is the bound nearest to what was typed: 255 in -1 to 254 becomes 254,
        // and -5 becomes -1. Each of the first two ranges is tried by leaving the field and by
        // pressing OK, since these reach the correction by different ways.
        QTest::newRow("255 in -1..254, field left") << "ZadanieA2" << "255" << true << 254;
        QTest::newRow("255 in -1..254, OK") << "ZadanieA2" << "255" << false << 254;
        QTest::newRow("500001 in 0..500000, field left") << "GusQuoteNumWin" << "500001" << true << 500000;
        QTest::newRow("500001 in 0..500000, OK") << "GusQuoteNumWin" << "500001" << false << 500000;
        QTest::newRow("-5 in -1..254") << "SpinEdit17" << "-5" << false << -1;
        QTest::newRow("-3 in 0..32") << "SpinEdit5" << "-3" << true << 0;
        // 99999999999 does not fit into a 32-bit int, so it cannot simply be converted and then
        // clamped. It still has to end at the maximum and not at the value the field had before.
        QTest::newRow("past the int range") << "EndTurnValue" << "99999999999" << false << 50000000;
        QTest::newRow("in range") << "SpinEdit5" << "17" << false << 17;
    }

    void typedNumbersEndInRange()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, leaveField);
        QFETCH(int, value);
        TForm4 w("M01");
        w.SetStartState();
        // The OK button is disabled while no type is chosen, and click() does nothing on a
        // disabled button, so a type is needed for the rows that confirm.
        chooseType(w, 1);
        auto *spin = w.findChild<QSpinBox *>(field);
        QVERIFY(spin);
        // Selecting the text first makes the typed characters replace the start value. Otherwise
        // they would be added to it and the row would test another number.
        spin->selectAll();
        QTest::keyClicks(spin, typed);
        // While the user types, the text stays as it is, even outside the range, where a stock
        // QSpinBox refuses the key. The correction comes only when the field is left or the dialog
        // confirmed.
        QCOMPARE(spin->text(), typed);
        if (leaveField) {
            // The dialog is not shown and has no real focus to lose, so the event is sent to the
            // field directly.
            QFocusEvent out(QEvent::FocusOut);
            QApplication::sendEvent(spin, &out);
        } else {
            // click() from code does not move the focus, so the field gets no FocusOut. The
            // correct value here shows that confirming handles text that is still being edited.
            w.BitBtn1->click();
            QCOMPARE(w.result(), int(QDialog::Accepted));
        }
        QCOMPARE(spin->value(), value);
        QCOMPARE(spin->text(), QString::number(value));
    }

    void mailAndEquipmentRules()
    {
        TForm4 w("M01");
        w.SetStartState();
        // The check box opens the two mail fields together with their labels and help buttons.
        // Clearing it sets both numbers back to 0, so no leftover 4 or 2 reaches the values from
        // disabled fields.
        w.CheckBox1->setChecked(true);
        for (QWidget *c : std::initializer_list<QWidget *>{w.SpinEdit7, w.SpinEdit8, w.Label7, w.Label8,
                                                           w.SpeedButton18, w.SpeedButton19})
            QVERIFY(c->isEnabled());
        w.SpinEdit7->setValue(4);
        w.SpinEdit8->setValue(2);
        w.CheckBox1->setChecked(false);
        QCOMPARE(w.SpinEdit7->value(), 0);
        QCOMPARE(w.SpinEdit8->value(), 0);
        QVERIFY(!w.SpinEdit7->isEnabled());

        // The second check box works the other way round: checking it disables the group. Its
        // content is kept, so the 5 is still there when the group is enabled again.
        w.SpinEdit12->setValue(5);
        w.CheckBox2->setChecked(true);
        QVERIFY(!w.GroupBox3->isEnabled());
        QCOMPARE(w.SpinEdit12->value(), 5);
        w.CheckBox2->setChecked(false);
        QVERIFY(w.GroupBox3->isEnabled());
    }

    // Each row is a series of user steps on a fresh wizard, followed by the ending chosen, the
    // state of EndCampaign and the enabled controls. The order of the steps matters, since one
    // choice can take another one back.
    void nextMissionRules_data()
    {
        QTest::addColumn<Step>("steps");
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("last");
        // TypEndGame, ZadanieA2, ZadanieB3, EndScreenWinID, EndScreenLosID, LosMissionActionID1, GroupBox5,
        // EndCampaign, ZadanieSpecjalne
        QTest::addColumn<QString>("states");
        // Compared with the start "+++--+-+-", ending 1 disables ZadanieA2 and enables
        // EndScreenWinID. Ending 2 in the next row does the same on the losing side, with
        // ZadanieB3 and EndScreenLosID.
        QTest::newRow("end 1") << Step([](TForm4 &w) { chooseEnd(w, 1); }) << 1 << false << "+-++-+-+-";
        QTest::newRow("end 2") << Step([](TForm4 &w) { chooseEnd(w, 2); }) << 2 << false << "++--++-+-";
        // Checking CheckBox3 takes back ending 1: the index returns to 0, ZadanieA2 is enabled
        // again, and what belongs to a lost mission is disabled, along with the list of endings
        // itself.
        QTest::newRow("end 1 then ok-only") << Step([](TForm4 &w) {
            chooseEnd(w, 1);
            w.CheckBox3->setChecked(true);
        }) << 0 << false << "-+-----+-";
        // As the last mission of the campaign it needs no next one, so both mission numbers and
        // the ending list are disabled, and both end screens are enabled.
        QTest::newRow("last") << Step([](TForm4 &w) { w.EndCampaign->setChecked(true); }) << 0 << true
                              << "---+++-+-";
        // The two rules combine: of the end screens enabled for a last mission only the one for a
        // win remains, because CheckBox3 rules out the losing side.
        QTest::newRow("last and ok-only") << Step([](TForm4 &w) {
            w.CheckBox3->setChecked(true);
            w.EndCampaign->setChecked(true);
        }) << 0 << true << "---+---+-";
        // CheckBox4 wins over EndCampaign, which is both unchecked and disabled. Only GroupBox5
        // and ZadanieSpecjalne remain enabled.
        QTest::newRow("choice while last") << Step([](TForm4 &w) {
            w.EndCampaign->setChecked(true);
            w.CheckBox4->setChecked(true);
        }) << 0 << false << "------+-+";
        // With CheckBox3 checked as well, ZadanieSpecjalne is disabled too and GroupBox5 is the
        // only one left.
        QTest::newRow("choice and ok-only") << Step([](TForm4 &w) {
            w.CheckBox4->setChecked(true);
            w.CheckBox3->setChecked(true);
        }) << 0 << false << "------+--";
        // Taking the choice back has to give exactly the start string again, so no control stays
        // disabled by a rule that no longer holds.
        QTest::newRow("choice off again") << Step([](TForm4 &w) {
            w.CheckBox4->setChecked(true);
            w.CheckBox4->setChecked(false);
        }) << 0 << false << "+++--+-+-";
        // Ending 2 chosen earlier must not survive: the index goes back to 0 and the states equal
        // those of the row "last".
        QTest::newRow("end chosen while last") << Step([](TForm4 &w) {
            chooseEnd(w, 2);
            w.EndCampaign->setChecked(true);
        }) << 0 << true << "---+++-+-";
    }

    void nextMissionRules()
    {
        QFETCH(Step, steps);
        QFETCH(int, end);
        QFETCH(bool, last);
        QFETCH(QString, states);
        TForm4 w("M01");
        w.SetStartState();
        // The steps run after SetStartState, on a wizard built for this row alone, so rows do not
        // influence each other.
        steps(w);
        QCOMPARE(w.TypEndGame->currentIndex(), end);
        QCOMPARE(w.EndCampaign->isChecked(), last);
        QCOMPARE(nextMissionStates(w), states);
    }

    void pointLists()
    {
        TForm4 w("M01");
        w.SetStartState();
        chooseType(w, 11);
        // Bundles the controls of one waypoint list so that the three lists go through the same
        // steps. The last member is the number of points the list accepts: 10, 5 and 10.
        struct Kit { QListWidget *list; QSpinBox *number; QToolButton *add, *remove, *clear; int most; };
        const Kit kits[] = {{w.ListBox1, w.SpinEdit3, w.SpeedButton2, w.SpeedButton3, w.SpeedButton4, 10},
                            {w.ListBox2, w.SpinEdit13, w.SpeedButton8, w.SpeedButton9, w.SpeedButton10, 5},
                            {w.ListBox3, w.SpinEdit14, w.SpeedButton12, w.SpeedButton13, w.SpeedButton14, 10}};
        for (const Kit &k : kits) {
            // The number field starts at 0, and 0 is accepted as a point, so the first item is
            // "0".
            k.add->click();
            QCOMPARE(k.list->item(0)->text(), QString("0"));
            // Makes most + 2 further attempts, so for a limit of 10 there are 13 in all and the
            // last three are refused. Halving i gives each number twice: i = 1 gives 1000, i = 2
            // and 3 give 1001. Items 2 and 3 are therefore equal.
            for (int i = 1; i < k.most + 3; ++i) {
                k.number->setValue(1000 + i / 2);
                k.add->click();
            }
            QCOMPARE(k.list->count(), k.most);
            // The same number twice gives two equal items.
            QCOMPARE(k.list->item(2)->text(), QString("1001"));
            QCOMPARE(k.list->item(3)->text(), QString("1001"));
            // A refused point leaves the number field as it was set. For a limit of 10 the last i
            // is 12, which gives 1006; for a limit of 5 it is 7, which gives 1003.
            QCOMPARE(k.number->value(), 1000 + (k.most + 2) / 2);

            // Remove acts on the selection, so without one it must leave the list alone.
            k.list->clearSelection();
            k.remove->click();
            QCOMPARE(k.list->count(), k.most);
            const QString before = k.list->item(0)->text(), after = k.list->item(2)->text();
            // Removing the middle one of three rows shows that exactly the selected one goes: row
            // 0 stays and the former row 2 moves up to row 1.
            k.list->setCurrentRow(1);
            k.remove->click();
            QCOMPARE(k.list->count(), k.most - 1);
            QCOMPARE(k.list->item(0)->text(), before);
            QCOMPARE(k.list->item(1)->text(), after);
            // No other row becomes selected by itself, so a second click on remove would not take
            // away a neighbour the user never chose.
            QVERIFY(k.list->selectedItems().isEmpty());
            k.clear->click();
            QCOMPARE(k.list->count(), 0);
            // Clearing a list that is already empty must be harmless.
            k.clear->click();
            QCOMPARE(k.list->count(), 0);
        }
        // Equal points also have to survive the way out of the control into Values(), as a route
        // may pass the same point twice.
        w.SpinEdit3->setValue(7);
        w.SpeedButton2->click();
        w.SpeedButton2->click();
        QCOMPARE(w.Values().ListBox1, QStringList({"7", "7"}));
    }

    // Values read back from a script, put into the controls, give the same script again.
    void filledFromValues()
    {
        RandomWizardValues random(1412);
        for (int i = 0; i < 150; ++i) {
            // The round trip is compared as scripts and not as values, because what the script
            // leaves out cannot come back from it. A new wizard for each of the 150 rounds keeps
            // leftovers of one set of values from hiding a control that SetValues forgot.
            const QByteArray script = missionScriptBytes(random.next());
            TForm4 w("M01");
            w.SetStartState();
            w.SetValues(readMissionScript(script, 1));
            QCOMPARE(missionScriptBytes(w.Values()), script);
        }
    }

    void hints()
    {
        ScriptedPrompts prompts;
        TForm4 w("M01");
        w.SetStartState();
        // The guide text follows the outer tabs only. Changing a page of PageControl2 further down
        // must leave it as it is.
        w.PageControl1->setCurrentIndex(1);
        QCOMPARE(w.RichMemo1->toPlainText(), TabHintText(1));
        w.PageControl1->setCurrentIndex(0);
        QCOMPARE(w.RichMemo1->toPlainText(), TabHintText(0));
        w.PageControl2->setCurrentIndex(2);
        QCOMPARE(w.RichMemo1->toPlainText(), TabHintText(0));
        // An index with no tab, above or below the range, gives a fixed text instead of reading
        // past the end.
        QCOMPARE(TabHintText(5), QString("Brak tekstu"));
        QCOMPARE(TabHintText(-1), QString("Brak tekstu"));

        // The guide text takes the box's own font, and one longer than the box scrolls.
        QFont large = w.font();
        // The larger font makes the text overflow its box. The dialog is shown and events are
        // processed, since the layout, and with it the scroll range, is only settled then.
        large.setPointSize(14);
        w.setFont(large);
        w.show();
        w.PageControl1->setCurrentIndex(4);
        QCoreApplication::processEvents();
        QCOMPARE(w.RichMemo1->font().pointSize(), 14);
        QScrollBar *scroll = w.RichMemo1->verticalScrollBar();
        QVERIFY(scroll->maximum() > 0);
        QVERIFY(scroll->isVisible());
        QCOMPARE(scroll->value(), 0);
        const QPoint middle = w.RichMemo1->viewport()->rect().center();
        // An angle of -120 is one notch of a wheel turned towards the user, which scrolls down.
        // The event goes to the viewport because that is where a scroll area receives the wheel.
        QWheelEvent wheel(middle, w.RichMemo1->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.RichMemo1->viewport(), &wheel);
        QVERIFY(scroll->value() > 0);
        // The next tab's text starts at its top again.
        w.PageControl1->setCurrentIndex(3);
        QCOMPARE(scroll->value(), 0);

        // The same help button explains a different thing for each type, so its message has to be
        // chosen at the click. Three clicks must give three messages, which the size check below
        // confirms.
        chooseType(w, 7);
        w.SpeedButton17->click();
        QVERIFY(prompts.shown.last().startsWith("Wpisujemy wartości: 1 – tygrysy"));
        chooseType(w, 9);
        w.SpeedButton17->click();
        QVERIFY(prompts.shown.last().startsWith("Wpisujemy domyslny numer grupy „32”."));
        QVERIFY(prompts.shown.last().endsWith("„Pozostań w sektorze”"));
        chooseType(w, 8);
        w.SpeedButton17->click();
        QCOMPARE(prompts.shown.size(), 3);

        w.SpeedButton45->click();
        // The mission name given to the constructor is put into the help text, here in two places.
        QCOMPARE(prompts.shown.last().count("\"M01\""), 2);
        w.SpeedButton51->click();
        QVERIFY(prompts.shown.last().contains("misja \"M01\" zostanie żle wykonana"));
        w.SpeedButton22->click();
        QCOMPARE(prompts.shown.last(), QString("Opis działania tego parametru znajdziemy w pliku „Torvik edycja kampanii.pdf”."));

        // The choice window's "?" buttons and the blank-page buttons show nothing.
        const int shown = prompts.shown.size();
        for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
                 w.SpeedButton35, w.SpeedButton36, w.SpeedButton37, w.SpeedButton38, w.SpeedButton39, w.SpeedButton40,
                 w.SpeedButton41, w.SpeedButton42, w.SpeedButton43, w.SpeedButton44, w.SpeedButton33, w.SpeedButton34})
            b->click();
        QCOMPARE(prompts.shown.size(), shown);
        QVERIFY(!w.SpeedButton35->icon().isNull());
    }
};

// Starts the wizard by the main window's ToolButton5, so reading the old script, the diff dialog
// and the writing are covered as well. The handlers copy what they see into local variables and
// the checks follow after the call, because QCOMPARE and QVERIFY leave with a bare return, which a
// handler returning int cannot contain.
class TestWizardLaunch : public QObject
{
    Q_OBJECT

private:
    // The temporary folder lives as long as the test object and is removed with it. The counter
    // gives each run of init a game folder of its own below it, so files from one test or data row
    // never reach the next.
    QTemporaryDir m_dir;
    QString m_game;
    int m_run = 0;

    // The paths are joined as plain text, so m_game has to end in a slash, as init sees to.
    QString mission(const QString &name) const { return m_game + "Data/Campaigns/C/BriefingRoom/" + name + "/Mission.lua"; }

    // A wizard run in which the user picks type 1, sets the payment and confirms.
    static int confirmType1(QDialog &dialog, int money, QString *caption = nullptr)
    {
        // The cast is unchecked, so this may only be queued where the next dialog is the wizard
        // itself. The return value is the dialog's own result, which is Accepted only if the OK
        // button really confirmed.
        auto &w = static_cast<TForm4 &>(dialog);
        if (caption)
            *caption = w.windowTitle();
        chooseType(w, 1);
        w.SpinEdit4->setValue(money);
        w.BitBtn1->click();
        return w.result();
    }

private slots:
    // QtTest calls this before each test function and each data row. It leaves mission M00 with a
    // folder but no script, and M01 with a one-line script that defines no function. The list
    // shows them in this order, which is why the tests select M01 by index 1.
    void init()
    {
        m_game = m_dir.path() + QString("/game%1/").arg(++m_run);
        QVERIFY(QDir().mkpath(m_game + "Data/Campaigns/C/BriefingRoom/M00"));
        QFile file(mission("M01"));
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("-- old\r\n");
    }

    void writesANewScriptWithoutAsking()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        QString caption;
        prompts.dialogs.enqueue([&](QDialog &d) { return confirmType1(d, 5000, &caption); });
        // click() does nothing on a disabled button, so it is enabled first. The other tests call
        // the button's handler directly.
        form.ToolButton5->setEnabled(true);
        form.ToolButton5->click();
        QCOMPARE(caption, QString("Kreator Zadania dla \"M00\""));
        // With no Mission.lua in M00 there is nothing to replace, so only the wizard is queued and
        // neither a diff nor a message may come up.
        QVERIFY(prompts.shown.isEmpty());
        MissionWizardValues expected;
        expected.ComboBox1 = 1;
        expected.SpinEdit4 = 5000;
        QCOMPARE(readFileBytes(mission("M00")), missionScriptBytes(expected));
        // After writing, the main window has to show the new script as loaded and unmodified.
        // Otherwise the next launch would be refused for unsaved changes, see
        // cancelRefusalAndFreshStart.
        QCOMPARE(form.SelectedMission(), QString("M00"));
        QCOMPARE(form.SynEdit1->textBytes(), missionScriptBytes(expected));
        QVERIFY(!form.SynEdit1->modifiedFlag());
    }

    // The change is shown before it is written; Anuluj goes back to the wizard as it was.
    void showsTheChangeBeforeReplacing()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        // Choosing a mission takes two steps: the row is selected, then the list's click handler
        // loads that mission's script into the editor.
        form.SelectMission(1);
        form.ListBox1Click();
        const QString question = "W katalogu \"M01\" znajduje się już plik \"Mission.lua\". Czy zastąpić go?";

        // One call of the toolbar handler runs through three dialogs here: the wizard is
        // confirmed, the diff is declined and the wizard appears once more. Each gets its handler
        // in this order.
        prompts.dialogs.enqueue([](QDialog &d) { return confirmType1(d, 1); });
        QString heading;
        QStringList removed, added;
        prompts.dialogs.enqueue([&](QDialog &d) {
            // The checked cast throws if another dialog appears in this place, so a wrong order is
            // noticed at once.
            auto &diff = dynamic_cast<ScriptDiffDialog &>(d);
            heading = diff.Label1->text();
            // The diff marks whole lines by background colour. A mark in RemovedColor counts as
            // removed and any other as added, and the text of its block includes the leading "- "
            // or "+ ".
            for (const QTextEdit::ExtraSelection &mark : diff.Memo1->extraSelections()) {
                const QString line = mark.cursor.block().text();
                (mark.format.background().color() == ScriptDiffDialog::RemovedColor ? removed : added) << line;
            }
            diff.BitBtn2->click();
            return diff.result();
        });
        bool kept = false;
        prompts.dialogs.enqueue([&](QDialog &d) {
            auto &w = static_cast<TForm4 &>(d);
            // The wizard must come back with what the user entered, type 1 and payment 1, and not
            // with the values of the script on disk.
            kept = w.ComboBox1->currentIndex() == 1 && w.SpinEdit4->value() == 1;
            w.BitBtn2->click();
            return w.result();
        });
        form.ToolButton5Click();
        QCOMPARE(heading, question);
        QCOMPARE(removed, QStringList({"- -- old"}));
        // The old script has no line in common with the new one, so each new line counts as added.
        // The defaults serve for the count because type and payment change numbers within lines
        // and not the number of lines.
        QCOMPARE(added.size(), missionScriptBytes(MissionWizardValues()).count('\n'));
        QCOMPARE(added.first(), QString("+ local DIF_LEVEL_EASY = 1"));
        QVERIFY(added.contains("+ \tNewMission.Money = 1"));
        QVERIFY(kept);
        // An empty queue proves that all three dialogs appeared. The file and the editor must both
        // still hold the old line.
        QVERIFY(prompts.dialogs.isEmpty());
        QVERIFY(prompts.shown.isEmpty());
        QCOMPARE(readFileBytes(mission("M01")), QByteArray("-- old\r\n"));
        QCOMPARE(form.SynEdit1->textBytes(), QByteArray("-- old\r\n"));

        prompts.dialogs.enqueue([](QDialog &d) { return confirmType1(d, 2); });
        prompts.dialogs.enqueue([](QDialog &d) {
            auto &diff = dynamic_cast<ScriptDiffDialog &>(d);
            diff.BitBtn1->click();
            return diff.result();
        });
        form.ToolButton5Click();
        MissionWizardValues expected;
        expected.ComboBox1 = 1;
        expected.SpinEdit4 = 2;
        QCOMPARE(readFileBytes(mission("M01")), missionScriptBytes(expected));
        QCOMPARE(form.SynEdit1->textBytes(), missionScriptBytes(expected));
        QCOMPARE(form.SelectedMission(), QString("M01"));

        // Opened on its own script and confirmed as it is: nothing to write, and the user is told.
        const QDateTime written = QFileInfo(mission("M01")).lastModified();
        // Only the wizard is queued: values read from its own script give the same bytes again, so
        // there is no diff to show. The unchanged modification time shows that the file was not
        // even rewritten with the same content.
        prompts.dialogs.enqueue([](QDialog &d) {
            auto &w = static_cast<TForm4 &>(d);
            w.BitBtn1->click();
            return w.result();
        });
        form.ToolButton5Click();
        QCOMPARE(prompts.shown, QStringList({WizardTexts::Unchanged}));
        QVERIFY(prompts.dialogs.isEmpty());
        QCOMPARE(QFileInfo(mission("M01")).lastModified(), written);
    }

    void cancelRefusalAndFreshStart()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        // Type 3 and payment 99 are entered and then cancelled. Nothing may be written, and the
        // next launch on the same mission must not remember them, because M00 has no script to
        // read values from.
        prompts.dialogs.enqueue([](QDialog &d) {
            auto &w = static_cast<TForm4 &>(d);
            chooseType(w, 3);
            w.SpinEdit4->setValue(99);
            w.BitBtn2->click();
            return w.result();
        });
        form.ToolButton5Click();
        QVERIFY(!QFile::exists(mission("M00")));
        QVERIFY(prompts.shown.isEmpty());

        bool fresh = false;
        prompts.dialogs.enqueue([&](QDialog &d) {
            auto &w = static_cast<TForm4 &>(d);
            fresh = w.ComboBox1->currentIndex() == 0 && w.SpinEdit4->value() == 0;
            return int(QDialog::Rejected);
        });
        form.ToolButton5Click();
        QVERIFY(fresh);

        // One typed character makes the editor modified. The wizard is then refused with a message
        // before it opens, so no handler is queued for this call.
        QTest::keyClicks(form.SynEdit1, "x");
        form.ToolButton5Click();
        QCOMPARE(prompts.shown, QStringList({"Nie można uruchomić kreatora. Nie zapisano zmian w otwrtym pliku "
                                             "Mission.lua. Zapisz zmiany."}));
        QVERIFY(prompts.dialogs.isEmpty());
    }

    void opensOnTheMissionsValues()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        MissionWizardValues values;
        values.ComboBox1 = 11;
        values.SpinEdit4 = 4321;
        values.ListBox1 = {"12", "13"};
        values.CheckBox4 = true;
        values.ZadanieA = 2;
        values.ZadanieB = 3;
        // Brings the Enabled members in line with the choices made above, as the wizard's own
        // rules would, so it has to come after them. CheckBox4 is what enables GroupBox5, which
        // the last check of this test looks for.
        setNextMissionEnabledStates(values);
        // The script has to be on disk before the campaign is opened and the mission selected, so
        // that the main window and the wizard read this one and not the line written by init.
        writeRaw(mission("M01"), missionScriptBytes(values));
        openCampaign(form, prompts, "C");
        form.SelectMission(1);
        form.ListBox1Click();
        MissionWizardValues shown;
        QString caption, status;
        bool typeShown = false;
        prompts.dialogs.enqueue([&](QDialog &d) {
            auto &w = static_cast<TForm4 &>(d);
            caption = w.windowTitle();
            status = w.StatusLineText();
            shown = w.Values();
            // Filling in the values must have the same effect as choosing by hand: the OK button
            // enabled and the waypoint group of type 11 visible, with the first tab in front.
            typeShown = w.BitBtn1->isEnabled() && w.ComboBox1->currentIndex() == 11 && w.GroupBox1->isVisibleTo(&w)
                && w.PageControl1->currentWidget() == w.TabSheet1;
            return int(QDialog::Rejected);
        });
        form.ToolButton5Click();
        QVERIFY(typeShown);
        QCOMPARE(caption, QString("Kreator Zadania dla \"M01\""));
        QCOMPARE(status, WizardTexts::ReadBack);
        QCOMPARE(missionScriptBytes(shown), missionScriptBytes(values));
        QCOMPARE(shown.ListBox1, values.ListBox1);
        QVERIFY(shown.GroupBox5Enabled);
    }

    // Troops and money are put into the script as raw Lua text, so a row can hold an expression, a
    // comment or a semicolon. The note names what the wizard changed and is empty if it could take
    // over both numbers as they are.
    void readBackNamesWhatItChanges_data()
    {
        QTest::addColumn<QByteArray>("troops");
        QTest::addColumn<QByteArray>("money");
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("troopsShown");
        QTest::addColumn<int>("moneyShown");
        // 0x10 is a Lua number for 16 and a trailing comment does not alter it, so the value
        // counts as read exactly and no note appears.
        QTest::newRow("as written") << QByteArray("7") << QByteArray("0x10 -- szesnaście") << QString() << 7 << 16;
        // The troops field goes from 0 to 32, so 99999 is shown as 32. The note gives both
        // numbers, because OK would write the smaller one.
        QTest::newRow("above the range") << QByteArray("99999") << QByteArray("5")
                                         << QString("Poprawiono: NumTroops 99999 → 32") << 32 << 5;
        QTest::newRow("below the range") << QByteArray("-5;") << QByteArray("5")
                                         << QString("Poprawiono: NumTroops -5 → 0") << 0 << 5;
        // Bonus doubles its argument, so 3750 arrives as 7500. The number is right, but the wizard
        // can only write the result and the expression would be lost, which the note points out.
        QTest::newRow("computed") << QByteArray("7") << QByteArray("Bonus(3750)") << QString("Obliczone: Money") << 7 << 7500;
        QTest::newRow("both") << QByteArray("99999") << QByteArray("Bonus(3750)")
                              << QString("Poprawiono: NumTroops 99999 → 32; obliczone: Money") << 32 << 7500;
        // Lines long enough to make a regular expression's backtracking give up.
        QTest::newRow("computed, 600 spaces in a string")
            << "math.min(7, #\"" + QByteArray(600, ' ') + "\")" << QByteArray("5") << QString("Obliczone: NumTroops") << 7 << 5;
        // The repeated text has 16 characters, so 32 * 1024 copies make a line of 512 KB.
        // Multiplied by 0 its length adds nothing and the value stays 3750. The keywords stand
        // inside a string and must not be taken for the start of blocks.
        QTest::newRow("computed, 500 KB line of keywords in a string")
            << QByteArray("5") << "3750 + 0 * #\"" + QByteArray(" if do function ").repeated(32 * 1024) + "\" -- koniec"
            << QString("Obliczone: Money") << 5 << 3750;
        // Spaces, a semicolon and a comment around a bare 7 do not make it an expression, however
        // long the line is, so there is no note.
        QTest::newRow("plain, 600 spaces before the comment")
            << "7" + QByteArray(600, ' ') + ";" + QByteArray(600, ' ') + "-- siedem" << QByteArray("5") << QString() << 7 << 5;
    }

    // The wizard shows what it can hold and says where that differs from the script;
    // OK writes the values shown.
    void readBackNamesWhatItChanges()
    {
        QFETCH(QByteArray, troops);
        QFETCH(QByteArray, money);
        QFETCH(QString, note);
        QFETCH(int, troopsShown);
        QFETCH(int, moneyShown);
        MissionWizardValues values;
        values.ComboBox1 = 1;
        // The helper function is put in front of the script so that a row's expression can call it
        // when the script is run.
        QByteArray script = "local function Bonus(x) return 2 * x end\r\n" + missionScriptBytes(values);
        // replace() changes nothing if the text is not found, so the two lines are checked first.
        // Without this a change in the script's layout would leave zeros in place and the failures
        // further down would mislead.
        QVERIFY(script.contains("NewMission.NumTroops = 0\r\n") && script.contains("NewMission.Money = 0\r\n"));
        script.replace("NewMission.NumTroops = 0\r\n", "NewMission.NumTroops = " + troops + "\r\n");
        script.replace("NewMission.Money = 0\r\n", "NewMission.Money = " + money + "\r\n");
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        writeRaw(mission("M01"), script);
        openCampaign(form, prompts, "C");
        form.SelectMission(1);
        form.ListBox1Click();
        QString status;
        int troopsInWizard = -1, moneyInWizard = -1;
        prompts.dialogs.enqueue([&](QDialog &d) {
            auto &w = static_cast<TForm4 &>(d);
            status = w.StatusLineText();
            troopsInWizard = w.SpinEdit5->value();
            moneyInWizard = w.SpinEdit4->value();
            w.BitBtn1->click();
            return w.result();
        });
        // The diff appears for each row, even when both numbers are taken over unchanged, because
        // the Bonus line is not part of what the wizard writes.
        prompts.dialogs.enqueue([](QDialog &d) {
            auto &diff = dynamic_cast<ScriptDiffDialog &>(d);
            diff.BitBtn1->click();
            return diff.result();
        });
        form.ToolButton5Click();
        // The note follows the usual read-back text after one space; without a note there must be
        // no trailing space either.
        QCOMPARE(status, note.isEmpty() ? WizardTexts::ReadBack : WizardTexts::ReadBack + " " + note);
        QCOMPARE(troopsInWizard, troopsShown);
        QCOMPARE(moneyInWizard, moneyShown);
        const QByteArray written = readFileBytes(mission("M01"));
        // The file has to hold the plain numbers the wizard showed, also where the script had an
        // expression or a number outside the range.
        QVERIFY(written.contains("\tNewMission.NumTroops = " + QByteArray::number(troopsShown) + "\r\n"));
        QVERIFY(written.contains("\tNewMission.Money = " + QByteArray::number(moneyShown) + "\r\n"));
    }

    // Each row is a script that yields no mission, with the beginning of the reason the user is to
    // see. The reasons for Lua errors name the line.
    void opensInTheStartStateOnOtherScripts_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("why");
        QTest::newRow("placeholder") << QByteArray("-- old\r\n") << "skrypt nie definiuje funkcji LoadMission";
        QTest::newRow("syntax error") << QByteArray("function LoadMission(id)\r\n\tNewMission.Typ = = 1\r\nend\r\n")
                                      << "wiersz 2: nieoczekiwany symbol w pobliżu '='";
        QTest::newRow("endless loop") << QByteArray("while 1 do end\n") << "wiersz 1: skrypt przekroczył limit";
        // The length is given because the data contains zero bytes, at which a plain string would
        // end. The literal is split after \x7f since the following E would otherwise be read as
        // one more hexadecimal digit.
        QTest::newRow("binary") << QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 10) << "wiersz 1: nieoczekiwany symbol";
        // The script's own text, as one line of plain text.
        QTest::newRow("markup and line breaks") << QByteArray("error('<b>gruby</b>\\n\\27[31m')\n")
                                                << "wiersz 1: Błąd Lua: <b>gruby</b>\\n\\027[31m)";
    }

    void opensInTheStartStateOnOtherScripts()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, why);
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        writeRaw(mission("M01"), script);
        openCampaign(form, prompts, "C");
        form.SelectMission(1);
        form.ListBox1Click();
        QString status;
        MissionWizardValues shown;
        bool lineShown = false;
        // A script that cannot be read is no error to report: the wizard opens with its defaults
        // and says why in its status line. The last two checks make sure that no message or error
        // report appears besides.
        prompts.dialogs.enqueue([&](QDialog &d) {
            auto &w = static_cast<TForm4 &>(d);
            status = w.StatusLineText();
            shown = w.Values();
            // The reason can contain the script's own error text, so the label has to use plain
            // text, which shows "<b>" as it stands. heightForWidth tells the height the wrapped
            // text needs; if it exceeded the label's height, the end of the reason would be cut
            // off.
            const QLabel *line = w.findChild<QLabel *>("StatusLine");
            // Shown whole: wrapped within the hint panel, below the guide text.
            lineShown = line->isVisibleTo(&w) && line->wordWrap() && line->textFormat() == Qt::PlainText
                && line->heightForWidth(line->width()) <= line->height()
                && w.Panel2->rect().contains(line->geometry()) && w.RichMemo1->geometry().bottom() < line->y();
            return int(QDialog::Rejected);
        });
        form.ToolButton5Click();
        QVERIFY(lineShown);
        QVERIFY2(status.startsWith("Pliku Mission.lua nie wczytano (" + why), qPrintable(status));
        QVERIFY(status.endsWith("), więc kreator zaczyna od wartości początkowych."));
        QCOMPARE(missionScriptBytes(shown), missionScriptBytes(MissionWizardValues()));
        QVERIFY(prompts.shown.isEmpty());
        QVERIFY(prompts.errors.isEmpty());
    }

    // A script that never ends shows a small window after a moment; its Anuluj opens the wizard
    // in the start state at once, with the reason.
    void slowReadBackCanBeCancelled()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        // Stopping the first loop with an error is not enough, because xpcall then calls its
        // second function, which loops as well. Such a script tests that the reading can be given
        // up from outside.
        writeRaw(mission("M01"), "xpcall(function() while true do end end, function() while true do end end)\n");
        openCampaign(form, prompts, "C");
        form.SelectMission(1);
        form.ListBox1Click();
        QString waitText, status;
        MissionWizardValues shown;
        // The waiting window has a handler of its own outside the queue, so it does not use up the
        // one meant for the wizard. Rejecting it is the user's Anuluj.
        prompts.readBackWait = [&](QDialog &d) {
            waitText = d.findChild<QLabel *>()->text();
            return int(QDialog::Rejected);
        };
        prompts.dialogs.enqueue([&](QDialog &d) {
            auto &w = static_cast<TForm4 &>(d);
            status = w.StatusLineText();
            shown = w.Values();
            return int(QDialog::Rejected);
        });
        form.ToolButton5Click();
        QCOMPARE(waitText, QString("Wczytywanie wartości z Mission.lua…"));
        QCOMPARE(status, QString("Pliku Mission.lua nie wczytano (przerwano), więc kreator zaczyna od wartości początkowych."));
        QCOMPARE(missionScriptBytes(shown), missionScriptBytes(MissionWizardValues()));
        QVERIFY(prompts.errors.isEmpty());
    }

    void previewPlacedBesideTheWizard_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("wizard");
        QTest::addColumn<QRect>("preview");
        // The expected frames keep a gap of 8 between the windows and a wished size of 560 by 629,
        // less where the screen has no room for it.
        const QRect wide(0, 0, 1920, 1080), narrow(0, 0, 1280, 1024), second(1280, 0, 1280, 1024);
        const QRect small(0, 0, 1024, 768), laptop(0, 0, 1366, 768);
        // The wizard ends at 100 + 759 = 859, and with the gap of 8 the preview starts at 867 in
        // its full width.
        QTest::newRow("room on the right") << wide << QRect(100, 100, 759, 629) << QRect(867, 100, 560, 629);
        // On the right the preview would start at 1367, beyond the screen's 1280. On the left 600
        // - 8 - 560 = 32 leaves room for the full width.
        QTest::newRow("room on the left") << narrow << QRect(600, 50, 759, 629) << QRect(32, 50, 560, 629);
        // Neither side holds 560: on the right 1280 - 1067 = 213 remain, on the left 300 - 8 =
        // 292. The preview takes the wider side and shrinks to 292.
        QTest::newRow("narrowed to the wider side") << narrow << QRect(300, 50, 759, 629) << QRect(0, 50, 292, 629);
        // The sides differ by a single pixel: 303 - 8 = 295 on the left against 1366 - 1070 = 296
        // on the right, so the right one is taken.
        QTest::newRow("wizard in the middle of a laptop")
            << laptop << QRect(303, 60, 759, 629) << QRect(1070, 60, 296, 629);
        // The preview would run off the screen at the wizard's height of 700, so it moves up to
        // 1080 - 629 = 451.
        QTest::newRow("wizard low on the screen") << wide << QRect(100, 700, 759, 629) << QRect(867, 451, 560, 629);
        // The screen starts at x = 1280, so the room is counted from there: 2560 - 2167 = 393 on
        // the right, but only 1400 - 8 - 1280 = 112 on the left.
        QTest::newRow("second screen") << second << QRect(1400, 100, 759, 629) << QRect(1400 + 767, 100, 393, 629);
        QTest::newRow("second screen, wizard at its left") << second << QRect(1290, 100, 759, 629)
                                                           << QRect(2057, 100, 503, 629);
        // No side has room: over the wizard, ending above its buttons (579 below its top plus the title).
        QTest::newRow("small screen") << small << QRect(130, 40, 765, 660) << QRect(0, 40, 560, 602);
        // Here 1024 - 773 = 251 remain on the right, which is still enough for a narrow preview.
        // In the row above the better side has only 130 - 8 = 122, so the preview goes over the
        // wizard instead.
        QTest::newRow("small screen, wizard at its left edge") << small << QRect(0, 0, 765, 660) << QRect(773, 0, 251, 629);
        // The wizard's buttons lie near the top edge, so there is no room above them. The preview
        // goes below the wizard, from -500 + 660 + 8 = 168 down to the screen's end, which leaves
        // 600 of the height.
        QTest::newRow("wizard above the screen's top") << small << QRect(130, -500, 765, 660) << QRect(0, 168, 560, 600);
    }

    // Beside the wizard and on its screen; never over the wizard's buttons.
    void previewPlacedBesideTheWizard()
    {
        QFETCH(QRect, screen);
        QFETCH(QRect, wizard);
        QFETCH(QRect, preview);
        // What the wizard's frame has beyond 629 is its title bar, and the buttons start 579 below
        // that. For the small screen this is 40 + 31 + 579 = 650, so a preview over the wizard
        // ends 8 above it, at 642, and from 40 down is 602 high.
        const int buttonsTop = wizard.top() + (wizard.height() - 629) + 579;
        const QRect placed = previewFrame(wizard, buttonsTop, QSize(560, 629), screen);
        QCOMPARE(placed, preview);
        QVERIFY(screen.contains(placed));
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. The buttons' strip
        // reaches over the whole width of the wizard.
        QVERIFY(!placed.intersects(QRect(wizard.left(), buttonsTop, wizard.width(), wizard.bottom() + 1 - buttonsTop)));
    }

    // The preview follows the fields as they change, marks what differs from the file, and names what the script leaves out.
    void previewFollowsTheFields()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        MissionWizardValues values;
        values.ComboBox1 = 2;
        values.SpinEdit4 = 100;
        writeRaw(mission("M01"), missionScriptBytes(values));
        openCampaign(form, prompts, "C");
        form.SelectMission(1);
        form.ListBox1Click();
        QByteArray first, second;
        QList<int> marksFirst, marksSecond;
        QString noteFirst, noteSecond;
        bool highlighted = false, onScreen = false, follows = false, inFront = false;
        prompts.dialogs.enqueue([&](QDialog &d) {
            auto &w = static_cast<TForm4 &>(d);
            // The window has to be shown before the preview is opened, since the frame sizes,
            // screen and window handles compared below exist only for a real window.
            w.show();
            w.BitBtn5->click();
            auto *preview = w.findChild<ScriptPreview *>();
            if (!preview)
                return int(QDialog::Rejected);
            // The test screen is narrower than the two windows side by side: the preview stays on it.
            onScreen = preview->isVisible() && w.screen()->availableGeometry().contains(preview->frameGeometry());
            // A dialog owned by the wizard's window: window managers keep such a window in front of
            // its owner (a plain window with the same owner they stack like any other).
            inFront = preview->windowType() == Qt::Dialog && preview->windowHandle()
                && preview->windowHandle()->transientParent() == w.windowHandle();
            // Moved, the wizard takes the preview along, never over its buttons; the wizard keeps its size.
            const QRect screen = w.screen()->availableGeometry();
            // Moves the wizard, lets the events run and then works out the expected place with
            // previewFrame from the real frames. The wizard's own frame size minus its content
            // size is added to 560 by 629, because previewFrame places outer frames and the title
            // bar's height depends on the window system.
            auto followed = [&](const QPoint &to) {
                w.move(to);
                QCoreApplication::processEvents();
                const int buttonsTop = w.Panel1->mapToGlobal(QPoint(0, 0)).y();
                const QRect buttons(w.frameGeometry().left(), buttonsTop, w.frameGeometry().width(),
                                    w.frameGeometry().bottom() + 1 - buttonsTop);
                return w.frameGeometry().topLeft() == to && w.size() == QSize(759, 629)
                    && preview->frameGeometry()
                    == previewFrame(w.frameGeometry(), buttonsTop, QSize(560, 629) + (w.frameGeometry().size() - w.size()),
                                    screen)
                    && !preview->frameGeometry().intersects(buttons) && screen.contains(preview->frameGeometry());
            };
            // Two different positions are needed: after only one, a preview that was placed once
            // and then stayed could still pass.
            follows = followed(screen.topLeft() + QPoint(10, 10)) && followed(screen.topLeft() + QPoint(30, 0));
            highlighted = preview->editor()->lexer() && preview->editor()->isReadOnly();
            first = preview->editor()->textBytes();
            marksFirst = preview->markedLines();
            noteFirst = preview->statusLine()->text();
            // Of the four fields changed here only the payment shows up in the script. The quote
            // number and the picture's X position are left out of it, which the status line has to
            // say.
            w.SpinEdit4->setValue(250);
            w.GusQuoteNumWin->setValue(5);
            w.GusNumQuotesWin->setValue(2);
            w.SpinEdit17->setValue(0);
            // Lets the preview catch up with the changes before its text is read.
            QCoreApplication::processEvents();
            second = preview->editor()->textBytes();
            marksSecond = preview->markedLines();
            noteSecond = preview->statusLine()->text();
            return int(QDialog::Rejected);
        });
        form.ToolButton5Click();
        QVERIFY(onScreen);
        QVERIFY(inFront);
        QVERIFY(follows);
        QVERIFY(highlighted);
        QCOMPARE(first, missionScriptBytes(values));
        QCOMPARE(marksFirst, QList<int>());
        QCOMPARE(noteFirst, WizardTexts::NothingDropped);
        values.SpinEdit4 = 250;
        QCOMPARE(second, missionScriptBytes(values));
        const int moneyLine = int(missionScriptBytes(values).left(missionScriptBytes(values).indexOf("\tNewMission.Money")).count('\n'));
        QCOMPARE(marksSecond, QList<int>({moneyLine}));
        // Both omissions appear in one sentence, separated by a semicolon. The payment is not
        // mentioned because the script does contain it.
        QCOMPARE(noteSecond, "Pominięte: " + WizardTexts::DroppedQuote.arg("GusQuoteNumWin").arg(5) + "; "
                                 + WizardTexts::DroppedPictureX + ".");
    }

    // Templates are wizard scripts under a name in the user's data folder; they and the
    // campaign's other missions fill the wizard, whose own mission stays its own.
    void templates()
    {
        // Templates lie in the user's data folder and not in this test's game folder, so init does
        // not clear them. What an earlier test or run left would otherwise appear in the lists
        // compared below.
        QDir(WizardTemplates::folder()).removeRecursively();
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        MissionWizardValues other;
        other.ComboBox1 = 9;
        other.SpinEdit1 = 32;
        other.SpinEdit2 = 7;
        other.SpinEdit4 = 900;
        writeRaw(m_game + "Data/Campaigns/C/BriefingRoom/M02/Mission.lua", missionScriptBytes(other));
        openCampaign(form, prompts, "C");
        // Queues the answer to the next question for a name. The name is captured by value since
        // the handler runs only when that dialog opens, after this function has returned.
        auto named = [&](const QString &name) {
            prompts.dialogs.enqueue([name](QDialog &d) {
                auto &ask = dynamic_cast<QInputDialog &>(d);
                ask.setTextValue(name);
                ask.accept();
                return ask.result();
            });
        };
        // Queues a choice in the load dialog and notes what was on offer. The item is copied, but
        // the list is written through the pointer later on, so it has to live until the wizard has
        // closed.
        auto choose = [&](const QString &item, QStringList *offered) {
            prompts.dialogs.enqueue([item, offered](QDialog &d) {
                auto &ask = dynamic_cast<LoadTemplateDialog &>(d);
                *offered = listed(ask.Sources);
                const auto found = ask.Sources->findItems(item, Qt::MatchExactly);
                if (found.size() == 1)
                    ask.Sources->setCurrentItem(found.first());
                ask.OkButton->click();
                return ask.result();
            });
        };
        QStringList offered;
        QString caption, statusSaved, statusLoaded, statusMission;
        QByteArray loaded, fromMission;
        prompts.dialogs.enqueue([&](QDialog &d) {
            auto &w = static_cast<TForm4 &>(d);
            chooseType(w, 3);
            w.SpinEdit4->setValue(4444);
            // An empty name, the two folder names and names with either kind of slash cannot
            // become a file in the template folder. Each must be refused with the same message,
            // which makes five.
            for (const char *bad : {"", "..", ".", "a/b", "a\\b"}) {
                named(bad);
                w.BitBtn3->click();
            }
            named("Eskorta");
            w.BitBtn3->click();
            statusSaved = w.StatusLineText();
            // The payment is changed to 5 before the same name is used again. With No as the
            // answer the file has to keep 4444, so the comparison below would reveal a template
            // replaced all the same.
            w.SpinEdit4->setValue(5);
            named("Eskorta");
            prompts.answers.enqueue(Prompts::Answer::No);
            w.BitBtn3->click();

            // Another type is chosen first, so that type 3 can only come from the template and not
            // from what was still in the controls.
            chooseType(w, 1);
            choose("Szablon: Eskorta", &offered);
            w.BitBtn4->click();
            loaded = missionScriptBytes(w.Values());
            statusLoaded = w.StatusLineText();
            choose("Misja: M02", &offered);
            w.BitBtn4->click();
            fromMission = missionScriptBytes(w.Values());
            statusMission = w.StatusLineText();
            // Loading from mission M02 must take over its values only. The wizard goes on working
            // for M00, which its caption shows.
            caption = w.windowTitle();
            return int(QDialog::Rejected);
        });
        form.ToolButton5Click();
        QCOMPARE(prompts.shown, QStringList(5, WizardTexts::BadTemplateName) << WizardTexts::TemplateExists.arg("Eskorta"));
        QCOMPARE(WizardTemplates::names(), QStringList({"Eskorta"}));
        MissionWizardValues saved;
        saved.ComboBox1 = 3;
        saved.SpinEdit4 = 4444;
        QCOMPARE(readFileBytes(WizardTemplates::path("Eskorta")), missionScriptBytes(saved));
        QCOMPARE(statusSaved, WizardTexts::TemplateSaved.arg("Eskorta"));
        // Templates come before missions, and M00, the mission being edited, is not offered as a
        // source.
        QCOMPARE(offered, QStringList({"Szablon: Eskorta", "Misja: M01", "Misja: M02"}));
        QCOMPARE(loaded, missionScriptBytes(saved));
        QCOMPARE(statusLoaded, WizardTexts::TemplateLoaded.arg("Szablon: Eskorta"));
        QCOMPARE(fromMission, missionScriptBytes(other));
        QCOMPARE(statusMission, WizardTexts::TemplateLoaded.arg("Misja: M02"));
        QCOMPARE(caption, QString("Kreator Zadania dla \"M00\""));

        // A template folder that cannot be made: the error report, and the wizard keeps its values.
        QDir(WizardTemplates::folder()).removeRecursively();
        // A plain file in the folder's place makes it impossible to create the folder. cleanPath
        // drops a trailing slash, so that the path can name a file.
        writeRaw(QDir::cleanPath(WizardTemplates::folder()), "not a folder");
        bool kept = false;
        prompts.dialogs.enqueue([&](QDialog &d) {
            auto &w = static_cast<TForm4 &>(d);
            chooseType(w, 5);
            named("Nowy");
            w.BitBtn3->click();
            kept = w.ComboBox1->currentIndex() == 5;
            return int(QDialog::Rejected);
        });
        form.ToolButton5Click();
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY(kept);
        // The file has to go again, or the tests that follow could not create their templates.
        QFile::remove(QDir::cleanPath(WizardTemplates::folder()));
    }

    // The load dialog deletes and renames templates; a mission's script is only ever loaded.
    void templatesDeletedAndRenamed()
    {
        QDir(WizardTemplates::folder()).removeRecursively();
        ScriptedPrompts prompts;
        const QByteArray alfa = missionScriptBytes(MissionWizardValues());
        MissionWizardValues betaValues;
        betaValues.ComboBox1 = 4;
        const QByteArray beta = missionScriptBytes(betaValues);
        // Beta holds type 4 while Alfa and Gamma hold the defaults, so the bytes under a name tell
        // later which template really ended up there.
        for (const auto &[name, bytes] : {std::pair{"Alfa", alfa}, std::pair{"Beta", beta}, std::pair{"Gamma", alfa}})
            writeRaw(WizardTemplates::path(QString::fromLatin1(name)), bytes);
        const QList<LoadTemplateDialog::Source> missions{{"Misja: M02", mission("M02"), 2, QString()}};
        LoadTemplateDialog dialog(missions);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QString("Wczytaj szablon"));
        // Room in the title bar for the whole caption beside the window's buttons, also in the
        // small box that asks for a new name.
        auto roomForTitle = [](const QWidget &window) {
            // Measures the caption in bold, as title bars often draw it, and adds 150 pixels for
            // the window's icon and buttons.
            QFont bold = window.font();
            bold.setBold(true);
            return window.width() >= QFontMetrics(bold).horizontalAdvance(window.windowTitle()) + 150;
        };
        QVERIFY(roomForTitle(dialog));
        auto select = [&](const QString &item) {
            dialog.Sources->setCurrentItem(dialog.Sources->findItems(item, Qt::MatchExactly).value(0));
        };
        bool askRoomy = true;
        // Queues the answer for the name box and then clicks at once, so an answer to the question
        // about replacing has to be queued before this is called. The box is shown inside the
        // handler because its width is measured there.
        auto rename = [&](const QString &to) {
            prompts.dialogs.enqueue([&askRoomy, &roomForTitle, to](QDialog &d) {
                auto &ask = dynamic_cast<QInputDialog &>(d);
                ask.show();
                askRoomy = askRoomy && ask.windowTitle() == WizardTexts::RenameTemplateCaption && roomForTitle(ask);
                ask.setTextValue(to);
                ask.accept();
                return ask.result();
            });
            dialog.RenameTemplate->click();
        };

        // A mission can be chosen, not deleted or renamed.
        select("Misja: M02");
        QVERIFY(dialog.OkButton->isEnabled());
        QVERIFY(!dialog.DeleteTemplate->isEnabled() && !dialog.RenameTemplate->isEnabled());

        // Delete asks first; No keeps the template.
        select("Szablon: Alfa");
        QVERIFY(dialog.DeleteTemplate->isEnabled() && dialog.RenameTemplate->isEnabled());
        // The message is taken out of the list after each step. What is left at the end, namely
        // nothing, then proves that no step showed more than expected.
        prompts.answers.enqueue(Prompts::Answer::No);
        dialog.DeleteTemplate->click();
        QCOMPARE(prompts.shown.takeLast(), WizardTexts::DeleteTemplateQuestion.arg("Alfa"));
        QVERIFY(fileExists(WizardTemplates::path("Alfa")));
        prompts.answers.enqueue(Prompts::Answer::Yes);
        dialog.DeleteTemplate->click();
        QCOMPARE(prompts.shown.takeLast(), WizardTexts::DeleteTemplateQuestion.arg("Alfa"));
        QVERIFY(!fileExists(WizardTemplates::path("Alfa")));
        QCOMPARE(listed(dialog.Sources), QStringList({"Szablon: Beta", "Szablon: Gamma", "Misja: M02"}));
        // After a deletion no other entry is chosen in its place, so a hasty OK cannot load a
        // template the user did not pick.
        QVERIFY(!dialog.chosen());

        // Rename: a bad name is refused, another template's name replaces it only when asked.
        select("Szablon: Beta");
        rename("a/b");
        QCOMPARE(prompts.shown.takeLast(), WizardTexts::BadTemplateName);
        // With No the existing Gamma keeps its own bytes, and Beta stays under its old name, so
        // the next rename can still start from it.
        prompts.answers.enqueue(Prompts::Answer::No);
        rename("Gamma");
        QCOMPARE(prompts.shown.takeLast(), WizardTexts::TemplateExists.arg("Gamma"));
        QCOMPARE(readFileBytes(WizardTemplates::path("Gamma")), alfa);
        rename("Eskorta 2");
        QCOMPARE(listed(dialog.Sources), QStringList({"Szablon: Eskorta 2", "Szablon: Gamma", "Misja: M02"}));
        // The renamed entry stays the chosen one under its new name, which is why the following
        // calls need no new selection.
        QCOMPARE(dialog.chosen()->item, QString("Szablon: Eskorta 2"));
        QCOMPARE(readFileBytes(WizardTemplates::path("Eskorta 2")), beta);
        QVERIFY(!fileExists(WizardTemplates::path("Beta")));
        // With Yes the target is replaced: one entry fewer in the list, and Gamma now holds the
        // bytes that began as Beta.
        prompts.answers.enqueue(Prompts::Answer::Yes);
        rename("Gamma");
        QCOMPARE(prompts.shown.takeLast(), WizardTexts::TemplateExists.arg("Gamma"));
        QCOMPARE(listed(dialog.Sources), QStringList({"Szablon: Gamma", "Misja: M02"}));
        QCOMPARE(readFileBytes(WizardTemplates::path("Gamma")), beta);
        // A change of case alone asks nothing. Wine keeps a file's case when only that changes, so
        // there the template stays as it was, whole.
        rename("gamma");
        const QString renamed = runningUnderWine() ? "Szablon: Gamma" : "Szablon: gamma";
        QCOMPARE(listed(dialog.Sources), QStringList({renamed, "Misja: M02"}));
        QCOMPARE(readFileBytes(WizardTemplates::path("gamma")), beta);
        QVERIFY(prompts.shown.isEmpty());
        QVERIFY(prompts.errors.isEmpty());
        QVERIFY(askRoomy);

        // A template that cannot be renamed (its folder is read-only) says why and stays.
        QFile::setPermissions(WizardTemplates::folder(), QFile::ReadOwner | QFile::ExeOwner);
        const bool writable = QFileInfo(WizardTemplates::folder()).isWritable();
        rename("Delta");
        // The permission is restored before any check can leave the test, since the folder could
        // not be cleared without it.
        QFile::setPermissions(WizardTemplates::folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!writable) {
            QCOMPARE(prompts.errors.size(), 1);
            QCOMPARE(listed(dialog.Sources), QStringList({renamed, "Misja: M02"}));
        }
        QVERIFY(QDir(WizardTemplates::folder()).removeRecursively());
    }

    // The user's names are listed as a person reads them, whatever their case.
    void templateNamesIgnoreCase()
    {
        QDir(WizardTemplates::folder()).removeRecursively();
        for (const char *name : {"zeta", "Beta", "alfa"})
            writeRaw(WizardTemplates::path(QString::fromLatin1(name)), missionScriptBytes(MissionWizardValues()));
        // A comparison by character code would put Beta before alfa, because capital letters come
        // before small ones there.
        QCOMPARE(WizardTemplates::names(), QStringList({"alfa", "Beta", "zeta"}));
        QVERIFY(QDir(WizardTemplates::folder()).removeRecursively());
    }

    void failedWriteIsReported()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        // A folder is no script to replace: nothing is asked, and the write fails.
        QVERIFY(QDir().mkpath(mission("M00")));
        prompts.dialogs.enqueue([](QDialog &d) { return confirmType1(d, 1); });
        form.ToolButton5Click();
        QVERIFY(prompts.shown.isEmpty());
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY(QFileInfo(mission("M00")).isDir());

        // M01's script links to a file whose name leaves no room for a temporary name
        // beside it: the user sees the change, writes it, and the write fails, also for root.
#ifdef Q_OS_WIN
        if (!symbolicLinksAllowed(QFileInfo(mission("M01")).path()))
            QSKIP(NoSymbolicLinks);
#endif
        // A name of 250 characters still fits the usual limit of 255 bytes, so the file itself can
        // exist, while a few characters more go beyond it.
        const QString target = QFileInfo(mission("M01")).path() + '/' + QString(250, 'M');
        // The script moves to the long name first, as the link has to take over its old path.
        QVERIFY(QFile::rename(mission("M01"), target));
        QVERIFY(makeSymbolicLink(target, mission("M01")));
        form.SelectMission(1);
        form.ListBox1Click();
        prompts.dialogs.enqueue([](QDialog &d) { return confirmType1(d, 2); });
        QString heading;
        prompts.dialogs.enqueue([&](QDialog &d) {
            auto &diff = dynamic_cast<ScriptDiffDialog &>(d);
            heading = diff.Label1->text();
            diff.BitBtn1->click();
            return diff.result();
        });
        form.ToolButton5Click();
        QCOMPARE(heading, QString("W katalogu \"M01\" znajduje się już plik \"Mission.lua\". Czy zastąpić go?"));
        QVERIFY(prompts.shown.isEmpty());
        // Counts the error of the first part too, so the second failure has added exactly one. The
        // old script must be intact at the link's target, and the editor must not show text that
        // was never written.
        QCOMPARE(prompts.errors.size(), 2);
        QCOMPARE(readFileBytes(target), QByteArray("-- old\r\n"));
        QCOMPARE(form.SynEdit1->textBytes(), QByteArray("-- old\r\n"));
    }
};

// The application object has to exist before either class runs, since both create widgets. Test
// mode is switched on before the tests too, as the template folder depends on it.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Templates go to a test folder of the user's data, never the real one.
    QStandardPaths::setTestModeEnabled(true);
    TestWizard wizard;
    TestWizardLaunch launch;
    // The single | evaluates both sides, where || would skip one class after a failure in the
    // other. The exit code is 0 only if both report no failure.
    return QTest::qExec(&wizard, argc, argv) | QTest::qExec(&launch, argc, argv);
}

#include "test_wizard.moc"
