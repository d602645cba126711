// The configuration screen: loading, editing, saving, leaving, keys and the
// folder buttons, run as the service menu runs it and driven by keys and clicks.
#include "config_support.h"

#include "EventHookHub.h"
#include "FolderChooser.h"
#include "Looks.h"
#include "ScreenChecks.h"

#include <QCheckBox>
#include <QDir>
#include <QFileSystemModel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStyleOptionComboBox>
#include <QTreeView>
#include <QtTest>

// Each slot builds its own ConfigStation, so no test sees another's edits to the tables.
class TestFormConfigurazione : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadsTheTablesIntoTheControls();
    void everyEditedValueIsBackAfterConfirm();
    void leavingWithoutConfirmSavesNothing_data();
    void leavingWithoutConfirmSavesNothing();
    void missingRowsAreAppendedOnConfirm();
    void existingVelRowIsLeftAlone();
    void failedSaveChangesNothingAndIsShown_data();
    void failedSaveChangesNothingAndIsShown();
    void oilDeviceComboByPosition_data();
    void oilDeviceComboByPosition();
    void textIsTakenWholeOrRefusedAtConfirm_data();
    void textIsTakenWholeOrRefusedAtConfirm();
    void portTakesADevicePathWhole_data();
    void portTakesADevicePathWhole();
    void portLongerThanTheColumnIsRefusedAtConfirm();
    void portFromTheDatabaseAtItsLimit_data();
    void portFromTheDatabaseAtItsLimit();
    void longerStoredTextIsKeptWhole();
    void loadedPortSurvivesTheListRefill();
    void panelsAndBrandColour();
    void keyDownsStopAtTheScreen();
    void escOnAnOpenListClosesOnlyTheList_data();
    void escOnAnOpenListClosesOnlyTheList();
    void folderChooserFillsTheEditOnOkOnly();
    void escWhileTheChooserIsOpenCancelsOnceItCloses();
    void settingsTestWithoutRowSaysSoAndSendsNothing_data();
    void settingsTestWithoutRowSaysSoAndSendsNothing();
    void counterSpeedThatIsNoNumberStopsTheTest();
    void settingsTestOnAPortThatDoesNotOpenTellsWhy();
};

namespace {

// What the operator types on the configuration panel, and on the letterhead.
struct Typed {
    // The object name the form gives the control.
    const char* control;
    // The text typed into it; each value is converted with QString::fromUtf8 where it is used.
    const char* value;
};

// Line edits on the configuration panel, which is in front when the form opens, each given a value
// that differs from what the fixture loads.
const Typed kConfigPanel[] = {
    {"INPUTMCTC", "/stazione/ingresso"}, {"OUTPUTMCTC", "/stazione/uscita"}, {"INPUTMETEO", "/stazione/meteo"},
    {"MARCAGAS", "Opacimetri Srl"},      {"MODELLOGAS", "OP-9"},             {"NUMSERIEGAS", "A123"},
    {"DATASCADENZAGAS", "01/02/2015"},   {"MARCARPM", "Giri Spa"},           {"MODELLORPM", "RP-2"},
    {"NUMSERIERPM", "B456"},             {"DATASCADENZARPM", "03/04/2016"},  {"OMOLOGAZIONERPM", "OMR-7"},
    {"INDIRIZZORPM", "4"},
};
// Editable combos typed into; the velPorta value is typed but never stored, so reloading shows
// 9600 again.
const Typed kConfigCombos[] = {
    {"CBPORTAGAS", "COM5"}, {"CBPORTARPM", "COM6"}, {"comboTempOLIO", "TEXA"}, {"velPorta", "19200"},
};
// Line edits on the letterhead panel, which only become reachable after LbButton1 brings that
// panel to the front.
const Typed kLetterhead[] = {
    {"EDRAGIONESOCIALE", "Revisioni Nord"}, {"EDPARTITAIVA", "01234567890"}, {"EDCODICEIMPRESA", "IMP42"},
    {"EDINDIRIZZO", "Via Po 3"},           {"EDCITTA", "Torino"},            {"EDCAP", "10121"},
    {"EDPROVINCIA", "TO"},                 {"EDTELEFONO", "011 111"},        {"EDFAX", "011 222"},
    {"EDRESPONSABILE", "Anna Bianchi"},
};
// Each flag is toggled once, so after the save every one is the inverse of what was loaded: for
// example DEBUG loads unchecked and comes back checked, while chkTempIntegrata loads checked and
// comes back unchecked.
const char* const kFlags[] = {"VISELENCO", "DEBUG", "chkContagiriInterno", "chkTempIntegrata"};

void toggle(QWidget& form, const char* name)
{
    // Focus and then Space toggles the box through its own key handling, as a keyboard user would,
    // rather than calling setChecked.
    QCheckBox* box = control<QCheckBox>(form, name);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
}

// The folder chooser shown modally now.
TFORMSELECTDIRECTORY* openChooser()
{
    // The chooser is searched among the top-level widgets because it runs its own modal loop
    // inside the click that opened it, so the test reaches it only from a timer that fires within
    // that loop.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* chooser = qobject_cast<TFORMSELECTDIRECTORY*>(w); chooser && chooser->inModalLoop())
            return chooser;
    return nullptr;
}

// Opens the box's list as the operator does: a press and a release on its
// arrow, through the window.
void openListByItsArrow(QComboBox* box)
{
    // The style option is built as the combo itself builds it, so the style returns the same arrow
    // rectangle the combo draws; editable matters because an editable combo lays out its arrow
    // differently.
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.subControls = QStyle::SC_All;
    // The arrow's centre is mapped into the window's coordinates because the press goes to the
    // QWindow and travels through the application's normal routing, like a real click.
    const QPoint arrow = box->mapTo(box->window(), box->style()
                                                       ->subControlRect(QStyle::CC_ComboBox, &option,
                                                                        QStyle::SC_ComboBoxArrow, box)
                                                       .center());
    QWindow* window = box->window()->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, arrow);
    QTest::mouseRelease(window, Qt::LeftButton, {}, arrow);
}

// Every table write of the program's own connections fails from now on.
void makeDatabaseReadOnly()
{
    for (const QString& name : QSqlDatabase::connectionNames())
        if (name.startsWith(QLatin1String("kestrova-tdb-")))
            QSqlQuery(QSqlDatabase::database(name)).exec(QStringLiteral("PRAGMA query_only = ON"));
}

} // namespace

void TestFormConfigurazione::loadsTheTablesIntoTheControls()
{
    ConfigStation s;
    TFORMCONFIGURAZIONE form(s.state, s.dm, s.searchWindow);
    // CARICA_CONFIGURAZIONE fills the controls without showing the form, so the values can be
    // checked before any event loop runs.
    form.CARICA_CONFIGURAZIONE();
    const Typed expected[] = {
        {"MARCAGAS", "Marca A"},  {"MODELLOGAS", "Mod A"},        {"NUMSERIEGAS", "S1"},
        {"DATASCADENZAGAS", "31/12/2013"}, {"OMOLOGAZIONEGAS", "OM1"}, {"MARCARPM", "Marca R"},
        {"OMOLOGAZIONERPM", "OM2"}, {"INDIRIZZORPM", "1"},       {"INPUTMCTC", "/srv/in"},
        {"INPUTMETEO", "/srv/meteo"}, {"EDPROVINCIA", "MI"},      {"EDRESPONSABILE", "Mario Rossi"},
    };
    for (const Typed& t : expected)
        QCOMPARE(control<QLineEdit>(form, t.control)->text(), QString::fromUtf8(t.value));
    QCOMPARE(control<QComboBox>(form, "CBPORTAGAS")->currentText(), "COM1");
    QCOMPARE(control<QComboBox>(form, "CBPORTARPM")->currentText(), "COM2");
    QCOMPARE(control<QComboBox>(form, "MODALITAMCTC")->currentText(), "VKR900");
    QCOMPARE(control<QComboBox>(form, "comboTempOLIO")->currentText(), "TECNOMOTOR");
    QVERIFY(control<QCheckBox>(form, "chkTempIntegrata")->isChecked());
    QVERIFY(!control<QCheckBox>(form, "DEBUG")->isChecked());
    // OMOLOGAZIONEGAS is loaded but cannot be typed into, which is why kConfigPanel leaves it out.
    QVERIFY(control<QLineEdit>(form, "OMOLOGAZIONEGAS")->isReadOnly());
    QCOMPARE(form.windowTitle(), "Configurazione programma");
}

void TestFormConfigurazione::everyEditedValueIsBackAfterConfirm()
{
    ConfigStation s;
    // visitConfiguration shows the form as the service menu does and runs the lambda while it is
    // up; its return value is the modal result.
    const int result = visitConfiguration(s, [](TFORMCONFIGURAZIONE& form) {
        for (const Typed& t : kConfigPanel)
            typeInto(control<QLineEdit>(form, t.control), QString::fromUtf8(t.value));
        for (const Typed& t : kConfigCombos)
            typeInto(control<QComboBox>(form, t.control), QString::fromUtf8(t.value));
        for (const char* flag : kFlags)
            toggle(form, flag);
        // The letterhead edits are hidden until this button switches the panel.
        clickButton(form, "LbButton1");   // "Intestazione"
        for (const Typed& t : kLetterhead)
            typeInto(control<QLineEdit>(form, t.control), QString::fromUtf8(t.value));
        clickButton(form, "OKBTN");
    });
    QCOMPARE(result, int(mrOk));
    // No message box was raised along the way.
    QVERIFY(s.boxes.isEmpty());

    // A second form loads straight from the tables, so a value kept only in the first form's
    // widgets would not show here.
    TFORMCONFIGURAZIONE again(s.state, s.dm, s.searchWindow);
    again.CARICA_CONFIGURAZIONE();
    for (const Typed& t : kConfigPanel)
        QCOMPARE(control<QLineEdit>(again, t.control)->text(), QString::fromUtf8(t.value));
    for (const Typed& t : kLetterhead)
        QCOMPARE(control<QLineEdit>(again, t.control)->text(), QString::fromUtf8(t.value));
    QCOMPARE(control<QComboBox>(again, "CBPORTAGAS")->currentText(), "COM5");
    QCOMPARE(control<QComboBox>(again, "CBPORTARPM")->currentText(), "COM6");
    QCOMPARE(control<QComboBox>(again, "comboTempOLIO")->currentText(), "TEXA");
    // The counter's speed serves only its settings test: never stored.
    QCOMPARE(control<QComboBox>(again, "velPorta")->currentText(), "9600");
    // The read-only approval and the hidden mode keep what they had.
    QCOMPARE(control<QLineEdit>(again, "OMOLOGAZIONEGAS")->text(), "OM1");
    QCOMPARE(control<QComboBox>(again, "MODALITAMCTC")->currentText(), "VKR900");
    QVERIFY(control<QCheckBox>(again, "VISELENCO")->isChecked());
    QVERIFY(control<QCheckBox>(again, "DEBUG")->isChecked());
    QVERIFY(control<QCheckBox>(again, "chkContagiriInterno")->isChecked());
    QVERIFY(!control<QCheckBox>(again, "chkTempIntegrata")->isChecked());

    // TEXA is item 2 of comboTempOLIO, and that position is what MODCONTAGIRI stores.
    QCOMPARE(s.sql("SELECT MODCONTAGIRI FROM Configurazione").toInt(), 2);
    QCOMPARE(s.sql("SELECT PARTITAIVA || '/' || CODICEIMPRESA FROM Configurazione").toString(), "01234567890/IMP42");
    // The missing "VEL" row comes with the save, holding only its kind.
    QCOMPARE(s.sql("SELECT COUNT(*) FROM Apparecchiature WHERE TIPOFILE = 'VEL' AND PORTA = '' AND MARCA = ''").toInt(),
             1);
    // The fixture's two instrument rows plus the VEL row appended by the save.
    QCOMPARE(s.sql("SELECT COUNT(*) FROM Apparecchiature").toInt(), 3);
}

void TestFormConfigurazione::leavingWithoutConfirmSavesNothing_data()
{
    QTest::addColumn<bool>("byEsc");
    QTest::newRow("Annulla") << false;
    QTest::newRow("Esc") << true;
}

void TestFormConfigurazione::leavingWithoutConfirmSavesNothing()
{
    QFETCH(bool, byEsc);
    ConfigStation s;
    // tables() gives the full contents of the tables as text, so any change at all shows up in the
    // comparison.
    const QString before = s.tables();
    const int result = visitConfiguration(s, [byEsc](TFORMCONFIGURAZIONE& form) {
        typeInto(control<QLineEdit>(form, "MARCAGAS"), "Altra");
        typeInto(control<QLineEdit>(form, "INPUTMCTC"), "/altrove");
        toggle(form, "DEBUG");
        if (byEsc)
            QTest::keyClick(control<QLineEdit>(form, "INPUTMCTC"), Qt::Key_Escape);
        else
            clickButton(form, "ANNULLABTN");
    });
    QCOMPARE(result, int(mrCancel));
    QCOMPARE(s.tables(), before);
}

void TestFormConfigurazione::missingRowsAreAppendedOnConfirm()
{
    // The fixture starts here without instrument rows.
    ConfigStation s(false);
    const int result = visitConfiguration(s, [](TFORMCONFIGURAZIONE& form) {
        // No rows: the instruments' controls start empty.
        QCOMPARE(control<QLineEdit>(form, "MARCAGAS")->text(), "");
        QCOMPARE(control<QComboBox>(form, "CBPORTARPM")->currentText(), "");
        typeInto(control<QLineEdit>(form, "MARCAGAS"), "Nuova");
        typeInto(control<QComboBox>(form, "CBPORTARPM"), "COM8");
        clickButton(form, "OKBTN");
    });
    QCOMPARE(result, int(mrOk));
    // Rows are read in ID order, so this also fixes the order in which the save appends them: OPA,
    // then VEL, then RPM; an empty port or brand shows as nothing between the colons.
    QCOMPARE(s.sql("SELECT group_concat(TIPOFILE || ':' || PORTA || ':' || MARCA, ';') FROM "
                   "(SELECT * FROM Apparecchiature ORDER BY ID)")
                 .toString(),
             "OPA::Nuova;VEL::;RPM:COM8:");
}

void TestFormConfigurazione::existingVelRowIsLeftAlone()
{
    ConfigStation s;
    // A VEL row already present with its own port and brand must come through a save unchanged,
    // not be overwritten or duplicated.
    s.sql("INSERT INTO Apparecchiature (TIPOFILE, PORTA, MARCA) VALUES ('VEL', 'COM7', 'Tachimetri')");
    const int result = visitConfiguration(s, [](TFORMCONFIGURAZIONE& form) { clickButton(form, "OKBTN"); });
    QCOMPARE(result, int(mrOk));
    QCOMPARE(s.sql("SELECT group_concat(PORTA || ':' || MARCA) FROM Apparecchiature WHERE TIPOFILE = 'VEL'")
                 .toString(),
             "COM7:Tachimetri");
}

void TestFormConfigurazione::failedSaveChangesNothingAndIsShown_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("read-only database") << "read-only";
    QTest::newRow("last row refused") << "trigger";
}

void TestFormConfigurazione::failedSaveChangesNothingAndIsShown()
{
    QFETCH(QString, fault);
    ConfigStation s(false);   // the save would append the three instrument rows
    // The trigger lets the instrument rows be inserted but aborts the update of Configurazione, so
    // the save fails after its first writes and must undo them as well.
    if (fault == "trigger")
        s.sql("CREATE TRIGGER refuse BEFORE UPDATE ON Configurazione "
              "BEGIN SELECT RAISE(ABORT, 'scrittura rifiutata'); END");
    const QString before = s.tables();
    QString thrown;
    const int result = visitConfiguration(
        s,
        [&fault](TFORMCONFIGURAZIONE& form) {
            typeInto(control<QLineEdit>(form, "MARCAGAS"), "Nuova");
            typeInto(control<QLineEdit>(form, "INPUTMCTC"), "/nuovo");
            // The database is made read-only only once the form is up, so loading still works and
            // only the save fails.
            if (fault == "read-only")
                makeDatabaseReadOnly();
            clickButton(form, "OKBTN");
        },
        &thrown);
    // The run ends with no modal result, and the error text captured in thrown must also appear in
    // the one message box shown.
    QCOMPARE(result, -1);
    QVERIFY(!thrown.isEmpty());
    QCOMPARE(s.tables(), before);
    QCOMPARE(s.boxes.size(), 1);
    QVERIFY(s.boxes[0].text.startsWith("Errore durante il salvataggio della configurazione:\n"));
    QVERIFY(s.boxes[0].text.contains(thrown));
    // The data module's cursors show the tables as they are.
    QCOMPARE(s.dm.APPARECCHIATURE->recordCount(), 0);
    QCOMPARE(s.dm.CONFIGURAZIONE->state(), TdbTable::State::Browse);
    QCOMPARE(s.dm.CONFIGURAZIONEINPUTMCTC.asString(), "/srv/in");
}

void TestFormConfigurazione::oilDeviceComboByPosition_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("saved");
    // Stored 2 shows TEXA and is saved back as 2, while 7 and -1 select no item, show an empty
    // combo and save -1; from stored 0, which shows BRAINBEE, a typed text that is no item saves
    // -1 and a typed item name saves its position, 1 for TECNOMOTOR.
    QTest::newRow("2 shows TEXA") << 2 << QString() << "TEXA" << 2;
    QTest::newRow("7 shows nothing") << 7 << QString() << "" << -1;
    QTest::newRow("-1 shows nothing") << -1 << QString() << "" << -1;
    QTest::newRow("typed by hand") << 0 << "ALTRO" << "BRAINBEE" << -1;
    QTest::newRow("typed as an item") << 0 << "TECNOMOTOR" << "BRAINBEE" << 1;
}

void TestFormConfigurazione::oilDeviceComboByPosition()
{
    QFETCH(int, stored);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, saved);
    ConfigStation s;
    s.sql("UPDATE Configurazione SET MODCONTAGIRI = ?", {stored});
    // Moves the cursor back to the first row after the direct update, before the form reads the
    // value.
    s.dm.CONFIGURAZIONE->first();
    visitConfiguration(s, [&](TFORMCONFIGURAZIONE& form) {
        QComboBox* combo = control<QComboBox>(form, "comboTempOLIO");
        QCOMPARE(combo->currentText(), shown);
        if (!typed.isEmpty())
            typeInto(combo, typed);
        clickButton(form, "OKBTN");
    });
    QCOMPARE(s.sql("SELECT MODCONTAGIRI FROM Configurazione").toInt(), saved);
}

void TestFormConfigurazione::textIsTakenWholeOrRefusedAtConfirm_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");    // the query that reads it back
    QTest::addColumn<QString>("refusal");   // empty: taken whole
    // path(n) is "/" followed by n - 1 letters, so it is exactly n characters long; path(256) is
    // one over a port's limit of 255.
    const auto path = [](int length) { return QStringLiteral("/") + QString(length - 1, QLatin1Char('d')); };
    const QString opaPort = "SELECT PORTA FROM Apparecchiature WHERE TIPOFILE = 'OPA'";
    const QString rpmPort = "SELECT PORTA FROM Apparecchiature WHERE TIPOFILE = 'RPM'";
    QTest::newRow("port, 256 typed") << "CBPORTAGAS" << false << path(256) << opaPort
                                     << "Porta Seriale dell'Opacimetro troppo lunga: al massimo 255 caratteri";
    QTest::newRow("port, 300 pasted") << "CBPORTARPM" << true << path(300) << rpmPort
                                      << "Porta Seriale del Contagiri troppo lunga: al massimo 255 caratteri";
    QTest::newRow("port, 255 typed") << "CBPORTAGAS" << false << path(255) << opaPort << "";
    QTest::newRow("port, 255 pasted") << "CBPORTARPM" << true << path(255) << rpmPort << "";
    // A folder holds up to 4096 characters, so 300 is taken whole, while 4097 in the Input Meteo
    // field is refused.
    QTest::newRow("folder, 300 pasted") << "INPUTMCTC" << true << path(300) << "SELECT INPUTMCTC FROM Configurazione"
                                        << "";
    QTest::newRow("folder, at the path limit") << "OUTPUTMCTC" << true << path(4096)
                                               << "SELECT OUTPUTMCTC FROM Configurazione" << "";
    // The Input Meteo field is stored in the DIRMETEO column.
    QTest::newRow("folder, over the path limit") << "INPUTMETEO" << true << path(4097)
                                                 << "SELECT DIRMETEO FROM Configurazione"
                                                 << "Input Meteo troppo lungo: al massimo 4096 caratteri";
    // The limits checked are 35 characters for a brand, 20 for a serial number, 5 for a postal
    // code and 2 for a province; IMPRESA-01 is 10 characters, the company code's own limit, and is
    // taken.
    QTest::newRow("brand, over its column") << "MARCAGAS" << true << QString(36, QLatin1Char('M'))
                                            << "SELECT MARCA FROM Apparecchiature WHERE TIPOFILE = 'OPA'"
                                            << "Marca dell'Opacimetro troppo lunga: al massimo 35 caratteri";
    QTest::newRow("counter's serial number, over its column")
        << "NUMSERIERPM" << false << QString(21, QLatin1Char('7'))
        << "SELECT NUMSERIE FROM Apparecchiature WHERE TIPOFILE = 'RPM'"
        << "N° Serie del Contagiri troppo lungo: al massimo 20 caratteri";
    QTest::newRow("postal code, typed over") << "EDCAP" << false << "1012345" << "SELECT CAP FROM Configurazione"
                                             << "CAP troppo lungo: al massimo 5 caratteri";
    QTest::newRow("province, pasted over") << "EDPROVINCIA" << true << "Torino" << "SELECT PROV FROM Configurazione"
                                           << "Provincia troppo lunga: al massimo 2 caratteri";
    QTest::newRow("company code, at its column") << "EDCODICEIMPRESA" << false << "IMPRESA-01"
                                                 << "SELECT CODICEIMPRESA FROM Configurazione" << "";
}

// What the operator types or pastes is never cut: a text that fits is saved
// whole; one over its field's limit is refused at "Conferma" with a message
// naming the field and the limit, the screen stays open on the field, and
// nothing is saved.
void TestFormConfigurazione::textIsTakenWholeOrRefusedAtConfirm()
{
    QFETCH(QString, field);
    QFETCH(bool, paste);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QFETCH(QString, refusal);
    ConfigStation s;
    const QString before = s.tables();
    QString shown;
    int resultAfterConfirm = -1;
    bool onTheField = false;
    const int result = visitConfiguration(s, [&](TFORMCONFIGURAZIONE& form) {
        // For a combo, the text lives in its embedded line edit, which is what the test types into
        // and reads back.
        QWidget* widget = control<QWidget>(form, qPrintable(field));
        auto* combo = qobject_cast<QComboBox*>(widget);
        QLineEdit* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(widget);
        // Letterhead fields sit on the hidden panel, so that panel has to be brought to the front
        // before typing.
        const bool letterhead = form.PANELINTESTAZIONE->isAncestorOf(edit);
        if (letterhead)
            clickButton(form, "LbButton1");
        if (paste)
            pasteInto(edit, text);
        else
            typeInto(edit, text);
        // Read before Conferma, to show that the edit itself took the text without cutting it.
        shown = edit->text();
        // The other panel is in front when "Conferma" is pressed.
        clickButton(form, letterhead ? "LbButton5" : "LbButton1");
        clickButton(form, "OKBTN");
        // Lets the focus and panel changes from a refusal take effect before visibility and focus
        // are read.
        QCoreApplication::processEvents();
        resultAfterConfirm = form.modalResult();
        onTheField = edit->isVisible() && widget->hasFocus();
        // A refusal leaves the form open, so Annulla closes it and the whole run returns mrCancel.
        if (resultAfterConfirm == mrNone)
            clickButton(form, "ANNULLABTN");
    });
    QCOMPARE(shown, text);
    QStringList said;
    for (const PromptRequest& box : s.boxes)
        said << box.text;
    if (refusal.isEmpty()) {
        QCOMPARE(said, QStringList());
        QCOMPARE(result, int(mrOk));
        QCOMPARE(s.sql(stored).toString(), text);
    } else {
        QCOMPARE(said, QStringList{refusal});
        QCOMPARE(resultAfterConfirm, int(mrNone));
        QVERIFY(onTheField);
        QCOMPARE(result, int(mrCancel));
        QCOMPARE(s.tables(), before);
    }
}

void TestFormConfigurazione::portTakesADevicePathWhole_data()
{
    QTest::addColumn<bool>("olderDatabase");
    QTest::newRow("database as installed") << false;
    QTest::newRow("older database, column declared 20 long") << true;
}

// A stable device name of 90 characters is typed, saved and read back whole,
// its field's tooltip holding it.
void TestFormConfigurazione::portTakesADevicePathWhole()
{
    QFETCH(bool, olderDatabase);
    ConfigStation s(false);
    if (olderDatabase) {
        // The older database is imitated by rebuilding Apparecchiature from the installed schema
        // with PORTA declared VARCHAR(20).
        QFile schema(stationSchemaPath());
        QVERIFY(schema.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(schema.readAll());
        const qsizetype start = text.indexOf(QLatin1String("CREATE TABLE \"Apparecchiature\""));
        QVERIFY(start >= 0);
        // The statement runs from CREATE TABLE to the closing parenthesis; the + 1 keeps the ")"
        // and leaves out the ";".
        QString create = text.mid(start, text.indexOf(QLatin1String(");"), start) + 1 - start);
        QVERIFY(create.contains(QLatin1String("\"PORTA\" VARCHAR(255)")));
        create.replace(QLatin1String("\"PORTA\" VARCHAR(255)"), QLatin1String("\"PORTA\" VARCHAR(20)"));
        // The cursor is closed before the table is dropped and reopened afterwards, so that its
        // field definitions are read again and show the declared size of 20.
        s.dm.APPARECCHIATURE->close();
        s.sql("DROP TABLE Apparecchiature");
        s.sql(create);
        s.dm.APPARECCHIATURE->open();
        QCOMPARE(s.dm.APPARECCHIATURE->fieldDef("PORTA").size, 20);
    }
    const QString port = QStringLiteral("/dev/serial/by-id/usb-Opacimetri_Italiani_VKR900_Convertitore_USB-RS232_"
                                        "A50285B-if00-port0");
    // 90 characters is far over the declared 20, yet the rows below expect it saved and read back
    // whole in both databases.
    QCOMPARE(port.size(), 90);
    QString toolTip;
    visitConfiguration(s, [&](TFORMCONFIGURAZIONE& form) {
        QComboBox* opacimeter = control<QComboBox>(form, "CBPORTAGAS");
        typeInto(opacimeter, port);
        // The tooltip holds the whole name even when it is wider than the field.
        toolTip = opacimeter->lineEdit()->toolTip();
        typeInto(control<QComboBox>(form, "CBPORTARPM"), QStringLiteral("/dev/ttyUSB1"));
        clickButton(form, "OKBTN");
    });
    QCOMPARE(toolTip, port);
    QCOMPARE(s.sql("SELECT PORTA FROM Apparecchiature WHERE TIPOFILE = 'OPA'").toString(), port);
    QCOMPARE(s.sql("SELECT PORTA FROM Apparecchiature WHERE TIPOFILE = 'RPM'").toString(), "/dev/ttyUSB1");
    QString loaded;
    visitConfiguration(s, [&](TFORMCONFIGURAZIONE& form) {
        loaded = control<QComboBox>(form, "CBPORTAGAS")->currentText();
        clickButton(form, "ANNULLABTN");
    });
    QCOMPARE(loaded, port);
}

// A port longer than 255 characters (the database keeps any length) is shown
// whole and refused at "Conferma" with a message: nothing is saved and the
// screen stays open on it, until the operator puts a port that fits.
void TestFormConfigurazione::portLongerThanTheColumnIsRefusedAtConfirm()
{
    ConfigStation s;
    // 18 characters of prefix plus 250 make 268, over the 255 allowed for a port.
    const QString tooLong = QStringLiteral("/dev/serial/by-id/") + QString(250, QLatin1Char('p'));
    s.sql("UPDATE Apparecchiature SET PORTA = ? WHERE TIPOFILE = 'RPM'", {tooLong});
    const QString before = s.tables();
    bool shownWhole = false;
    int resultAfterConfirm = -1;
    bool onThePort = false;
    QStringList said;
    QString tablesAfterConfirm;
    const int result = visitConfiguration(s, [&](TFORMCONFIGURAZIONE& form) {
        QComboBox* counter = control<QComboBox>(form, "CBPORTARPM");
        shownWhole = counter->currentText() == tooLong;
        // The letterhead panel is put in front, so the refusal has to bring the configuration
        // panel and the port back.
        clickButton(form, "LbButton1");
        clickButton(form, "OKBTN");
        QCoreApplication::processEvents();
        resultAfterConfirm = form.modalResult();
        onThePort = form.PANELCONFIGURAZIONE->isVisible() && counter->hasFocus();
        for (const PromptRequest& box : s.boxes)
            said << box.text;
        // Taken while the refused form is still open, to show nothing was written at that point.
        tablesAfterConfirm = s.tables();
        // A port that fits lets the second Conferma save and close the form with mrOk.
        typeInto(counter, QStringLiteral("/dev/ttyS10"));
        clickButton(form, "OKBTN");
    });
    QVERIFY(shownWhole);
    QCOMPARE(resultAfterConfirm, int(mrNone));
    QCOMPARE(said, QStringList{"Porta Seriale del Contagiri troppo lunga: al massimo 255 caratteri"});
    QVERIFY(onThePort);
    QCOMPARE(tablesAfterConfirm, before);
    QCOMPARE(result, int(mrOk));
    QCOMPARE(s.sql("SELECT PORTA FROM Apparecchiature WHERE TIPOFILE = 'RPM'").toString(), "/dev/ttyS10");
}

void TestFormConfigurazione::portFromTheDatabaseAtItsLimit_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("taken");
    QTest::newRow("255") << 255 << true;
    QTest::newRow("256") << 256 << false;
}

// The limit of a port holds for one from the database too.
void TestFormConfigurazione::portFromTheDatabaseAtItsLimit()
{
    QFETCH(int, length);
    QFETCH(bool, taken);
    ConfigStation s;
    // "/dev/" is 5 characters, so length - 5 letters make the port exactly length long: 255 is
    // taken and 256 refused.
    const QString port = QStringLiteral("/dev/") + QString(length - 5, QLatin1Char('p'));
    s.sql("UPDATE Apparecchiature SET PORTA = ? WHERE TIPOFILE = 'OPA'", {port});
    // Setting the counter's brand straight in the database shows whether the save wrote anything:
    // on a refusal it stays Nuova instead of becoming the typed Cambiata.
    s.sql("UPDATE Apparecchiature SET MARCA = 'Nuova' WHERE TIPOFILE = 'RPM'");
    s.dm.APPARECCHIATURE->first();
    const int result = visitConfiguration(s, [](TFORMCONFIGURAZIONE& form) {
        typeInto(control<QLineEdit>(form, "MARCARPM"), "Cambiata");
        clickButton(form, "OKBTN");
        QCoreApplication::processEvents();
        if (form.modalResult() == mrNone)
            clickButton(form, "ANNULLABTN");
    });
    QCOMPARE(result, int(taken ? mrOk : mrCancel));
    // Either way the long port stays in the table as it was.
    QCOMPARE(s.sql("SELECT PORTA FROM Apparecchiature WHERE TIPOFILE = 'OPA'").toString(), port);
    QCOMPARE(s.sql("SELECT MARCA FROM Apparecchiature WHERE TIPOFILE = 'RPM'").toString(),
             taken ? "Cambiata" : "Nuova");
    QCOMPARE(s.boxes.size(), taken ? 0 : 1);
    if (!taken)
        QCOMPARE(s.boxes[0].text, "Porta Seriale dell'Opacimetro troppo lunga: al massimo 255 caratteri");
}

void TestFormConfigurazione::longerStoredTextIsKeptWhole()
{
    ConfigStation s;
    // 120 characters, loaded from the table as it stands rather than typed.
    const QString longName = QString(120, QLatin1Char('R'));
    const QString longPort = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R-if00-port0");
    s.sql("UPDATE Configurazione SET RAGIONESOCIALE = ?", {longName});
    s.sql("UPDATE Apparecchiature SET PORTA = ? WHERE TIPOFILE = 'OPA'", {longPort});
    s.dm.CONFIGURAZIONE->first();
    const int result = visitConfiguration(s, [&](TFORMCONFIGURAZIONE& form) {
        QCOMPARE(control<QLineEdit>(form, "EDRAGIONESOCIALE")->text(), longName);
        QCOMPARE(control<QComboBox>(form, "CBPORTAGAS")->currentText(), longPort);
        clickButton(form, "LbButton1");
        typeInto(control<QLineEdit>(form, "EDCITTA"), "Torino");
        clickButton(form, "OKBTN");
    });
    // Saved, not refused: what the tables held is no typing over its column.
    QCOMPARE(result, int(mrOk));
    QVERIFY(s.boxes.isEmpty());
    QCOMPARE(s.sql("SELECT CITTA FROM Configurazione").toString(), "Torino");
    QCOMPARE(s.sql("SELECT RAGIONESOCIALE FROM Configurazione").toString(), longName);
    QCOMPARE(s.sql("SELECT PORTA FROM Apparecchiature WHERE TIPOFILE = 'OPA'").toString(), longPort);
}

void TestFormConfigurazione::loadedPortSurvivesTheListRefill()
{
    ConfigStation s;
    const QStringList machine{"COM4", "COM3", "COM12"};
    // The port list the combos get is replaced for this scope; the combos show it as COM3, COM4,
    // COM12, numeric order, neither as given nor alphabetical, which would put COM12 before COM3.
    ScopedPortSource ports([machine]() -> std::optional<QStringList> { return machine; });
    visitConfiguration(s, [](TFORMCONFIGURAZIONE& form) {
        for (const char* name : {"CBPORTAGAS", "CBPORTARPM"}) {
            QComboBox* combo = control<QComboBox>(form, name);
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            QCOMPARE(items, QStringList({"COM3", "COM4", "COM12"}));
        }
        // Ports that are not listed stay as loaded.
        QCOMPARE(control<QComboBox>(form, "CBPORTAGAS")->currentText(), "COM1");
        QCOMPARE(control<QComboBox>(form, "CBPORTARPM")->currentText(), "COM2");
        clickButton(form, "ANNULLABTN");
    });

    // A list that cannot be read is said once per list; typed names still count.
    ScopedPortSource unreadable([]() -> std::optional<QStringList> { return std::nullopt; });
    s.boxes.clear();
    visitConfiguration(s, [](TFORMCONFIGURAZIONE& form) {
        // With no readable list the combo has no items, yet a typed name is still saved.
        QCOMPARE(control<QComboBox>(form, "CBPORTAGAS")->count(), 0);
        typeInto(control<QComboBox>(form, "CBPORTAGAS"), "COM9");
        clickButton(form, "OKBTN");
    });
    // Two messages, one for each port combo's list.
    QCOMPARE(s.boxes.size(), 2);
    QCOMPARE(s.boxes[0].text, "Impossibile determinare le porte");
    QCOMPARE(s.sql("SELECT PORTA FROM Apparecchiature WHERE TIPOFILE = 'OPA'").toString(), "COM9");
}

void TestFormConfigurazione::panelsAndBrandColour()
{
    for (bool alternate : {false, true}) {
        ConfigStation s;
        // Picks the alternative brand, whose colour the form's Window palette role must take.
        s.state.programmaMIRANDEL = alternate;
        visitConfiguration(s, [alternate](TFORMCONFIGURAZIONE& form) {
            QCOMPARE(form.palette().color(QPalette::Window), looks::brandFormColor(alternate));
            QVERIFY(form.PANELCONFIGURAZIONE->isVisible());
            QVERIFY(!form.PANELINTESTAZIONE->isVisible());
            // The mode panel stays hidden, which is why MODALITAMCTC keeps its loaded value.
            QVERIFY(!control<QWidget>(form, "PANELMODALITAMCTC")->isVisible());
            clickButton(form, "LbButton1");
            QVERIFY(!form.PANELCONFIGURAZIONE->isVisible());
            QVERIFY(form.PANELINTESTAZIONE->isVisible());
            clickButton(form, "LbButton5");
            QVERIFY(form.PANELCONFIGURAZIONE->isVisible());
            QVERIFY(!form.PANELINTESTAZIONE->isVisible());
            clickButton(form, "ANNULLABTN");
        });
    }
}

void TestFormConfigurazione::keyDownsStopAtTheScreen()
{
    ConfigStation s;
    int olderSaw = 0;
    // A hook installed before the form opens counts KeyPress and ShortcutOverride events; the
    // count must stay zero while the keys still reach the edit and Esc still cancels the form.
    ScopedEventHook older([&olderSaw](QObject*, QEvent* event) {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
            ++olderSaw;
        return EventHookHub::Continue;
    });
    visitConfiguration(s, [](TFORMCONFIGURAZIONE& form) {
        QLineEdit* edit = control<QLineEdit>(form, "MARCAGAS");
        typeInto(edit, "abc");
        // The keys still reach the focused edit.
        QCOMPARE(edit->text(), "abc");
        QCOMPARE(form.modalResult(), int(mrNone));
        QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(form.modalResult(), int(mrCancel));
    });
    QCOMPARE(olderSaw, 0);
}

void TestFormConfigurazione::escOnAnOpenListClosesOnlyTheList_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("opacimeter's port") << "CBPORTAGAS";
    QTest::newRow("counter's port") << "CBPORTARPM";
    QTest::newRow("port speed") << "velPorta";
    QTest::newRow("oil probe") << "comboTempOLIO";
}

// Esc on an open list closes the list; what was typed stays, and the next Esc
// leaves without saving.
void TestFormConfigurazione::escOnAnOpenListClosesOnlyTheList()
{
    QFETCH(QString, list);
    ConfigStation s;
    // Two ports give both port combos a list to open.
    ScopedPortSource ports([]() -> std::optional<QStringList> { return QStringList{"COM3", "COM4"}; });
    const QString before = s.tables();
    const screen_checks::QuietPopups quiet;
    bool opened = false;
    bool closed = false;
    int resultAfterFirstEsc = -1;
    QString typed;
    const int result = visitConfiguration(s, [&](TFORMCONFIGURAZIONE& form) {
        // The keys go where the desktop puts them: into the active window.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        typeInto(control<QLineEdit>(form, "MARCAGAS"), "Cambiata");
        QComboBox* box = control<QComboBox>(form, qPrintable(list));
        openListByItsArrow(box);
        opened = box->view()->isVisible();
        // Esc goes to the window rather than to a widget, so the open list sees it first, as it
        // would on a real keyboard.
        QTest::keyClick(form.windowHandle(), Qt::Key_Escape);
        closed = !box->view()->isVisible();
        resultAfterFirstEsc = form.modalResult();
        typed = control<QLineEdit>(form, "MARCAGAS")->text();
        // With the list closed, this second Esc reaches the form and cancels it.
        QTest::keyClick(form.windowHandle(), Qt::Key_Escape);
    });
    QVERIFY(opened);
    QVERIFY(closed);
    QCOMPARE(resultAfterFirstEsc, int(mrNone));
    QCOMPARE(typed, "Cambiata");
    QCOMPARE(result, int(mrCancel));
    QCOMPARE(s.tables(), before);
}

void TestFormConfigurazione::folderChooserFillsTheEditOnOkOnly()
{
    ConfigStation s;
    QTemporaryDir folders;
    const QString chosen = QDir(folders.path()).filePath("ingresso");
    QVERIFY(QDir().mkpath(chosen));
    const QString other = QDir(folders.path()).filePath("altro");
    QVERIFY(QDir().mkpath(other));

    visitConfiguration(s, [&](TFORMCONFIGURAZIONE& form) {
        QLineEdit* edit = control<QLineEdit>(form, "INPUTMCTC");
        typeInto(edit, chosen);
        // On the first pass (0) the chooser is left with LbButton2 and the edit keeps its text; on
        // the second (1) it is left with LbButton1 and the edit takes the other folder.
        for (int ok : {0, 1}) {
            // The timer is queued before the click because the chooser runs modally inside that
            // click and the timer fires within its loop; ok is captured by value because it
            // changes between passes.
            QTimer::singleShot(0, [&, ok] {
                TFORMSELECTDIRECTORY* chooser = openChooser();
                QVERIFY(chooser);
                QCOMPARE(chooser->windowTitle(), " ");
                // It opens on the edit's folder.
                QCOMPARE(chooser->SelectedPath(), chosen);
                QTreeView* tree = chooser->ShellTreeView1;
                auto* model = qobject_cast<QFileSystemModel*>(tree->model());
                tree->setCurrentIndex(model->index(other));
                clickButton(*chooser, ok ? "LbButton1" : "LbButton2");
            });
            // LbButton2 opens the chooser on INPUTMCTC's folder.
            clickButton(form, "LbButton2");
            QCOMPARE(edit->text(), ok ? other : chosen);
            // Puts the edit back on chosen, so the next pass opens the chooser on the same folder.
            typeInto(edit, chosen);
        }
        clickButton(form, "ANNULLABTN");
    });
}

void TestFormConfigurazione::escWhileTheChooserIsOpenCancelsOnceItCloses()
{
    ConfigStation s;
    const QString before = s.tables();
    bool stillOpenAfterEsc = false;
    const int result = visitConfiguration(s, [&](TFORMCONFIGURAZIONE& form) {
        typeInto(control<QLineEdit>(form, "MARCAGAS"), "Cambiata");
        QTimer::singleShot(0, [&] {
            TFORMSELECTDIRECTORY* chooser = openChooser();
            QVERIFY(chooser);
            // Esc on the chooser's tree does not close the chooser; the configuration form takes
            // it and cancels only once the chooser has been closed with LbButton1.
            QTest::keyClick(chooser->ShellTreeView1, Qt::Key_Escape);
            stillOpenAfterEsc = chooser->inModalLoop() && chooser->modalResult() == mrNone;
            clickButton(*chooser, "LbButton1");
        });
        // LbButton4 opens the chooser modally, so this call returns only after the timer's lambda
        // has closed it.
        clickButton(form, "LbButton4");
    });
    QVERIFY(stillOpenAfterEsc);
    QCOMPARE(result, int(mrCancel));
    // Closing the chooser with LbButton1 wrote nothing, and the typed brand was not saved either.
    QCOMPARE(s.tables(), before);
}

void TestFormConfigurazione::settingsTestWithoutRowSaysSoAndSendsNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    // LbButton8 starts the opacimeter's settings test and LbButton9 the counter's; each must
    // report that its row is missing.
    QTest::newRow("opacimeter") << "LbButton8" << "OPA" << "Nessun Analizzatore configurato";
    QTest::newRow("counter") << "LbButton9" << "RPM" << "Nessun Contagiri configurato";
}

void TestFormConfigurazione::settingsTestWithoutRowSaysSoAndSendsNothing()
{
    QFETCH(QString, button);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    ConfigStation s;
    // Removes that instrument's row; first() then puts the cursor back on the first remaining row
    // before the form loads.
    s.sql("DELETE FROM Apparecchiature WHERE TIPOFILE = ?", {kind});
    s.dm.APPARECCHIATURE->first();
    visitConfiguration(s, [&](TFORMCONFIGURAZIONE& form) {
        clickButton(form, button.toLatin1().constData());
        // busy() false: no test was started.
        QVERIFY(!form.busy());
        clickButton(form, "ANNULLABTN");
    });
    QCOMPARE(s.boxes.size(), 1);
    QCOMPARE(s.boxes[0].text, message);
    // No link was made, so no log was written.
    QVERIFY(!QFile::exists(s.station.programDir() + "/COM.log"));
}

void TestFormConfigurazione::counterSpeedThatIsNoNumberStopsTheTest()
{
    ConfigStation s;
    visitConfiguration(s, [](TFORMCONFIGURAZIONE& form) {
        // A speed that is no number must stop the counter's test before any link to the counter is
        // made.
        typeInto(control<QComboBox>(form, "velPorta"), "abc");
        clickButton(form, "LbButton9");
        QCOMPARE(form.CONNECTRPM, nullptr);
        QVERIFY(!form.busy());
        QCOMPARE(form.findChildren<TCONNECTAPPA*>().size(), 1);   // only the search's link is left
        clickButton(form, "ANNULLABTN");
    });
    // The conversion error goes to the error reporter rather than to a message box.
    QCOMPARE(s.errors.reported, QStringList({"'abc' is not a valid integer value"}));
    QVERIFY(s.boxes.isEmpty());
}

void TestFormConfigurazione::settingsTestOnAPortThatDoesNotOpenTellsWhy()
{
    ConfigStation s;
    visitConfiguration(s, [](TFORMCONFIGURAZIONE& form) {
        // A port path that cannot be opened; the test must stop with a message that names it and
        // leave CONNECTGAS null.
        typeInto(control<QComboBox>(form, "CBPORTAGAS"), "/nonexistent/ttyX9");
        clickButton(form, "LbButton8");
        QCOMPARE(form.CONNECTGAS, nullptr);
        // The loaded brand is left as it was.
        QCOMPARE(control<QLineEdit>(form, "MARCAGAS")->text(), "Marca A");
        clickButton(form, "ANNULLABTN");
    });
    QCOMPARE(s.boxes.size(), 1);
    // QVERIFY2 prints the actual message text when the check fails.
    QVERIFY2(s.boxes[0].text.startsWith("Impossibile aprire la porta "), qPrintable(s.boxes[0].text));
    QVERIFY(s.boxes[0].text.contains("/nonexistent/ttyX9"));
}

QTEST_MAIN(TestFormConfigurazione)
#include "tst_FormConfigurazione.moc"
