// The roads of the station, end to end: the operator's keys from the main
// menu down to the result file, against the simulated opacimeter and
// counter on pseudo-terminals, in a station folder made by the installation.
#include "E2eStation.h"

#include <QLineEdit>

using namespace e2e;

namespace {

// The data-entry screen in front, loaded with this plate (empty for a free test).
TFORMINSERIMENTO* dataEntryShowing(const QString& plate)
{
    auto* entry = inFront<TFORMINSERIMENTO>();
    return entry && child<QLineEdit>(*entry, "EDTARGA")->text() == plate ? entry : nullptr;
}

// What the summary showed when the operator looked at it.
struct Summary {
    QString verdict;
    QString mean;
    QStringList peaks;
};

Summary readSummary(TFORMDISPLAYGASAUTO& screen)
{
    Summary s{captionOf(screen, "ESITOFINALE"), captionOf(screen, "LBMEDIA"), {}};
    for (int i = 1; i <= screen.numAccelerate; ++i)
        s.peaks << captionOf(screen, ("ACCELERATA" + QByteArray::number(i)).constData());
    return s;
}

// The keys of an official test from the data-entry screen on: F3 confirms,
// F5 runs the whole test, and on the summary F3 prints and F4 hands over.
void officialTestFromDataEntry(Station& s, Summary& summary, QString& limitShown)
{
    s.op.then("data entry of the booking", [] { return dataEntryShowing(kPlate) != nullptr; },
              [&] {
                  limitShown = child<QLineEdit>(*inFront<TFORMINSERIMENTO>(), "EDLIMITEK")->text();
                  pressKey(Qt::Key_F3);
              })
        .then("test screen connected", [] { return testScreenReady() != nullptr; }, [] { pressKey(Qt::Key_F5); })
        .then("summary", [] { return summaryShown() != nullptr; },
              [&] {
                  summary = readSummary(*summaryShown());
                  pressKey(Qt::Key_F3);
                  pressKey(Qt::Key_F4);
              });
}

// The result delivered for the booking: whole, and what the summary showed.
void checkDelivered(Station& s, const Summary& summary, const QString& limitShown)
{
    QCOMPARE(summary.verdict, QStringLiteral("POSITIVO"));
    QCOMPARE(summary.mean, QStringLiteral("2.30"));
    QCOMPARE(summary.peaks, QStringList({"2.00", "2.50", "2.40"}));

    QCOMPARE(filesIn(s.outputDir()), QStringList{kProtocol + QLatin1String(".opa")});
    const Result delivered(s.deliveredFile());
    QCOMPARE(delivered["Esito"], QStringLiteral("R"));
    QCOMPARE(delivered["OpacitaMedia"], summary.mean);
    QCOMPARE(delivered["ValoreK1"], summary.peaks.value(0));
    QCOMPARE(delivered["ValoreK2"], summary.peaks.value(1));
    QCOMPARE(delivered["ValoreK3"], summary.peaks.value(2));
    QCOMPARE(delivered["ValoreK4"], QString());
    QCOMPARE(delivered["LimiteK"], limitShown);
    QCOMPARE(delivered["LimiteK"], QStringLiteral("3.0"));   // diesel turbo
    QCOMPARE(delivered["TempOlioMotore"], QStringLiteral("85.3"));
    QCOMPARE(delivered["NumGiriMotoreMax"], QStringLiteral("3300"));
    // The identity the opacimeter gave, not the register's.
    QCOMPARE(delivered["TipoOpacimetro"], QString::fromLatin1(s.opa.values().MODELLO));
    QCOMPARE(delivered.keyCount(), 36);
    // A byte-for-byte copy of the program folder's result file.
    QCOMPARE(fileBytes(s.deliveredFile()), fileBytes(s.resultFile()));

    // Printed: the report of the booking, as a PDF.
    const QByteArray pdf = fileBytes(s.pdfDir() + QLatin1Char('/') + kProtocol + QLatin1String(".pdf"));
    QVERIFY2(pdf.startsWith("%PDF"), "no report printed");

    QVERIFY(!QFileInfo::exists(s.bookingFile()));
    QVERIFY(QFileInfo::exists(s.bookingFile(kOtherProtocol)));
}

// Nothing went wrong on the way: no box, no general error, nothing in the error log.
void checkQuietRoad(Station& s)
{
    QVERIFY2(s.op.finished(), qPrintable(s.op.trouble()));
    QVERIFY(!s.clock.stalled());
    QCOMPARE(s.messages, QStringList());
    QCOMPARE(s.errors.reported, QStringList());
    QVERIFY(!QFileInfo::exists(s.errorLogFile()));
}

// The menu is back in front and takes the next key: the service menu and back.
void checkMenuTakesKeys(Station& s)
{
    QTRY_VERIFY_WITH_TIMEOUT(s.menuInFront(), 5000);
    pressKey(Qt::Key_F3);
    QCOMPARE(s.menu().TITOLO_MENU->caption(), QStringLiteral("Menu Service"));
    pressKey(Qt::Key_F4);
    QCOMPARE(s.menu().TITOLO_MENU->caption(), QStringLiteral("Menu Principale"));
}

} // namespace

class TestE2eRoads : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void officialTest();
    void officialTestBackToTheBookingList();
    void freeTest();
    void commandLineStart();
};

void TestE2eRoads::officialTest()
{
    Station s;
    E2E_STATION_OR_SKIP(s);
    QVERIFY(s.startAtTheMenu());
    QCOMPARE(s.menu().TITOLO->caption(), QStringLiteral("OPAREG-1"));

    Summary summary;
    QString limit;
    s.op.then("booking list", [] { return bookingListShowing({kProtocol, kOtherProtocol}) != nullptr; },
              [] { pressKey(Qt::Key_Return); });
    officialTestFromDataEntry(s, summary, limit);
    s.op.start();
    pressKey(Qt::Key_F2);

    CHECKED(checkQuietRoad(s));
    QCOMPARE(s.op.taken.size(), 4);
    CHECKED(checkDelivered(s, summary, limit));
    QCOMPARE(s.clock.showings(), 1);
    QVERIFY(s.menu().PROTOCOLLO == kProtocol);
    CHECKED(checkMenuTakesKeys(s));
}

// "Visualizza elenco a fine prova": after a finished test the booking list
// comes back, without the booking just handed over.
void TestE2eRoads::officialTestBackToTheBookingList()
{
    Station s;
    E2E_STATION_OR_SKIP(s);
    s.sql(QStringLiteral("UPDATE Configurazione SET VISELENCO = 1"));
    QVERIFY(s.startAtTheMenu());

    Summary summary;
    QString limit;
    s.op.then("booking list", [] { return bookingListShowing({kProtocol, kOtherProtocol}) != nullptr; },
              [] { pressKey(Qt::Key_F3); });
    officialTestFromDataEntry(s, summary, limit);
    s.op.then("booking list again", [] { return bookingListShowing({kOtherProtocol}) != nullptr; },
              [] { pressKey(Qt::Key_Escape); });
    s.op.start();
    pressKey(Qt::Key_F2);

    CHECKED(checkQuietRoad(s));
    CHECKED(checkDelivered(s, summary, limit));
    CHECKED(checkMenuTakesKeys(s));
}

// A free test: "[F2] Salva" writes the program folder's result file; leaving
// delivers nothing and leaves the bookings alone.
void TestE2eRoads::freeTest()
{
    Station s;
    E2E_STATION_OR_SKIP(s);
    QVERIFY(s.startAtTheMenu());

    bool writtenBySave = false;
    bool absentBeforeSave = false;
    s.op.then("empty data entry", [] { return dataEntryShowing(QString()) != nullptr; },
              [] {
                  QTest::mouseClick(child<QLineEdit>(*inFront<TFORMINSERIMENTO>(), "EDTARGA"), Qt::LeftButton);
                  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("FR000EE"));
                  pressKey(Qt::Key_F3);
              })
        .then("test screen connected", [] { return testScreenReady() != nullptr; }, [] { pressKey(Qt::Key_F5); })
        .then("summary", [] { return summaryShown() != nullptr; },
              [&] {
                  absentBeforeSave = !QFileInfo::exists(s.resultFile());
                  pressKey(Qt::Key_F2);
                  writtenBySave = QFileInfo::exists(s.resultFile());
                  pressKey(Qt::Key_F4);
              });
    s.op.start();
    pressKey(Qt::Key_F1);

    CHECKED(checkQuietRoad(s));
    QVERIFY(absentBeforeSave);
    QVERIFY(writtenBySave);
    const Result written(s.resultFile());
    QCOMPARE(written["Esito"], QStringLiteral("R"));
    QCOMPARE(written["OpacitaMedia"], QStringLiteral("2.30"));
    QCOMPARE(written["ValoreK3"], QStringLiteral("2.40"));
    QCOMPARE(s.menu().VEICOLOINESAME.TARGA, QStringLiteral("FR000EE"));
    QCOMPARE(s.menu().PROTOCOLLO, QString());
    QCOMPARE(filesIn(s.outputDir()), QStringList());
    QCOMPARE(filesIn(s.pdfDir()), QStringList());
    QCOMPARE(fileBytes(s.bookingFile()), s.booking);
    QVERIFY(QFileInfo::exists(s.bookingFile(kOtherProtocol)));
    CHECKED(checkMenuTakesKeys(s));
}

// Started by the line software on one booking: the data-entry screen at
// once, then the test and the hand-over, then the menu with the main title.
void TestE2eRoads::commandLineStart()
{
    Station s;
    E2E_STATION_OR_SKIP(s);

    Summary summary;
    QString limit;
    officialTestFromDataEntry(s, summary, limit);
    s.op.start();
    s.startProgram(kProtocol);
    QTRY_VERIFY_WITH_TIMEOUT(s.op.finished() || !s.op.stuck.isEmpty(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(s.menuInFront(), 5000);

    CHECKED(checkQuietRoad(s));
    QVERIFY(s.menu().PROVAUFFICIALE);
    QCOMPARE(s.menu().PROTOCOLLO, kProtocol);
    QVERIFY(!s.op.taken.contains(QStringLiteral("booking list")));
    CHECKED(checkDelivered(s, summary, limit));
    QCOMPARE(s.menu().TITOLO->caption(), QStringLiteral("OPAREG-1"));
    CHECKED(checkMenuTakesKeys(s));
}

QTEST_MAIN(TestE2eRoads)
#include "tst_E2eRoads.moc"
