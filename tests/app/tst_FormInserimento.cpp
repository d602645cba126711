// The vehicle data-entry screen: loading a booking, the lists, the limit k,
// the ambient data, the confirmation and its keys.
#include "CheckedHelpers.h"
#include "DataModule.h"
#include "ErrorGuard.h"
#include "EventHookHub.h"
#include "FormInserimento.h"
#include "LbButton.h"
#include "Prompter.h"
#include "ScreenChecks.h"
#include "StationState.h"
#include "WholeTexts.h"

#include "intake_support.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QtTest>
#include <stdexcept>

namespace {

// Tests the vehicle data-entry form end to end against a throw-away program folder. Each test
// builds a Station, which holds the database, the lists file, the booking and weather folders, and
// the data module and station state the form reads. It then builds a Screen, which wraps the form
// with a fixed printer list and a fake test screen that records every opening instead of running a
// test. Most tests drive the form inside sc.run with real keys and mouse clicks, then check what
// the confirmation left in the station state, the database, the weather file and the recorded
// test-screen inputs.
const QString kCarProtocol = QStringLiteral("AB123456");
const QString kFirstLight = QStringLiteral("M1 - Autovetture fino a 8 posti");
const QString kFirstHeavy = QStringLiteral("M2 - Autobus fino a 5 t");
const QString kTurbo = QStringLiteral("DIESEL TURBO COMPRESSO");
const QString kAspirated = QStringLiteral("DIESEL ASPIRATO SENZA CORRETTORE");
const QString kCorrected = QStringLiteral("DIESEL ASPIRATO CON CORRETTORE");

// A program folder with the installation's database, lists file and folders,
// the data module open on it, and the main form's state pointing at it.
struct Station {
    // The members are initialised in declaration order, so the folder exists before cwd switches
    // into it and before exe, in, moto and meteo are built from it.
    TestStation station;
    ScopedCurrentDir cwd{station.programDir()};
    QString exe = station.programDir();
    QString in = exe + QLatin1String("/MCTCNET/INPUT/DIR_OPA");
    QString moto = exe + QLatin1String("/MOTO");
    QString meteo = exe + QLatin1String("/METEO");
    TDM dm;
    TStationState state;

    Station()
    {
        // The Configurazione row set here gives the form its starting printer, with the internal
        // rev counter on and the integrated oil probe off; showsTheCarBooking checks both boxes
        // against these values.
        seedStationDatabase(station);
        station.exec(QStringLiteral("INSERT INTO Configurazione (STAMPANTE, RPMINTERNO, SONDAINTEGRATA) "
                                    "VALUES ('Ufficio HP', 1, 0)"));
        // The lists file is copied from the source tree; longListEntriesShowTheirStartAndGoOnWhole
        // overwrites it with its own two-entry lists.
        QFile::copy(sourceRoot() + QLatin1String("/forms/MCTC.INI"), exe + QLatin1String("/MCTC.INI"));
        for (const QString& dir : {in, moto, meteo})
            QDir().mkpath(dir);

        // The three tables must be open on the test database before any form is built;
        // limitTableFailure tests close LIMITI again to make the form's reads fail.
        for (TdbTable* table : {dm.CONFIGURAZIONE, dm.LIMITI, dm.APPARECCHIATURE}) {
            table->setDatabaseName(station.databaseDir());
            table->open();
        }
        state.EXE_DIR = exe;
        state.MCTC_DIR_IN_OPA = in;
        // Motorcycle bookings default to the same folder as car bookings;
        // loadsTheBookingFromItsFolder points this at the moto folder when it needs them apart.
        state.MOTO_DIR_IN_OPA = in;
        state.DIR_METEO = meteo;
    }

    // The fixture file is always read by its upper-case name; only the copy's extension varies, so
    // the lower-case case can be tested.
    void addBooking(const QString& protocol, const QString& dir, const QString& extension = QStringLiteral(".ACC"))
    {
        QFile::copy(screensFixture(QStringLiteral("bookings/") + protocol + QLatin1String(".ACC")),
                    dir + QLatin1Char('/') + protocol + extension);
    }
    // The weather file is written to the meteo folder, which the form reads from; the form's
    // write-back goes to the program folder instead (see weatherFileWrittenBackByteExact).
    void weather(const QByteArray& bytes) { writeBytes(meteo + QLatin1String("/METEO.MET"), bytes); }
    QString configuredPrinter() const
    {
        return station.exec(QStringLiteral("SELECT STAMPANTE FROM Configurazione")).toString();
    }
};

// Decimal commas as the weather file carries them; the form shows 21,6 as 22 and 65,5 as 65.5.
const QByteArray kWeather = "[DatiAmbientali]\r\nTempAmbiente=21,6\r\nUmiditaRelativa=65,5\r\n"
                            "PressAtmosferica=1013\r\nVelocitaVento=2,5\r\n";

// The test screen, as far as the data-entry screen sees it.
struct FakeTestScreen {
    QList<TestScreenInputs> opened;
    // When unset, the opener reports the test as not finished, so the form stays open
    // (kStillOpen).
    std::function<bool(const TestScreenInputs&)> operatorActs;   // returns the finished flag
    TestScreenOpener opener()
    {
        // The lambda keeps this, which stays valid because Screen declares testScreen before form,
        // so the form holding the opener is destroyed first.
        return [this](const TestScreenInputs& inputs) {
            opened << inputs;
            return operatorActs ? operatorActs(inputs) : false;
        };
    }
};

// The screen as the opener makes it, with three printers on the machine.
struct Screen {
    // The protocol and tag go in before the form is run, because the booking is read when the form
    // opens, not here.
    explicit Screen(Station& s, const QString& protocol = QString(), const QString& tag = QString())
        : form(s.state, s.dm)
    {
        form.protocollo = protocol;
        form.TIPOVEICOLO = tag;
        // A fixed list of three printers makes printer indexes checkable: PDF is 0, Ufficio HP is
        // 1 and Zebra is 2.
        form.setPrinterNames([] { return QStringList{"PDF", "Ufficio HP", "Zebra"}; });
        form.setTestScreenOpener(testScreen.opener());
    }
    template <class T>
    T* get(const char* name)
    {
        // A missing control stops the whole run instead of failing one check, since every later
        // step would use a null pointer.
        T* w = form.findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QLineEdit* edit(const char* name) { return get<QLineEdit>(name); }
    QComboBox* box(const char* name) { return get<QComboBox>(name); }
    QString text(const char* name) { return edit(name)->text(); }
    QStringList items(const char* name)
    {
        QStringList list;
        for (int i = 0; i < box(name)->count(); ++i)
            list << box(name)->itemText(i);
        return list;
    }
    // Keys go to the form's window, so they pass through the platform's event path and the form's
    // own key handling rather than straight to one widget.
    void key(Qt::Key k) { QTest::keyClick(form.windowHandle(), k); }
    int run(const std::function<void()>& actions) { return runModal(form, actions); }

    FakeTestScreen testScreen;
    TFORMINSERIMENTO form;
};

// Picks an item from the box's list with the mouse, as the operator does.
void pick(QComboBox* box, const QString& text)
{
    // The match is exact and case-sensitive, so a shortened entry such as
    // description.left(kShownCharacters) is only found when the list holds exactly that text.
    const int target = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    QVERIFY2(target >= 0, qPrintable(text));
    box->showPopup();
    QAbstractItemView* list = box->view();
    QTRY_VERIFY(list->isVisible());
    const QModelIndex item = box->model()->index(target, box->modelColumn());
    list->scrollTo(item);
    // Where the item shows: a long one runs past the list's edge.
    const QPoint onItem = list->visualRect(item).intersected(list->viewport()->rect()).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onItem);
    // The list must close and the index must change, which proves the pick went through the box's
    // own click handling rather than a direct setCurrentIndex.
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(box->currentIndex(), target);
}

// Where a widget lies in its window.
QPoint inWindow(QWidget* w, QPoint at)
{
    return w->mapTo(w->window(), at);
}

// The list of a box, as a window of its own.
QWindow* listWindow(QComboBox* box)
{
    // The open list is a separate top-level window, so clicks meant for it must be sent to this
    // window handle.
    return box->view()->window()->windowHandle();
}

// Presses and releases the mouse on the box's text through its window, as the operator does.
void clickOnText(QComboBox* box, QPoint at = {})
{
    QLineEdit* text = box->lineEdit();
    // A null point means the centre of the text; clickOnTheTextOpensTheList passes x=4 to click
    // near the text's left edge.
    const QPoint where = inWindow(text, at.isNull() ? text->rect().center() : at);
    QWindow* window = box->window()->windowHandle();
    // Press and release are sent to the form's window at the same point, so the box sees a whole
    // click arriving through the window.
    QTest::mousePress(window, Qt::LeftButton, {}, where);
    QTest::mouseRelease(window, Qt::LeftButton, {}, where);
}

// Clicks an item of the box's open list through the list's window.
void clickOnItem(QComboBox* box, const QString& text)
{
    QAbstractItemView* list = box->view();
    const QModelIndex item = box->model()->index(box->findText(text, Qt::MatchExactly), box->modelColumn());
    QVERIFY2(item.isValid(), qPrintable(text));
    list->scrollTo(item);
    // The item's centre is mapped from the list's viewport into the list window's coordinates,
    // since the click is sent to that window.
    const QPoint where = list->viewport()->mapTo(list->window(), list->visualRect(item).center());
    QTest::mouseClick(listWindow(box), Qt::LeftButton, {}, where);
}

// Saves a picture of the form with the box's open list under the box, when
// KESTROVA_SCREENSHOT_DIR names a folder.
void saveWithOpenList(QWidget& form, QComboBox* box, const QString& name)
{
    const QString dir = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    withOpenList(form, box).save(dir + QLatin1Char('/') + name + QLatin1String(".png"));
}

// Selecting all first makes the typed text replace the old value; typing an empty string leaves
// the selection in place, so callers that want an empty field then press Backspace.
void retype(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Answers every message box and keeps its text.
struct Messages {
    QStringList shown;
    // Every prompt is answered Ok at once so modal message boxes never block the test, and its
    // text is recorded for comparison.
    ScopedPromptHandler handler{[this](const PromptRequest& r) {
        shown << r.text;
        return QMessageBox::Ok;
    }};
};

// The card expected after confirmationFillsTheCardAndOpensTheTest: most fields come from the car
// booking, KM, NSCARICHI and the rev limiter are what that test types or ticks, and
// VEICOLOCATALITICO follows its pick of 91/441/CEE.
VEICOLO cardOfTheCar()
{
    VEICOLO card;
    card.OPERATORE = QStringLiteral("Niccolò Bianchi");
    card.COGNOME = QStringLiteral("ROSSI");
    card.NOME = QStringLiteral("MARIO");
    card.INDIRIZZO = QStringLiteral("VIA DELL'ABBAZIA 1");
    card.CITTA = QStringLiteral("SANT'ELPIDIO A MARE");
    card.CAP = QStringLiteral("00100");
    card.PROV = QStringLiteral("FM");
    card.TARGA = QStringLiteral("AB123CD");
    card.TELAIO = QStringLiteral("ZFA18800000123456");
    card.FABBRICA = QStringLiteral("FIAT");
    card.TIPO = QStringLiteral("PUNTO");
    card.KM = QStringLiteral("154000");
    card.DIRETTIVAEMISSIONI = QStringLiteral("91/441/CEE");
    card.ANNOPRIMAIMM = QStringLiteral("2004");
    card.DATAPRIMAIMM = dateValue(QDate(2004, 1, 1));
    card.TIPOVEICOLO = QStringLiteral("LEGGERO");
    card.DESCRIZIONEVEICOLO = QStringLiteral("AUTOVETTURA");
    card.CATEGORIAINT = QStringLiteral("M1");
    // AUTO for a light vehicle; a heavy booking yields AUTOCARRO, as
    // heavyBookingKeepsTheLightLists checks.
    card.CATEGORIA = QStringLiteral("AUTO");
    card.NRUOTE = 4;
    card.TIPOALIMENT1 = kTurbo;
    card.VEICOLOCATALITICO = true;
    card.NUMALIM = 1;
    card.NSCARICHI = 2;
    card.LIMITATOREGIRIVEICOLOFERMO = true;
    return card;
}

// A station whose card and printer index hold a previous vehicle's, with the
// car's booking and a weather file; returns that card.
VEICOLO holdPreviousVehicle(Station& s)
{
    s.addBooking(kCarProtocol, s.in);
    s.weather(kWeather);
    // The marker plate and printer index 7, which no printer in the three-entry list has, make any
    // overwrite by a refused confirmation visible.
    s.state.VEICOLOINESAME.TARGA = QStringLiteral("PREVIOUS");
    s.state.IDSTAMPANTE = 7;
    return s.state.VEICOLOINESAME;
}

// The operator picks another printer, types a temperature, types `typed` into
// the edit named `edit` and confirms.
void confirmTyping(Screen& sc, const char* edit, const QString& typed)
{
    // The printer pick and temperature are changes an accepted confirmation would store, so
    // verifyNothingStored can prove a refusal stored none of them.
    CHECKED(pick(sc.box("STAMPANTE"), QStringLiteral("Zebra")));
    retype(sc.edit("EDTEMPERATURA"), QStringLiteral("19"));
    retype(sc.edit(edit), typed);
    if (typed.isEmpty())
        QTest::keyClick(sc.edit(edit), Qt::Key_Backspace);
    // This guards against the edit's own input handling altering the typed text before F3 is
    // pressed.
    QCOMPARE(sc.text(edit), typed);
    sc.key(Qt::Key_F3);
}

// A refused confirmation stored nothing and opened no test.
void verifyNothingStored(Station& s, Screen& sc, const VEICOLO& cardBefore)
{
    // Each check matches one thing an accepted confirmation writes: the vehicle card, the ambient
    // data, the printer index, the configured printer in the database, the weather file copy and
    // the test-screen opening.
    QCOMPARE(s.state.VEICOLOINESAME, cardBefore);
    QCOMPARE(s.state.DATIAMBIENTALIINS, TDATIAMBIENTALI());
    QCOMPARE(s.state.IDSTAMPANTE, 7);
    QCOMPARE(s.configuredPrinter(), QStringLiteral("Ufficio HP"));
    // The program folder's weather file is the one a confirmation writes back, so its absence
    // shows no write-back happened.
    QVERIFY(!QFileInfo::exists(s.exe + QLatin1String("/METEO.MET")));
    QVERIFY(sc.testScreen.opened.isEmpty());
}

} // namespace

class TestFormInserimento : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void designAsStored();
    void showsTheCarBooking();
    void loadsTheBookingFromItsFolder_data();
    void loadsTheBookingFromItsFolder();
    void protocolLongerThanEightCharacters_data();
    void protocolLongerThanEightCharacters();
    void longValuesAreReadWhole();
    void descriptionSetsTheCategory_data();
    void descriptionSetsTheCategory();
    void heavyBookingKeepsTheLightLists();
    void weightClassPick();
    void limitK_data();
    void limitK();
    void limitFollowsEveryFuelChange();
    void catalysedOnlyWhileTheThirdDirectiveIsPicked_data();
    void catalysedOnlyWhileTheThirdDirectiveIsPicked();
    void longListEntriesShowTheirStartAndGoOnWhole_data();
    void longListEntriesShowTheirStartAndGoOnWhole();

    void confirmationFillsTheCardAndOpensTheTest();
    void finishedTestClosesTheScreen();
    void weatherFileWrittenBackByteExact();
    void noWeatherFileWritesNothingBack();
    void typedAmbientValuesCarryTheirMark();
    void exhaustOutlets_data();
    void exhaustOutlets();
    void badExhaustOutletsStoreNothing_data();
    void badExhaustOutletsStoreNothing();
    void limitsMustBeNumbersAboveZero_data();
    void limitsMustBeNumbersAboveZero();
    void noDateClearsThePreviousVehiclesYear_data();
    void noDateClearsThePreviousVehiclesYear();
    void freeTest();
    void testScreenErrorsGoToTheLog_data();
    void testScreenErrorsGoToTheLog();

    void clickOnTheTextOpensTheList_data();
    void clickOnTheTextOpensTheList();
    void escClosesTheOpenListOnly();
    void keys_data();
    void keys();
    void escOnTheTestScreenCancelsOnceItHasClosed();
    void olderHooksSeeNothing();
    void limitTableFailureReachesTheOpener();
    void limitTableFailureOnAPickIsReported();
};

// The installed handler is kept in a static local so the captureless lambda can call it; only
// messages starting with that prefix are dropped, and all others still reach the previous handler.
void TestFormInserimento::initTestCase()
{
    // The offscreen platform can neither raise a box's list nor let it grab the keyboard.
    static const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (!message.startsWith(QLatin1String("This plugin does not support")))
                previous(type, context, message);
        });
}

// Checks the form's fresh state with no booking: object and window names, the default weight
// class, outlet count, limits, the hidden opacity threshold and the two buttons' captions and
// modal results.
void TestFormInserimento::designAsStored()
{
    Station s;
    Screen sc(s);
    QCOMPARE(sc.form.objectName(), QStringLiteral("FORMINSERIMENTO"));
    QCOMPARE(sc.form.windowTitle(), QStringLiteral("Inserimento dati libretto veicolo"));
    QCOMPARE(sc.items("CBTIPOVEICOLO"), QStringList({"LEGGERO", "PESANTE"}));
    QCOMPARE(sc.box("CBTIPOVEICOLO")->currentText(), QStringLiteral("LEGGERO"));
    QCOMPARE(sc.text("EDNUMEROSCARICHI"), QStringLiteral("1"));
    QCOMPARE(sc.text("EDSOGLIAOPACITA"), QStringLiteral("0.5"));
    QVERIFY(sc.edit("EDSOGLIAOPACITA")->isHidden());
    QVERIFY(sc.get<QWidget>("LBSOGLIAOPACITA")->isHidden());
    QCOMPARE(sc.text("EDLIMITETEMPOLIO"), QStringLiteral("80"));
    QCOMPARE(sc.text("EDLIMITEK"), QStringLiteral("3.0"));
    QVERIFY(!sc.get<QCheckBox>("EDLIMITATOREGIRI")->isChecked());
    QCOMPARE(sc.get<QCheckBox>("chkContagiriInterno")->text(), QStringLiteral("Contagiri Interno"));
    QCOMPARE(sc.get<QCheckBox>("chkTempIntegrata")->text(), QStringLiteral("Sonda temperatura olio integrata"));
    QCOMPARE(sc.get<LbButton>("OKBTN")->text(), QStringLiteral("Conferma (F3)"));
    // The confirm button carries no modal result, so pressing it never closes the form by itself;
    // the cancel button closes with mrCancel.
    QCOMPARE(sc.get<LbButton>("OKBTN")->modalResult(), 0);
    QCOMPARE(sc.get<LbButton>("ANNULLABTN")->text(), QStringLiteral("Annulla (F4)"));
    QCOMPARE(sc.get<LbButton>("ANNULLABTN")->modalResult(), int(mrCancel));
    // The vehicle's boxes take picks only; the printer's takes typing.
    for (const char* name : {"CBTIPOVEICOLO", "CBCATEGORIA", "CBDESCRIZIONEVEICOLO", "CBALIMENTAZIONE1",
                             "CBDIRETTIVAEMISSIONE"})
        QVERIFY2(sc.box(name)->lineEdit()->isReadOnly(), name);
    QVERIFY(!sc.box("STAMPANTE")->lineEdit()->isReadOnly());
}

void TestFormInserimento::showsTheCarBooking()
{
    Station s;
    s.addBooking(kCarProtocol, s.in);
    CHECKED(s.weather(kWeather));
    // The tag A with the booking in the input folder reads the car booking.
    Screen sc(s, kCarProtocol, QStringLiteral("A"));
    const int result = sc.run([&] {
        QCOMPARE(sc.text("EDDENOMINAZIONE"), QStringLiteral("ROSSI"));
        QCOMPARE(sc.text("EDNOME"), QStringLiteral("MARIO"));
        QCOMPARE(sc.text("EDINDIRIZZO"), QStringLiteral("VIA DELL'ABBAZIA 1"));
        QCOMPARE(sc.text("EDCAP"), QStringLiteral("00100"));
        QCOMPARE(sc.text("EDCITTA"), QStringLiteral("SANT'ELPIDIO A MARE"));
        QCOMPARE(sc.text("EDPROVINCIA"), QStringLiteral("FM"));
        QCOMPARE(sc.text("EDOPERATORE"), QStringLiteral("Niccolò Bianchi"));
        QCOMPARE(sc.box("CBTIPOVEICOLO")->currentText(), QStringLiteral("LEGGERO"));
        QCOMPARE(sc.text("EDTARGA"), QStringLiteral("AB123CD"));
        QCOMPARE(sc.text("EDTELAIO"), QStringLiteral("ZFA18800000123456"));
        QCOMPARE(sc.text("EDFABBRICA"), QStringLiteral("FIAT"));
        QCOMPARE(sc.text("EDTIPO"), QStringLiteral("PUNTO"));
        QCOMPARE(sc.text("EDDATAPRIMAIMM"), QStringLiteral("01/01/2004"));
        // EDKM stays empty even though the booking has a Km entry.
        QCOMPARE(sc.text("EDKM"), QString());   // the booking's "Km" is the report's
        QCOMPARE(sc.box("CBALIMENTAZIONE1")->currentText(), kTurbo);
        QCOMPARE(sc.box("CBDESCRIZIONEVEICOLO")->currentText(), QStringLiteral("AUTOVETTURA"));
        // AUTOVETTURA picks the first light category, M1.
        QCOMPARE(sc.box("CBCATEGORIA")->currentText(), kFirstLight);
        QCOMPARE(sc.text("EDLIMITEK"), QStringLiteral("3.0"));

        // Nine categories, ten directives and three fuels are the lengths of the lists in the
        // copied lists file.
        QCOMPARE(sc.items("CBCATEGORIA").size(), 9);
        QCOMPARE(sc.items("CBDESCRIZIONEVEICOLO").last(), QStringLiteral("QUAD"));
        QCOMPARE(sc.items("CBDESCRIZIONEVEICOLO").first(), QStringLiteral("AUTOVETTURA"));
        QCOMPARE(sc.items("CBALIMENTAZIONE1"), QStringList({kTurbo, kAspirated, kCorrected}));
        QCOMPARE(sc.items("CBDIRETTIVAEMISSIONE").size(), 10);

        QVERIFY(sc.get<QCheckBox>("chkContagiriInterno")->isChecked());
        QVERIFY(!sc.get<QCheckBox>("chkTempIntegrata")->isChecked());
        // The weather file's 21,6 is shown rounded to whole degrees as 22, while 65,5 keeps its
        // decimal with a point.
        QCOMPARE(sc.text("EDTEMPERATURA"), QStringLiteral("22"));
        QCOMPARE(sc.text("EDUMIDITA"), QStringLiteral("65.5"));
        QCOMPARE(sc.text("EDPRESSIONE"), QStringLiteral("1013"));
        QCOMPARE(sc.items("STAMPANTE"), QStringList({"PDF", "Ufficio HP", "Zebra"}));
        // Index 1 is Ufficio HP, the printer stored in Configurazione, found in the machine's
        // list.
        QCOMPARE(sc.box("STAMPANTE")->currentIndex(), 1);
        QCOMPARE(sc.form.palette().color(QPalette::Window), QColor(0, 30, 60));

        saveScreenshot(sc.form, QStringLiteral("data-entry-maximised"));
        QVERIFY(showAtSize(sc.form, 1024, 768));
        saveScreenshot(sc.form, QStringLiteral("data-entry-design"));
    });
    // kStillOpen means the run ended with the form still showing, since no key closed it.
    QCOMPARE(result, kStillOpen);
}

void TestFormInserimento::loadsTheBookingFromItsFolder_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("lies");       // folder of the file: "in", "moto", "above", "in, .acc"
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("dirAcc");     // what the opener hands over: "", "in", "moto"
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("weightClass");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("k");

    QTest::newRow("motorcycle by its tag") << "MO000042" << "moto" << "M" << "" << "X4Y5Z6" << "LEGGERO" << "L3e"
                                           << "01/01/2010" << "2.5";
    QTest::newRow("motorcycle by its folder") << "MO000042" << "moto" << "A" << "moto" << "X4Y5Z6" << "LEGGERO"
                                              << "L3e" << "01/01/2010" << "2.5";
    QTest::newRow("folder wins over the tag") << "AB123456" << "in" << "M" << "in" << "AB123CD" << "LEGGERO"
                                              << kFirstLight << "01/01/2004" << "3.0";
    QTest::newRow("lower-case extension") << "AB123456" << "in, .acc" << "A" << "" << "AB123CD" << "LEGGERO"
                                          << kFirstLight << "01/01/2004" << "3.0";
    QTest::newRow("missing keys") << "NOKEYS00" << "in" << "A" << "" << "" << "" << kFirstLight << "" << "3.0";
    QTest::newRow("missing file") << "ZZ999999" << "in" << "A" << "" << "" << "" << kFirstLight << "" << "3.0";
    QTest::newRow("protocol naming another folder") << "../AB123456" << "above" << "A" << "" << "" << ""
                                                    << kFirstLight << "" << "3.0";
}

// Each row places one booking file and checks which values the form reads from it, if any.
void TestFormInserimento::loadsTheBookingFromItsFolder()
{
    QFETCH(QString, protocol);
    QFETCH(QString, lies);
    QFETCH(QString, tag);
    QFETCH(QString, dirAcc);
    QFETCH(QString, plate);
    QFETCH(QString, weightClass);
    QFETCH(QString, category);
    QFETCH(QString, date);
    QFETCH(QString, k);
    Station s;
    s.state.MOTO_DIR_IN_OPA = s.moto;
    // fileName strips any folder part, so the file for ../AB123456 is named AB123456.ACC but
    // placed in the parent of the input folder.
    const QString stem = QFileInfo(protocol).fileName();
    const QString folder = lies == QLatin1String("moto") ? s.moto
        : lies == QLatin1String("above")                 ? QFileInfo(s.in).path()
                                                         : s.in;
    // ZZ999999 gets no file at all, for the missing-file row.
    if (stem != QLatin1String("ZZ999999"))
        s.addBooking(stem, folder, lies.endsWith(QLatin1String(".acc")) ? QStringLiteral(".acc") : QStringLiteral(".ACC"));
    Screen sc(s, protocol, tag);
    // DIR_ACC takes precedence over the tag: with the car booking in the input folder and tag M,
    // the car is still read (folder wins over the tag row).
    sc.form.DIR_ACC = dirAcc == QLatin1String("moto") ? s.moto : dirAcc == QLatin1String("in") ? s.in : QString();
    sc.run([&] {
        // On missing keys, a missing file or an escaping protocol every vehicle field stays empty
        // while the category and k keep their defaults.
        QCOMPARE(sc.text("EDTARGA"), plate);
        QCOMPARE(sc.box("CBTIPOVEICOLO")->currentText(), weightClass);
        QCOMPARE(sc.box("CBCATEGORIA")->currentText(), category);
        QCOMPARE(sc.text("EDDATAPRIMAIMM"), date);
        QCOMPARE(sc.text("EDLIMITEK"), k);
    });
}

void TestFormInserimento::protocolLongerThanEightCharacters_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("maker");
    QTest::newRow("nine characters") << "123456789" << "NV999NV" << "IVECO";
    QTest::newRow("its first eight") << "12345678" << "OT888OT" << "FIAT";
}

// A nine-character protocol beside an eight-character one that begins the
// same: each reads its own booking, and the test takes the whole protocol.
void TestFormInserimento::protocolLongerThanEightCharacters()
{
    QFETCH(QString, protocol);
    QFETCH(QString, plate);
    QFETCH(QString, maker);
    Station s;
    // The nine-character booking and its eight-character prefix lie side by side, so reading a
    // cut-off name would show the other file's plate and maker.
    CHECKED(writeBytes(s.in + QLatin1String("/123456789.ACC"),
                       "[DatiLibrettoVeicolo]\r\nTarga=NV999NV\r\nFabbrica=IVECO\r\n"));
    CHECKED(writeBytes(s.in + QLatin1String("/12345678.ACC"),
                       "[DatiLibrettoVeicolo]\r\nTarga=OT888OT\r\nFabbrica=FIAT\r\n"));
    Screen sc(s, protocol, QStringLiteral("A"));
    QStringList shown;
    sc.run([&] {
        shown << sc.text("EDTARGA") << sc.text("EDFABBRICA");
        sc.key(Qt::Key_F3);
    });
    QCOMPARE(shown, QStringList({plate, maker}));
    QCOMPARE(s.state.VEICOLOINESAME.TARGA, plate);
    QCOMPARE(sc.testScreen.opened.size(), 1);
    // The test screen gets the full nine characters as well, not only the first eight.
    QCOMPARE(sc.testScreen.opened[0].PROTOCOLLO, protocol);
}

// The booking list shows the start of a long value; the data entry takes it whole.
void TestFormInserimento::longValuesAreReadWhole()
{
    Station s;
    // 5000 and 3000 characters exceed any fixed field, so any cut would make the comparison fail.
    const QString plate = QStringLiteral("AB123CD") + QString(5000, QLatin1Char('X'));
    const QString make = QStringLiteral("FIAT") + QString(3000, QLatin1Char('Y'));
    CHECKED(writeBytes(s.in + QLatin1String("/LONG0001.ACC"),
                       ("[DatiLibrettoVeicolo]\r\nTarga=" + plate + "\r\nFabbrica=" + make + "\r\n").toLatin1()));
    Screen sc(s, QStringLiteral("LONG0001"));
    QStringList shown;
    sc.run([&] {
        shown << sc.text("EDTARGA") << sc.text("EDFABBRICA");
        sc.key(Qt::Key_F3);
    });
    QCOMPARE(shown, QStringList({plate, make}));
    QCOMPARE(s.state.VEICOLOINESAME.TARGA, plate);
    QCOMPARE(s.state.VEICOLOINESAME.FABBRICA, make);
}

void TestFormInserimento::descriptionSetsTheCategory_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("categoryCode");
    QTest::newRow("motorcycle") << "MOTOCICLO" << "L3e" << "L3e";
    QTest::newRow("moped in lower case") << "ciclomotore" << "L1e" << "L1e";
    QTest::newRow("tricycle") << "TRICICLO" << "L5e" << "L5e";
    QTest::newRow("quadricycle") << "QUADRICICLO" << "L6e" << "L6e";
    QTest::newRow("category code with text") << "L1e - Ciclomotore" << "L1e - Ciclomotore" << "L1e";
    QTest::newRow("lower-case code") << "l3e" << kFirstLight << "M1";
    QTest::newRow("car") << "AUTOVETTURA" << kFirstLight << "M1";
}

// The booking gives only the weight class and a description; the form derives the category from
// the description.
void TestFormInserimento::descriptionSetsTheCategory()
{
    QFETCH(QString, description);
    QFETCH(QString, category);
    QFETCH(QString, categoryCode);
    Station s;
    CHECKED(writeBytes(
        s.in + QLatin1String("/DESCR001.ACC"),
        ("[DatiLibrettoVeicolo]\r\nTipoVeicolo=LEGGERO\r\nDescrizioneVeicolo=" + description + "\r\n").toLatin1()));
    Screen sc(s, QStringLiteral("DESCR001"));
    QString shown;
    sc.run([&] {
        shown = sc.box("CBCATEGORIA")->currentText();
        sc.key(Qt::Key_F3);
    });
    // Whole words match case-insensitively (ciclomotore gives L1e), a text that starts with a
    // category code keeps the full entry, and l3e in lower case does not count as a code, so M1
    // stays.
    QCOMPARE(shown, category);
    // The card stores only the category code, L1e for L1e - Ciclomotore, while the description is
    // stored exactly as the booking had it.
    QCOMPARE(s.state.VEICOLOINESAME.CATEGORIAINT, categoryCode);
    QCOMPARE(s.state.VEICOLOINESAME.DESCRIZIONEVEICOLO, description);
}

void TestFormInserimento::heavyBookingKeepsTheLightLists()
{
    Station s;
    s.addBooking(QStringLiteral("TIR00007"), s.in);
    Screen sc(s, QStringLiteral("TIR00007"));
    sc.run([&] {
        // A heavy booking sets the weight class box but leaves the light lists and hides the
        // threshold; only picking the weight class refills the lists, as weightClassPick shows.
        QCOMPARE(sc.box("CBTIPOVEICOLO")->currentText(), QStringLiteral("PESANTE"));
        QCOMPARE(sc.box("CBCATEGORIA")->currentText(), kFirstLight);
        QCOMPARE(sc.items("CBDESCRIZIONEVEICOLO").last(), QStringLiteral("QUAD"));
        QVERIFY(sc.edit("EDSOGLIAOPACITA")->isHidden());
        sc.key(Qt::Key_F3);
    });
    // The card takes what the boxes show.
    QCOMPARE(s.state.VEICOLOINESAME.TIPOVEICOLO, QStringLiteral("PESANTE"));
    QCOMPARE(s.state.VEICOLOINESAME.CATEGORIA, QStringLiteral("AUTOCARRO"));
}

void TestFormInserimento::weightClassPick()
{
    Station s;
    s.addBooking(kCarProtocol, s.in);
    Screen sc(s, kCarProtocol);
    sc.run([&] {
        // Picking PESANTE swaps in the four heavy categories, selects the first, clears the
        // description and shows the opacity threshold.
        CHECKED(pick(sc.box("CBTIPOVEICOLO"), QStringLiteral("PESANTE")));
        QCOMPARE(sc.items("CBCATEGORIA"),
                 QStringList({kFirstHeavy, "M3 - Autobus oltre 5 t", "N2 - Autocarri da 3,5 a 12 t",
                              "N3 - Autocarri oltre 12 t"}));
        QCOMPARE(sc.box("CBCATEGORIA")->currentText(), kFirstHeavy);
        QCOMPARE(sc.items("CBDESCRIZIONEVEICOLO").first(), QStringLiteral("AUTOCARRO"));
        QVERIFY(!sc.items("CBDESCRIZIONEVEICOLO").contains(QStringLiteral("QUAD")));
        QCOMPARE(sc.box("CBDESCRIZIONEVEICOLO")->currentText(), QString());
        QVERIFY(sc.edit("EDSOGLIAOPACITA")->isVisible());
        QVERIFY(sc.get<QWidget>("LBSOGLIAOPACITA")->isVisible());
        // The threshold accepts a decimal comma: 0,8 is stored as 0.8.
        retype(sc.edit("EDSOGLIAOPACITA"), QStringLiteral("0,8"));
        sc.key(Qt::Key_F3);
        QCOMPARE(s.state.SOGLIAOPACITA, 0.8);
        // The first heavy category's code, M2, reaches the card.
        QCOMPARE(s.state.VEICOLOINESAME.CATEGORIAINT, QStringLiteral("M2"));
        saveScreenshot(sc.form, QStringLiteral("data-entry-heavy"));

        // Picking LEGGERO again restores the light lists, selects M1 and hides the threshold
        // again.
        CHECKED(pick(sc.box("CBTIPOVEICOLO"), QStringLiteral("LEGGERO")));
        QCOMPARE(sc.box("CBCATEGORIA")->currentText(), kFirstLight);
        QCOMPARE(sc.items("CBDESCRIZIONEVEICOLO").last(), QStringLiteral("QUAD"));
        QVERIFY(sc.edit("EDSOGLIAOPACITA")->isHidden());
    });
}

// Worked limits with a valid date: turbo 3.0, aspirated 2.5, no fuel picked 2.5, and 1.5 under
// 98/69/CEE whatever the fuel. A missing or impossible date keeps the design value 3.0 and brings
// the date message.
void TestFormInserimento::limitK_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("fuel");
    QTest::addColumn<QString>("directive");
    QTest::addColumn<QString>("k");
    QTest::addColumn<bool>("dateRefused");
    QTest::newRow("no date") << "" << kTurbo << "91/542/CEE" << "3.0" << true;
    QTest::newRow("no such day") << "31/02/2004" << kAspirated << "91/542/CEE" << "3.0" << true;
    QTest::newRow("turbo") << "01/01/2004" << kTurbo << "91/542/CEE" << "3.0" << false;
    QTest::newRow("aspirated") << "01/01/2004" << kAspirated << "91/542/CEE" << "2.5" << false;
    QTest::newRow("no fuel") << "01/01/2004" << "" << "91/542/CEE" << "2.5" << false;
    // A date without leading zeros is accepted.
    QTest::newRow("98/69/CEE with corrector") << "1/1/2004" << kCorrected << "98/69/CEE" << "1.5" << false;
    QTest::newRow("98/69/CEE with turbo") << "01/01/2004" << kTurbo << "98/69/CEE" << "1.5" << false;
}

void TestFormInserimento::limitK()
{
    QFETCH(QString, date);
    QFETCH(QString, fuel);
    QFETCH(QString, directive);
    QFETCH(QString, k);
    QFETCH(bool, dateRefused);
    Station s;
    Screen sc(s);
    Messages messages;
    sc.run([&] {
        retype(sc.edit("EDDATAPRIMAIMM"), date);
        if (!fuel.isEmpty())
            CHECKED(pick(sc.box("CBALIMENTAZIONE1"), fuel));
        // Messages from typing the date and picking the fuel are cleared, so only those from the
        // directive pick and F3 are compared.
        messages.shown.clear();
        CHECKED(pick(sc.box("CBDIRETTIVAEMISSIONE"), directive));
        QCOMPARE(sc.text("EDLIMITEK"), k);
        sc.key(Qt::Key_F3);
    });
    QCOMPARE(messages.shown, dateRefused ? QStringList{"Data 1° Immatricolazione errata"} : QStringList());
    QCOMPARE(sc.testScreen.opened.size(), 1);
    // The test screen gets k as a number, 3.0 for the text 3.0.
    QCOMPARE(sc.testScreen.opened[0].LIMITEK, k.toDouble());
}

void TestFormInserimento::limitFollowsEveryFuelChange()
{
    Station s;
    // MO000042 is aspirated, so it opens with k 2.5.
    s.addBooking(QStringLiteral("MO000042"), s.in);   // aspirated: 2.5 from the booking
    Screen sc(s, QStringLiteral("MO000042"));
    QStringList limits;
    sc.run([&] {
        limits << sc.text("EDLIMITEK");
        CHECKED(pick(sc.box("CBALIMENTAZIONE1"), kTurbo));
        limits << sc.text("EDLIMITEK");
        CHECKED(pick(sc.box("CBDIRETTIVAEMISSIONE"), QStringLiteral("91/542/CEE")));
        limits << sc.text("EDLIMITEK");
        CHECKED(pick(sc.box("CBALIMENTAZIONE1"), kAspirated));
        limits << sc.text("EDLIMITEK");
        // A typed limit stands until the fuel or the directive changes.
        retype(sc.edit("EDLIMITEK"), QStringLiteral("2,8"));
        // F3 here opens the test with the typed 2.8; the later picks then recompute k, giving 2.5
        // for the corrector fuel and 1.5 for 98/69/CEE.
        sc.key(Qt::Key_F3);
        CHECKED(pick(sc.box("CBALIMENTAZIONE1"), kCorrected));
        limits << sc.text("EDLIMITEK");
        CHECKED(pick(sc.box("CBDIRETTIVAEMISSIONE"), QStringLiteral("98/69/CEE")));
        limits << sc.text("EDLIMITEK");
    });
    // Trace: booking 2.5, turbo 3.0, 91/542/CEE keeps 3.0, aspirated 2.5, corrector 2.5, 98/69/CEE
    // 1.5.
    QCOMPARE(limits, QStringList({"2.5", "3.0", "3.0", "2.5", "2.5", "1.5"}));
    QCOMPARE(sc.testScreen.opened.size(), 1);
    QCOMPARE(sc.testScreen.opened[0].LIMITEK, 2.8);
}

void TestFormInserimento::catalysedOnlyWhileTheThirdDirectiveIsPicked_data()
{
    QTest::addColumn<bool>("categoryAfter");
    QTest::addColumn<bool>("catalysed");
    QTest::newRow("third directive last") << false << true;
    QTest::newRow("category picked afterwards") << true << false;
}

// Picking 91/441/CEE with a valid date marks the vehicle catalysed; a later category pick refills
// the directives and drops that mark, even though the box still shows the same directive.
void TestFormInserimento::catalysedOnlyWhileTheThirdDirectiveIsPicked()
{
    QFETCH(bool, categoryAfter);
    QFETCH(bool, catalysed);
    Station s;
    Screen sc(s);
    QString directiveShown;
    sc.run([&] {
        retype(sc.edit("EDDATAPRIMAIMM"), QStringLiteral("01/01/2004"));
        CHECKED(pick(sc.box("CBDIRETTIVAEMISSIONE"), QStringLiteral("91/441/CEE")));
        if (categoryAfter)
            CHECKED(pick(sc.box("CBCATEGORIA"), QStringLiteral("N1 - Autocarri fino a 3,5 t")));
        directiveShown = sc.box("CBDIRETTIVAEMISSIONE")->currentText();
        sc.key(Qt::Key_F3);
    });
    QCOMPARE(directiveShown, QStringLiteral("91/441/CEE"));
    QCOMPARE(s.state.VEICOLOINESAME.DIRETTIVAEMISSIONI, QStringLiteral("91/441/CEE"));
    QCOMPARE(s.state.VEICOLOINESAME.VEICOLOCATALITICO, catalysed);
}

void TestFormInserimento::longListEntriesShowTheirStartAndGoOnWhole_data()
{
    QTest::addColumn<QSize>("size");   // empty: the screen as shown
    QTest::addColumn<bool>("alternate");
    QTest::addColumn<bool>("categoryAfter");
    QTest::newRow("picked last") << QSize() << false << false;
    QTest::newRow("category picked afterwards") << QSize() << false << true;
    for (const QSize size : {QSize(800, 600), QSize(1024, 768), QSize(1280, 1024), QSize(1920, 1080)})
        for (bool alternate : {false, true})
            QTest::addRow("%dx%d, %s brand", size.width(), size.height(), alternate ? "alternate" : "default")
                << size << alternate << false;
}

// A list entry far longer than any field shows only its start in the list and
// in the box; the vehicle card gets it whole, also once a category pick has
// refilled the directives.
void TestFormInserimento::longListEntriesShowTheirStartAndGoOnWhole()
{
    QFETCH(QSize, size);
    QFETCH(bool, alternate);
    QFETCH(bool, categoryAfter);
    Station s;
    // The alternate flag runs each screen size under both brands.
    s.state.programmaMIRANDEL = alternate;
    const QString description = QStringLiteral("AUTOVETTURA ") + QString(20000, QLatin1Char('D'));
    const QString directive = QStringLiteral("91/441/CEE ") + QString(20000, QLatin1Char('E'));
    // The written lists file holds one short and one 20000-character entry in each list, so the
    // long one must be shortened for display.
    CHECKED(writeBytes(s.exe + QLatin1String("/MCTC.INI"),
                       ("[DescrizioneVeicolo_Leg]\r\nNumeroCostanti=2\r\nC1=AUTOCARRO\r\nC2=" + description
                        + "\r\n[DirettiveEmissioniGasDiesel]\r\nNumeroCostanti=2\r\nC1=72/306/CEE\r\nC2=" + directive
                        + "\r\n")
                           .toLatin1()));
    Screen sc(s);
    Messages messages;   // no first-registration date: the directive leaves the limit as it is
    QStringList longestItems;
    QStringList shown;
    QList<int> listWidths;   // beyond the screen's
    sc.run([&] {
        if (size.isValid())
            QVERIFY(showAtSize(sc.form, size.width(), size.height()));
        for (const char* name : {"CBDESCRIZIONEVEICOLO", "CBDIRETTIVAEMISSIONE"}) {
            qsizetype longest = 0;
            // The longest item across both lists must be exactly kShownCharacters long, which
            // proves the shown items are cut to that length.
            for (const QString& item : sc.items(name))
                longest = std::max(longest, item.size());
            longestItems << QString::number(longest);
        }
        QComboBox* box = sc.box("CBDESCRIZIONEVEICOLO");
        const QString picture = QStringLiteral("data-entry-long-description-%1-%2x%3")
                                    .arg(alternate ? QLatin1String("alternate") : QLatin1String("default"))
                                    .arg(size.width())
                                    .arg(size.height());
        if (size.isValid()) {
            box->showPopup();
            QTRY_VERIFY(box->view()->isVisible());
            // A positive difference would mean the open list is wider than the screen's usable
            // area; each value must be 0 or less.
            listWidths << box->view()->window()->width() - box->screen()->availableGeometry().width();
            saveWithOpenList(sc.form, box, picture);
            box->hidePopup();
        }
        // The items are picked by their shortened text, as the operator sees them.
        CHECKED(pick(box, description.left(kShownCharacters)));
        CHECKED(pick(sc.box("CBDIRETTIVAEMISSIONE"), directive.left(kShownCharacters)));
        if (size.isValid())
            saveScreenshot(sc.form, picture + QLatin1String("-picked"));
        if (categoryAfter)
            CHECKED(pick(sc.box("CBCATEGORIA"), QStringLiteral("N1 - Autocarri fino a 3,5 t")));
        shown << box->currentText() << sc.box("CBDIRETTIVAEMISSIONE")->currentText();
        sc.key(Qt::Key_F3);
    });
    const QString shownCharacters = QString::number(kShownCharacters);
    QCOMPARE(longestItems, QStringList({shownCharacters, shownCharacters}));
    for (int beyond : listWidths)
        QVERIFY2(beyond <= 0, qPrintable(QStringLiteral("the open list is %1 px wider than the screen").arg(beyond)));
    QCOMPARE(shown, QStringList({description.left(kShownCharacters), directive.left(kShownCharacters)}));
    QCOMPARE(sc.testScreen.opened.size(), 1);
    // The card and the test-screen inputs get the full 20000-character texts, also after a
    // category pick has refilled the directives.
    QCOMPARE(s.state.VEICOLOINESAME.DESCRIZIONEVEICOLO, description);
    QCOMPARE(s.state.VEICOLOINESAME.DIRETTIVAEMISSIONI, directive);
    QCOMPARE(sc.testScreen.opened[0].veicoloinesame.DIRETTIVAEMISSIONI, directive);
}

void TestFormInserimento::confirmationFillsTheCardAndOpensTheTest()
{
    Station s;
    s.addBooking(kCarProtocol, s.in);
    CHECKED(s.weather(kWeather));
    // The form writes no wind speed into the state, so this marker must survive the confirmation.
    s.state.DATIAMBIENTALIINS.VENTO = QStringLiteral("untouched");
    Screen sc(s, kCarProtocol, QStringLiteral("A"));
    // DIR_ACC is handed over to the test screen unchanged.
    sc.form.DIR_ACC = s.in;
    const int result = sc.run([&] {
        CHECKED(pick(sc.box("CBDIRETTIVAEMISSIONE"), QStringLiteral("91/441/CEE")));
        retype(sc.edit("EDKM"), QStringLiteral("154000"));
        retype(sc.edit("EDNUMEROSCARICHI"), QStringLiteral("2"));
        sc.get<QCheckBox>("EDLIMITATOREGIRI")->setChecked(true);
        retype(sc.edit("EDTEMPERATURA"), QStringLiteral("20"));
        retype(sc.edit("EDLIMITETEMPOLIO"), QStringLiteral("70"));
        CHECKED(pick(sc.box("STAMPANTE"), QStringLiteral("Zebra")));
        sc.key(Qt::Key_F3);
    });
    QCOMPARE(result, kStillOpen);   // the test did not finish: the screen stays open

    QCOMPARE(s.state.VEICOLOINESAME, cardOfTheCar());
    // The typed 20 carries the # mark, while humidity and pressure, taken from the weather file
    // untouched, have none.
    QCOMPARE(s.state.DATIAMBIENTALIINS.TEMPERATURA, QStringLiteral("#20"));
    QCOMPARE(s.state.DATIAMBIENTALIINS.UMIDITA, QStringLiteral("65.5"));
    QCOMPARE(s.state.DATIAMBIENTALIINS.PRESSIONE, QStringLiteral("1013"));
    QCOMPARE(s.state.DATIAMBIENTALIINS.VENTO, QStringLiteral("untouched"));
    // Zebra is index 2 in the three-printer list and is also stored in Configurazione by name.
    QCOMPARE(s.state.IDSTAMPANTE, 2);
    QCOMPARE(s.configuredPrinter(), QStringLiteral("Zebra"));
    QCOMPARE(s.state.SOGLIAOPACITA, 0.5);   // the hidden threshold keeps its design value

    QCOMPARE(sc.testScreen.opened.size(), 1);
    const TestScreenInputs& in = sc.testScreen.opened[0];
    QCOMPARE(in.PROTOCOLLO, kCarProtocol);
    QCOMPARE(in.TIPOVEICOLO, QStringLiteral("A"));
    QCOMPARE(in.DIR_ACC, s.in);
    QCOMPARE(in.veicoloinesame, cardOfTheCar());
    // The oil limit is handed over as text, 70 as typed, while k is a number.
    QCOMPARE(in.LIMITETOLIO, QStringLiteral("70"));
    QCOMPARE(in.LIMITEK, 3.0);
    QVERIFY(in.contagiriinterno);
    QVERIFY(!in.temperaturainterna);
}

void TestFormInserimento::finishedTestClosesTheScreen()
{
    Station s;
    s.addBooking(kCarProtocol, s.in);
    Screen sc(s, kCarProtocol);
    int finishedOn = 2;
    // The fake reports finished only on the second opening, so the first F3 leaves the form open
    // and the second closes it with mrCancel.
    sc.testScreen.operatorActs = [&](const TestScreenInputs&) { return sc.testScreen.opened.size() == finishedOn; };
    const int result = sc.run([&] {
        sc.key(Qt::Key_F3);
        QVERIFY(sc.form.isVisible());
        sc.key(Qt::Key_F3);
    });
    QCOMPARE(result, int(mrCancel));
    QCOMPARE(sc.testScreen.opened.size(), 2);
    QVERIFY(!sc.form.isVisible());
}

void TestFormInserimento::weatherFileWrittenBackByteExact()
{
    Station s;
    CHECKED(s.weather(kWeather));
    // The file has sections before and after the weather section and an extra key inside it, so
    // the comparison shows the write-back keeps everything else byte for byte.
    const QByteArray before = "[Stazione]\r\nLocalit\xe0=Citt\xe0 di Castello\r\n\r\n[DatiAmbientali]\r\n"
                              "TempAmbiente=15\r\nUmiditaRelativa=40\r\nNota=tenuta\r\n\r\n[Altro]\r\nx=1\r\n";
    CHECKED(writeBytes(s.exe + QLatin1String("/METEO.MET"), before));
    Screen sc(s);
    sc.run([&] {
        retype(sc.edit("EDTEMPERATURA"), QStringLiteral("25"));   // the accepted value is not written back
        sc.key(Qt::Key_F3);
    });
    // TempAmbiente and UmiditaRelativa are replaced in place with the values read (21,6 rounded to
    // 22, 65,5 with a point), and the missing pressure and wind keys are added at the end of the
    // section before the blank line.
    const QByteArray after = "[Stazione]\r\nLocalit\xe0=Citt\xe0 di Castello\r\n\r\n[DatiAmbientali]\r\n"
                             "TempAmbiente=22\r\nUmiditaRelativa=65.5\r\nNota=tenuta\r\nPressAtmosferica=1013\r\n"
                             "VelocitaVento=2.5\r\n\r\n[Altro]\r\nx=1\r\n";
    QCOMPARE(readBytes(s.exe + QLatin1String("/METEO.MET")), after);
    // The typed 25 goes only to the state, marked with #, and never into the file.
    QCOMPARE(s.state.DATIAMBIENTALIINS.TEMPERATURA, QStringLiteral("#25"));
}

void TestFormInserimento::noWeatherFileWritesNothingBack()
{
    Station s;
    Screen sc(s);
    QStringList shown;
    sc.run([&] {
        shown << sc.text("EDTEMPERATURA") << sc.text("EDUMIDITA") << sc.text("EDPRESSIONE");
        sc.key(Qt::Key_F3);
    });
    // Without a weather file the three fields are empty, the test still opens and nothing is
    // written to the program folder.
    QCOMPARE(shown, QStringList({"", "", ""}));
    QCOMPARE(sc.testScreen.opened.size(), 1);
    QVERIFY(!QFileInfo::exists(s.exe + QLatin1String("/METEO.MET")));
    QCOMPARE(s.state.DATIAMBIENTALIINS.TEMPERATURA, QString());
}

void TestFormInserimento::typedAmbientValuesCarryTheirMark()
{
    Station s;
    CHECKED(s.weather(kWeather));
    Screen sc(s);
    sc.run([&] {
        // Retyping the same text still counts as typed and gets the # mark; moving the cursor with
        // End types no character, so the pressure stays unmarked.
        retype(sc.edit("EDUMIDITA"), QStringLiteral("65.5"));   // the same value, typed
        sc.edit("EDPRESSIONE")->setFocus();
        QTest::keyClick(sc.edit("EDPRESSIONE"), Qt::Key_End);   // no character typed
        sc.key(Qt::Key_F3);
    });
    QCOMPARE(s.state.DATIAMBIENTALIINS.TEMPERATURA, QStringLiteral("22"));
    QCOMPARE(s.state.DATIAMBIENTALIINS.UMIDITA, QStringLiteral("#65.5"));
    QCOMPARE(s.state.DATIAMBIENTALIINS.PRESSIONE, QStringLiteral("1013"));
}

void TestFormInserimento::exhaustOutlets_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("outlets");
    // An empty field counts as one outlet, a leading blank is ignored, and 0 to 255 are accepted.
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("two") << "2" << 2;
    QTest::newRow("none") << "0" << 0;
    QTest::newRow("largest") << "255" << 255;
    QTest::newRow("leading blank") << " 3" << 3;
}

void TestFormInserimento::exhaustOutlets()
{
    QFETCH(QString, typed);
    QFETCH(int, outlets);
    Station s;
    Screen sc(s);
    sc.run([&] {
        retype(sc.edit("EDNUMEROSCARICHI"), typed);
        if (typed.isEmpty())
            QTest::keyClick(sc.edit("EDNUMEROSCARICHI"), Qt::Key_Backspace);
        QCOMPARE(sc.text("EDNUMEROSCARICHI"), typed);
        sc.key(Qt::Key_F3);
    });
    QCOMPARE(int(s.state.VEICOLOINESAME.NSCARICHI), outlets);
    QCOMPARE(sc.testScreen.opened.size(), 1);
}

void TestFormInserimento::badExhaustOutletsStoreNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("report");
    QTest::newRow("letters") << "x" << "'x' is not a valid integer value";
    QTest::newRow("decimal") << "2.5" << "'2.5' is not a valid integer value";
    QTest::newRow("one byte too many") << "256" << "'256' is not a valid number of exhaust outlets (0 to 255)";
    QTest::newRow("negative") << "-1" << "'-1' is not a valid number of exhaust outlets (0 to 255)";
}

// Each bad count is reported through the general error report with its text and leaves the
// previous vehicle's card, printer and ambient data as they were.
void TestFormInserimento::badExhaustOutletsStoreNothing()
{
    QFETCH(QString, typed);
    QFETCH(QString, report);
    Station s;
    const VEICOLO cardBefore = holdPreviousVehicle(s);
    // Any failure inside holdPreviousVehicle is recorded in a helper, so the test stops here
    // rather than running on half-built data.
    RETURN_IF_FAILED();
    ScopedGeneralErrorReport reports;
    Screen sc(s, kCarProtocol);
    const int result = sc.run([&] { confirmTyping(sc, "EDNUMEROSCARICHI", typed); });
    RETURN_IF_FAILED();
    QCOMPARE(result, kStillOpen);
    QCOMPARE(reports.reported, QStringList{report});
    verifyNothingStored(s, sc, cardBefore);
}

void TestFormInserimento::limitsMustBeNumbersAboveZero_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");   // empty: accepted, and the test gets k and oil
    QTest::addColumn<double>("k");
    QTest::addColumn<QString>("oil");
    // Rows are refused with the matching message, or accepted and then give the k value the test
    // screen gets and the oil text it gets; refused rows leave k as 0 and oil empty.
    const QString kRefused = QStringLiteral("Limite K errato");
    const QString oilRefused = QStringLiteral("Limite temperatura olio errato");
    QTest::newRow("k letters") << "EDLIMITEK" << "abc" << kRefused << 0.0 << "";
    QTest::newRow("k empty") << "EDLIMITEK" << "" << kRefused << 0.0 << "";
    QTest::newRow("k zero") << "EDLIMITEK" << "0" << kRefused << 0.0 << "";
    QTest::newRow("k zero with decimals") << "EDLIMITEK" << "0,00" << kRefused << 0.0 << "";
    QTest::newRow("k negative") << "EDLIMITEK" << "-1" << kRefused << 0.0 << "";
    QTest::newRow("k with comma") << "EDLIMITEK" << "2,8" << "" << 2.8 << "80";
    QTest::newRow("k small") << "EDLIMITEK" << "0.01" << "" << 0.01 << "80";
    QTest::newRow("k large") << "EDLIMITEK" << "99" << "" << 99.0 << "80";
    QTest::newRow("oil letters") << "EDLIMITETEMPOLIO" << "abc" << oilRefused << 0.0 << "";
    QTest::newRow("oil empty") << "EDLIMITETEMPOLIO" << "" << oilRefused << 0.0 << "";
    QTest::newRow("oil zero") << "EDLIMITETEMPOLIO" << "0" << oilRefused << 0.0 << "";
    QTest::newRow("oil negative") << "EDLIMITETEMPOLIO" << "-1" << oilRefused << 0.0 << "";
    QTest::newRow("oil whole") << "EDLIMITETEMPOLIO" << "70" << "" << 3.0 << "70";
    QTest::newRow("oil with comma") << "EDLIMITETEMPOLIO" << "85,5" << "" << 3.0 << "85,5";
    QTest::newRow("oil large") << "EDLIMITETEMPOLIO" << "300" << "" << 3.0 << "300";

    // The whole text must be the number: a typo after the digits, a second
    // point, an exponent or no number at all is refused in either limit.
    const struct {
        const char* typed;
        bool accepted;
        double value;
    } whole[] = {{"3abc", false, 0},  {"8O", false, 0},  {"2.5.1", false, 0}, {"1e400", false, 0},
                 {"nan", false, 0},   {"inf", false, 0}, {"1e2", false, 0},   {"3 x", false, 0},
                 {" 3 ", true, 3},    {"2,5", true, 2.5}, {"80", true, 80},   {"+4.", true, 4}};
    for (const auto& c : whole) {
        QTest::addRow("k \"%s\"", c.typed)
            << "EDLIMITEK" << c.typed << (c.accepted ? QString() : kRefused) << c.value << "80";
        QTest::addRow("oil \"%s\"", c.typed) << "EDLIMITETEMPOLIO" << c.typed << (c.accepted ? QString() : oilRefused)
                                              << 3.0 << (c.accepted ? c.typed : "");
    }
}

// A limit whose whole text is no number above 0 is refused with a message and
// stores nothing; any number above 0 goes to the test: k as its value, the oil
// limit as typed (the result file carries that text).
void TestFormInserimento::limitsMustBeNumbersAboveZero()
{
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(double, k);
    QFETCH(QString, oil);
    Station s;
    const VEICOLO cardBefore = holdPreviousVehicle(s);
    RETURN_IF_FAILED();
    Screen sc(s, kCarProtocol);
    Messages messages;
    const int result = sc.run([&] { confirmTyping(sc, qPrintable(edit), typed); });
    RETURN_IF_FAILED();
    QCOMPARE(result, kStillOpen);
    // A refused limit shows one message and stores nothing, and the form stays open.
    if (!message.isEmpty()) {
        QCOMPARE(messages.shown, QStringList{message});
        verifyNothingStored(s, sc, cardBefore);
        return;
    }
    QCOMPARE(messages.shown, QStringList());
    QCOMPARE(sc.testScreen.opened.size(), 1);
    QCOMPARE(sc.testScreen.opened[0].LIMITEK, k);
    QCOMPARE(sc.testScreen.opened[0].LIMITETOLIO, oil);
}

// Each row is a date text the form cannot read as a date: empty, an impossible day and a year
// alone.
void TestFormInserimento::noDateClearsThePreviousVehiclesYear_data()
{
    QTest::addColumn<QString>("date");
    QTest::newRow("empty") << "";
    QTest::newRow("no such day") << "31/02/2004";
    QTest::newRow("not a date") << "2004";
}

void TestFormInserimento::noDateClearsThePreviousVehiclesYear()
{
    QFETCH(QString, date);
    Station s;
    s.addBooking(kCarProtocol, s.in);
    Screen sc(s, kCarProtocol);
    QString firstYear;
    sc.run([&] {
        // The first confirmation stores the booking's year 2004; the second, after the date is
        // emptied or made invalid, must clear both the year and the stored date to 0 rather than
        // keep 2004.
        sc.key(Qt::Key_F3);
        firstYear = s.state.VEICOLOINESAME.ANNOPRIMAIMM;
        retype(sc.edit("EDDATAPRIMAIMM"), date);
        if (date.isEmpty())
            QTest::keyClick(sc.edit("EDDATAPRIMAIMM"), Qt::Key_Backspace);
        sc.key(Qt::Key_F3);
    });
    QCOMPARE(firstYear, QStringLiteral("2004"));
    QCOMPARE(s.state.VEICOLOINESAME.ANNOPRIMAIMM, QString());
    QCOMPARE(s.state.VEICOLOINESAME.DATAPRIMAIMM, 0.0);
    QCOMPARE(sc.testScreen.opened.size(), 2);
}

void TestFormInserimento::freeTest()
{
    Station s;
    // Without a protocol the booking in the input folder is never read, so every field starts
    // empty.
    s.addBooking(kCarProtocol, s.in);   // not read: no protocol
    CHECKED(s.weather(kWeather));
    Screen sc(s);
    QStringList shown;
    sc.run([&] {
        shown << sc.text("EDTARGA") << sc.text("EDDENOMINAZIONE") << sc.box("CBTIPOVEICOLO")->currentText();
        retype(sc.edit("EDTARGA"), QStringLiteral("ZZ000ZZ"));
        sc.key(Qt::Key_F3);
    });
    QCOMPARE(shown, QStringList({"", "", "LEGGERO"}));
    QCOMPARE(s.state.VEICOLOINESAME.TARGA, QStringLiteral("ZZ000ZZ"));
    // The printer is unchanged: Ufficio HP is still stored and IDSTAMPANTE is 1, its index in the
    // three-printer list.
    QCOMPARE(s.configuredPrinter(), QStringLiteral("Ufficio HP"));
    QCOMPARE(s.state.IDSTAMPANTE, 1);
    // The weather file is still read and written back with no booking.
    QVERIFY(QFileInfo::exists(s.exe + QLatin1String("/METEO.MET")));
    QCOMPARE(sc.testScreen.opened.size(), 1);
    QVERIFY(sc.testScreen.opened[0].PROTOCOLLO.isEmpty());
    QVERIFY(sc.testScreen.opened[0].DIR_ACC.isEmpty());
}

void TestFormInserimento::testScreenErrorsGoToTheLog_data()
{
    QTest::addColumn<bool>("withTestScreen");
    QTest::addColumn<QString>("logged");
    QTest::newRow("test screen fails") << true << "Porta COM9 non disponibile";
    QTest::newRow("no test screen") << false << "Schermata della prova non disponibile";
}

void TestFormInserimento::testScreenErrorsGoToTheLog()
{
    QFETCH(bool, withTestScreen);
    QFETCH(QString, logged);
    Station s;
    ScopedGeneralErrorReport reports;
    Screen sc(s);
    if (withTestScreen)
        sc.testScreen.operatorActs = [](const TestScreenInputs&) -> bool {
            throw std::runtime_error("Porta COM9 non disponibile");
        };
    else
        sc.form.setTestScreenOpener(nullptr);
    const int result = sc.run([&] { sc.key(Qt::Key_F3); });
    QCOMPARE(result, kStillOpen);
    QVERIFY(reports.reported.isEmpty());
    // The log lives in the program folder under the test executable's file name with .LOG added.
    const QString log = s.exe + QLatin1Char('/')
        + QFileInfo(QCoreApplication::applicationFilePath()).fileName() + QLatin1String(".LOG");
    const QByteArray lines = readBytes(log);
    // Only the line ending is checked: a blank, then the message, then CR LF.
    QVERIFY2(lines.endsWith(" " + logged.toLatin1() + "\r\n"), lines.constData());
}

// Each row names one pick-only box, an item to pick, a screen size (empty means maximised) and the
// brand, so the behaviour is checked at several sizes.
void TestFormInserimento::clickOnTheTextOpensTheList_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QSize>("size");   // empty: maximised
    QTest::addColumn<bool>("alternate");
    QTest::newRow("Tipo Veicolo") << "CBTIPOVEICOLO" << "PESANTE" << QSize(800, 600) << false;
    QTest::newRow("Categoria Internazionale") << "CBCATEGORIA" << "N1 - Autocarri fino a 3,5 t" << QSize() << false;
    QTest::newRow("Descrizione Veicolo") << "CBDESCRIZIONEVEICOLO" << "QUAD" << QSize(800, 600) << true;
    QTest::newRow("Alimentazione") << "CBALIMENTAZIONE1" << kCorrected << QSize(1024, 768) << true;
    QTest::newRow("Direttiva Emissione") << "CBDIRETTIVAEMISSIONE" << "98/69/CEE" << QSize(1024, 768) << false;
}

// A click on the text of a pick-only box opens its list and leaves it open;
// a click on an item picks it, and a click on the text while the list is open closes it.
void TestFormInserimento::clickOnTheTextOpensTheList()
{
    QFETCH(QString, name);
    QFETCH(QString, item);
    QFETCH(QSize, size);
    QFETCH(bool, alternate);
    Station s;
    s.addBooking(kCarProtocol, s.in);
    s.state.programmaMIRANDEL = alternate;
    Screen sc(s, kCarProtocol);
    Messages messages;   // a directive or fuel picked with the booking's date sets the limit quietly
    QComboBox* box = sc.box(qPrintable(name));
    bool openAfterClick = false;
    bool stillOpen = false;
    bool openAgain = false;
    bool closedByText = false;
    QString picked;
    sc.run([&] {
        if (!size.isEmpty())
            QVERIFY(showAtSize(sc.form, size.width(), size.height()));
        // The click lands 4 pixels in from the text's left edge, halfway down.
        clickOnText(box, QPoint(4, box->lineEdit()->height() / 2));
        openAfterClick = box->view()->isVisible();
        // The 50 ms wait lets any late event close the list, so stillOpen proves the release after
        // the opening click does not close it again.
        QTest::qWait(50);
        stillOpen = box->view()->isVisible();
        if (stillOpen) {
            saveWithOpenList(sc.form, box, QStringLiteral("data-entry-list-open-") + name);
            CHECKED(clickOnItem(box, item));
            QTRY_VERIFY(!box->view()->isVisible());
            picked = box->currentText();
        }
        // A second click on the text opens the list again, and a third closes it.
        clickOnText(box);
        openAgain = box->view()->isVisible();
        clickOnText(box);
        closedByText = !box->view()->isVisible();
    });
    QVERIFY(openAfterClick);
    QVERIFY(stillOpen);
    QCOMPARE(picked, item);
    QVERIFY(openAgain);
    QVERIFY(closedByText);
    // The booking's date is valid, so a fuel or directive pick sets k without any message.
    QCOMPARE(messages.shown, QStringList());
}

// Esc on an open list closes the list; what was typed stays, and the next Esc cancels.
void TestFormInserimento::escClosesTheOpenListOnly()
{
    Station s;
    Screen sc(s);
    QComboBox* box = sc.box("CBALIMENTAZIONE1");
    bool open = false;
    bool closed = false;
    int resultAfterFirstEsc = -1;
    QString plate;
    const int result = sc.run([&] {
        retype(sc.edit("EDTARGA"), QStringLiteral("AB123CD"));
        clickOnText(box);
        open = box->view()->isVisible();
        sc.key(Qt::Key_Escape);
        closed = !box->view()->isVisible();
        // The first Esc closes only the list: the form's modal result is still mrNone and the
        // typed plate is kept.
        resultAfterFirstEsc = sc.form.modalResult();
        plate = sc.text("EDTARGA");
        sc.key(Qt::Key_Escape);
    });
    QVERIFY(open);
    QVERIFY(closed);
    QCOMPARE(resultAfterFirstEsc, int(mrNone));
    QCOMPARE(plate, QStringLiteral("AB123CD"));
    // The second Esc, with no list open, cancels the form without opening a test.
    QCOMPARE(result, int(mrCancel));
    QVERIFY(sc.testScreen.opened.isEmpty());
}

void TestFormInserimento::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("tests");
    QTest::newRow("F3 confirms") << int(Qt::Key_F3) << kStillOpen << 1;
    QTest::newRow("F4 cancels") << int(Qt::Key_F4) << int(mrCancel) << 0;
    QTest::newRow("Esc cancels") << int(Qt::Key_Escape) << int(mrCancel) << 0;
    // F1 has no action: the form stays open and no test is opened.
    QTest::newRow("F1 does nothing") << int(Qt::Key_F1) << kStillOpen << 0;
}

void TestFormInserimento::keys()
{
    QFETCH(int, key);
    QFETCH(int, result);
    QFETCH(int, tests);
    Station s;
    Screen sc(s);
    QCOMPARE(sc.run([&] {
        // Focus is in a text field so the keys must work from inside an edit, not only on the
        // form.
        sc.edit("EDTARGA")->setFocus();
        sc.key(Qt::Key(key));
    }),
             result);
    QCOMPARE(sc.testScreen.opened.size(), tests);
}

void TestFormInserimento::escOnTheTestScreenCancelsOnceItHasClosed()
{
    Station s;
    Screen sc(s);
    bool stillOpenAfterEsc = false;
    sc.testScreen.operatorActs = [&](const TestScreenInputs&) {
        // A second modal form stands in for the real test screen, opened while the data-entry form
        // is still showing.
        ModalForm testScreen;
        runModal(testScreen, [&] {
            // The F3 and Esc sent to the test screen's window must not act on the data-entry form:
            // it stays visible until the test screen closes.
            QTest::keyClick(testScreen.windowHandle(), Qt::Key_F3);   // not the data-entry's F3
            QTest::keyClick(testScreen.windowHandle(), Qt::Key_Escape);
            stillOpenAfterEsc = sc.form.isVisible();
            testScreen.setModalResult(mrCancel);
        });
        return false;
    };
    const int result = sc.run([&] { sc.key(Qt::Key_F3); });
    QVERIFY(stillOpenAfterEsc);
    // Once the test screen has closed, the run ends with mrCancel after a single opening.
    QCOMPARE(result, int(mrCancel));
    QCOMPARE(sc.testScreen.opened.size(), 1);
}

void TestFormInserimento::olderHooksSeeNothing()
{
    int olderEvents = 0;
    // A hook installed before the form is built; it counts every event it is handed.
    ScopedEventHook older([&](QObject*, QEvent*) {
        ++olderEvents;
        return EventHookHub::Continue;
    });
    Station s;
    int seen = -1;
    {
        Screen sc(s);
        // The count is reset after construction, so only the events during the run are counted.
        olderEvents = 0;
        QCOMPARE(sc.run([&] {
                     sc.key(Qt::Key_A);
                     sc.key(Qt::Key_B);
                     seen = olderEvents;
                     sc.key(Qt::Key_Escape);
                 }),
                 int(mrCancel));
    }
    // No event reached the older hook while the form was running, not even the two letter keys.
    QCOMPARE(seen, 0);
}

void TestFormInserimento::limitTableFailureReachesTheOpener()
{
    Station s;
    // With LIMITI closed before opening, the form's first read of the limits fails.
    s.dm.LIMITI->close();
    Screen sc(s);
    // The TdbError propagates out of showModal to the caller, and the form is never shown.
    QVERIFY_THROWS_EXCEPTION(TdbError, sc.form.showModal());
    QVERIFY(!sc.form.isVisible());
}

void TestFormInserimento::limitTableFailureOnAPickIsReported()
{
    Station s;
    ScopedGeneralErrorReport reports;
    Screen sc(s);
    const int result = sc.run([&] {
        // Closing the table once the form is showing makes only the limit lookup after the
        // weight-class pick fail; that failure goes to the error report exactly once and the form
        // stays open.
        s.dm.LIMITI->close();
        CHECKED(pick(sc.box("CBTIPOVEICOLO"), QStringLiteral("PESANTE")));
    });
    QCOMPARE(result, kStillOpen);
    QCOMPARE(reports.reported.size(), 1);
}

QTEST_MAIN(TestFormInserimento)
#include "tst_FormInserimento.moc"
