/*
 * Holds the table that describes the wizard's value controls and answers lookups on it. Small
 * builder functions fill the entries, and a member pointer ties an entry to its
 * MissionWizardValues field where it has one. wizardControlRange works out the accepted values
 * from an entry together with a drop-down's items or a point list's number field. Names join the
 * parts: they are the object names in the form and the keys for findWizardControl and
 * wizardListItems, so a renamed control has to change in all these places at once.
 */
#include "wizard/wizardfields.h"

#include "wizard/missiontypes.h"

namespace {

using V = MissionWizardValues;
using K = WizardControl::Kind;

// The other builders start from this one. A nullptr for number marks a field without a value of
// its own, such as SpinEdit3, which supplies numbers for ListBox1. Members not set here, such as
// flag and points, keep the struct's nullptr.
WizardControl spinEdit(const char *name, int V::*number, int minimum, int maximum, int start,
                       const char *labelWidget, const char *label, const char *hint)
{
    WizardControl c;
    c.name = name;
    c.kind = K::SpinEdit;
    c.number = number;
    c.minimum = minimum;
    c.maximum = maximum;
    c.start = start;
    c.labelWidget = labelWidget;
    c.label = label;
    c.hintButton = hint;
    return c;
}

// firstAccepted is kept in minimum: the 1 given for ComboBox1 refuses the prompt at item 0. The
// maximum stays 0, because wizardControlRange takes the upper end from the list's items; ask there
// for the range, not the entry.
WizardControl dropDown(const char *name, int V::*number, int firstAccepted, const char *labelWidget,
                       const char *label, const char *hint)
{
    WizardControl c = spinEdit(name, number, firstAccepted, 0, 0, labelWidget, label, hint);
    c.kind = K::DropDown;
    return c;
}

// The box shows its own caption, so its name doubles as labelWidget. number stays nullptr and flag
// takes its place.
WizardControl checkBox(const char *name, bool V::*flag, const char *label, const char *hint)
{
    WizardControl c = spinEdit(name, nullptr, 0, 0, 0, name, label, hint);
    c.kind = K::CheckBox;
    c.flag = flag;
    return c;
}

// The 0 to 0 range left in the entry is not the list's range. That comes from the spin edit named
// in numberField, which needs an entry in the table as well.
WizardControl pointList(const char *name, QStringList V::*points, const char *numberField,
                        const char *group, const char *label, const char *hint)
{
    WizardControl c = spinEdit(name, nullptr, 0, 0, 0, group, label, hint);
    c.kind = K::PointList;
    c.points = points;
    c.numberField = numberField;
    return c;
}

// SpinEdit1 and SpinEdit2 get their captions and ranges from the mission type;
// these are the ranges of the form before a type is chosen.
const QList<WizardControl> kControls = {
    spinEdit("SpinEdit1", &V::SpinEdit1, 0, 250, 0, nullptr, nullptr, "SpeedButton17"),
    spinEdit("SpinEdit2", &V::SpinEdit2, 0, 250, 0, nullptr, nullptr, "SpeedButton1"),
    spinEdit("SpinEdit3", nullptr, 0, 500000000, 0, nullptr, nullptr, nullptr),
    spinEdit("EndTurnValue", &V::EndTurnValue, 0, 50000000, 0, "LabelEndTurnValue", "Ustaw ile tur ma trwać zadanie", "SpeedButton48"),
    spinEdit("ZadanieA2", &V::ZadanieA2, -1, 254, -1, "LabelZadanieA2", "Prawidłowo wykonana (opcjonalne)", "SpeedButton45"),
    spinEdit("ZadanieB3", &V::ZadanieB3, -1, 254, -1, "LabelZadanieB3", "Źle wykonana  (opcjonalne)", "SpeedButton46"),
    spinEdit("EndScreenLosID", &V::EndScreenLosID, 0, 50000000, 0, "LabelEndScreenLosID", "EndScreenLosID", "SpeedButton50"),
    spinEdit("EndScreenWinID", &V::EndScreenWinID, 0, 50000000, 0, "LabelEndScreenWinID", "EndScreenWinID", "SpeedButton49"),
    spinEdit("WinMissionActionID1", &V::WinMissionActionID1, -1, 50000000, -1, "LabelWinMissionActionID1", "WinMissionActionID1", "SpeedButton30"),
    spinEdit("LosMissionActionID1", &V::LosMissionActionID1, -1, 50000000, -1, "LabelLosMissionActionID1", "LosMissionActionID1", "SpeedButton31"),
    spinEdit("ZadanieA", &V::ZadanieA, -1, 254, -1, "LabelZadanieA", "Misja dla przyckiku A (wymagane)", "SpeedButton35"),
    spinEdit("ZadanieB", &V::ZadanieB, -1, 254, -1, "LabelZadanieB", "Misja dla przycisku B (wymagane)", "SpeedButton36"),
    spinEdit("ZadanieSpecjalne", &V::ZadanieSpecjalne, -1, 254, -1, "LabelZadanieSpecjalne", "Specjalna misja (opcjonalna)", "SpeedButton37"),
    spinEdit("ZadanieTekstA", &V::ZadanieTekstA, -1, 5000000, -1, "LabelZadanieTekstA", "Tekst dla przycisku A", "SpeedButton38"),
    spinEdit("ZadanieTekstB", &V::ZadanieTekstB, -1, 5000000, -1, "LabelZadanieTekstB", "Tekst dla przycisku B", "SpeedButton39"),
    spinEdit("ZadanieText", &V::ZadanieText, -1, 5000000, -1, "LabelZadanieText", "Tekst komunikatu", "SpeedButton40"),
    spinEdit("GusQuoteNumBox", &V::GusQuoteNumBox, 0, 5000000, 0, "LabelGusQuoteNumBox", "GusQuoteNumBox", "SpeedButton42"),
    spinEdit("GusNumQuotesBox", &V::GusNumQuotesBox, 0, 5000000, 0, "LabelGusNumQuotesBox", "GusNumQuotesBox", "SpeedButton41"),
    spinEdit("SpinEdit9", &V::SpinEdit9, 0, 50000000, 0, "LabelSpinEdit9", "Pozycja początkowa", nullptr),
    spinEdit("SpinEdit10", &V::SpinEdit10, 0, 50000000, 0, "LabelSpinEdit10", "Miejsce ewakuacji", nullptr),
    spinEdit("SpinEdit13", nullptr, 0, 500000000, 0, nullptr, nullptr, nullptr),
    spinEdit("SpinEdit14", nullptr, 0, 500000000, 0, nullptr, nullptr, nullptr),
    spinEdit("SpinEdit4", &V::SpinEdit4, 0, 50000000, 0, "LabelSpinEdit4", "Zapłata za wykonanie misji", nullptr),
    spinEdit("SpinEdit5", &V::SpinEdit5, 0, 32, 0, "LabelSpinEdit5", "Zwykłe wojsko", nullptr),
    spinEdit("SpinEdit6", &V::SpinEdit6, 0, 32, 0, "LabelSpinEdit6", "Elitarne wojsko", nullptr),
    spinEdit("SpinEdit12", &V::SpinEdit12, 0, 16, 0, "GroupBox3", "Sektor Micka", "SpeedButton7"),
    spinEdit("SpinEdit11", &V::SpinEdit11, 0, 3, 0, "LabelSpinEdit11", "Poziom", "SpeedButton7"),
    spinEdit("SpinEdit8", &V::SpinEdit8, 0, 1000000, 0, "Label8", "StartEmailRecord", "SpeedButton18"),
    spinEdit("SpinEdit7", &V::SpinEdit7, 0, 1000000, 0, "Label7", "EndEmailRecord", "SpeedButton19"),
    spinEdit("SpinEdit15", &V::SpinEdit15, 0, 254, 0, "LabelSpinEdit15", "Ilość stron w pokoju odpraw", "SpeedButton20"),
    spinEdit("SpinEdit16", &V::SpinEdit16, 0, 254, 0, "LabelSpinEdit16", "Ilość obrazków wyświetlanych w pokoju odpraw", "SpeedButton21"),
    spinEdit("SpinEdit17", &V::SpinEdit17, -1, 254, -1, "LabelSpinEdit17", "X położenie obrazka w pokoju odpraw. Domyślna wartość 120", nullptr),
    spinEdit("SpinEdit18", &V::SpinEdit18, -1, 254, -1, "LabelSpinEdit18", "Y położenie obrazka w pokoju odpraw. Domyślna wartość 50", nullptr),
    spinEdit("GusQuoteNumWin", &V::GusQuoteNumWin, 0, 500000, 0, "LabelGusQuoteNumWin", "GusQuoteNumWin", "SpeedButton23"),
    spinEdit("GusNumQuotesWin", &V::GusNumQuotesWin, 0, 500000, 0, "LabelGusNumQuotesWin", "GusNumQuotesWin", "SpeedButton22"),
    spinEdit("GusQuoteNumLos", &V::GusQuoteNumLos, 0, 500000, 0, "LabelGusQuoteNumLos", "GusQuoteNumLos", "SpeedButton25"),
    spinEdit("GusNumQuotesLos", &V::GusNumQuotesLos, 0, 500000, 0, "LabelGusNumQuotesLos", "GusNumQuotesLos", "SpeedButton24"),
    spinEdit("GusQuoteNum", &V::GusQuoteNum, 0, 500000, 0, "LabelGusQuoteNum", "GusQuoteNum", "SpeedButton27"),
    spinEdit("GusNumQuotes", &V::GusNumQuotes, 0, 500000, 0, "LabelGusNumQuotes", "GusNumQuotes", "SpeedButton26"),
    spinEdit("CarpQuoteNum", &V::CarpQuoteNum, 0, 500000, 0, "LabelCarpQuoteNum", "CarpQuoteNum", "SpeedButton29"),
    spinEdit("CarpNumQuotes", &V::CarpNumQuotes, 0, 500000, 0, "LabelCarpNumQuotes", "CarpNumQuotes", "SpeedButton28"),
    dropDown("ComboBox1", &V::ComboBox1, 1, "Label1", "Typ Zadania", nullptr),
    dropDown("ComboBox2", &V::ComboBox2, 0, "GroupBox3", "Sektor Micka", "SpeedButton7"),
    dropDown("TypEndGame", &V::TypEndGame, 0, "LabelTypEndGame", "Misja przegrana lub wygrana", "SpeedButton51"),
    checkBox("CheckBox2", &V::CheckBox2, "Pozostaw cały sprzęt w bazie AIM.", "SpeedButton16"),
    checkBox("CheckBox1", &V::CheckBox1, "Wyświetl mail o nowym zadaniu", "SpeedButton6"),
    checkBox("CheckBox4", &V::CheckBox4, "Użyj okna wyboru", nullptr),
    checkBox("EndCampaign", &V::EndCampaign, "Zaznacz jeżeli chcesz, aby misja była ostatnim zadaniem w kampanii", "SpeedButton47"),
    checkBox("CheckBox3", &V::CheckBox3, "Misja musi zostać wykonana prawidłowo (MissionOK)", "SpeedButton32"),
    pointList("ListBox1", &V::ListBox1, "SpinEdit3", "GroupBox1", "Waypoint", "SpeedButton5"),
    pointList("ListBox2", &V::ListBox2, "SpinEdit13", "GroupBox4", "Alternatywne punkty początkowe", "SpeedButton11"),
    pointList("ListBox3", &V::ListBox3, "SpinEdit14", "GroupBox6", "Osobny punkty desantu dla każdego najemnika", "SpeedButton15"),
};

} // namespace

// Returns the table itself, not a copy. It is built during static initialisation, so code that
// runs before main in another source file must not count on it being filled.
const QList<WizardControl> &wizardControls()
{
    return kControls;
}

// The match is exact, including case. The pointer stays good while the program runs, since the
// table is const and is not rebuilt.
const WizardControl *findWizardControl(const QString &name)
{
    // Taken by reference, because the address returned must be that of the table entry, not of a
    // loop copy.
    for (const WizardControl &control : kControls) {
        if (name == QLatin1String(control.name))
            return &control;
    }
    return nullptr;
}

// Knows the three drop-downs by name; another name gives an empty list. The order of items
// matters, because the wizard stores an item's index and not its text.
QStringList wizardListItems(const QString &name)
{
    if (name == QLatin1String("ComboBox1")) {
        // The prompt takes index 0, so the first mission type has index 1. ComboBox1Change passes
        // the same index to missionTypeRule.
        QStringList items{QStringLiteral("Wybierz typ zadania!")};
        for (const QString &caption : MissionTypeCaptions)
            items << caption;
        return items;
    }
    if (name == QLatin1String("ComboBox2")) {
        QStringList items{QStringLiteral("0")};
        // The letters A to P follow the "0", which makes 17 items with A at index 1 and P at index
        // 16.
        for (char row = 'A'; row <= 'P'; ++row)
            items << QString(QLatin1Char(row));
        return items;
    }
    if (name == QLatin1String("TypEndGame"))
        return {QStringLiteral("Nie używaj tej opcji"), QStringLiteral("Zakończ kampanię gdy misja wygrana"),
                QStringLiteral("Zakończ kampanie gdy misja przegrana")};
    return {};
}

// For SpinEdit1 and SpinEdit2 this gives the table's range, not the one that the chosen mission
// type has set on the form.
WizardRange wizardControlRange(const WizardControl &control)
{
    switch (control.kind) {
    case K::DropDown:
        // The last index is one less than the number of items: ComboBox2 gives 0 to 16 and
        // TypEndGame 0 to 2.
        return {control.minimum, int(wizardListItems(QLatin1String(control.name)).size()) - 1};
    case K::PointList:
        // ListBox1, for example, takes 0 to 500000000 from SpinEdit3. If the named field has no
        // entry, the list falls back to its own 0 to 0 at the end of the function.
        if (const WizardControl *field = findWizardControl(QLatin1String(control.numberField)))
            return {field->minimum, field->maximum};
        break;
    case K::CheckBox:
        return {0, 1};
    case K::SpinEdit:
        break;
    }
    return {control.minimum, control.maximum};
}
