// The configuration road, end to end: the service menu, the search of the
// opacimeter among ports that are not there, the port found picked and
// confirmed, and the next official test on that port.
#include "E2eStation.h"

#include "../app/config_support.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace e2e;

class TestE2eConfiguration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void searchConfirmAndTestOnThePortFound();
};

void TestE2eConfiguration::searchConfirmAndTestOnThePortFound()
{
    Station s;
    E2E_STATION_OR_SKIP(s);
    ListedPorts ports;
    const QString stale = ports.addAbsent();
    ports.addAbsent();
    const QString simPort = ports.addSim(s.opa);
    ports.addAbsent();
    ports.publish();
    // The opacimeter has moved: its row names a port that is gone.
    s.setInstrument("OPA", stale, QStringLiteral("OPAREG-1"));

    QVERIFY(s.startAtTheMenu());
    pressKey(Qt::Key_F3);
    QCOMPARE(s.menu().TITOLO_MENU->caption(), QStringLiteral("Menu Service"));

    QString foundText;
    QString picked;
    s.op.then("configuration screen", [] { return inFront<TFORMCONFIGURAZIONE>() != nullptr; },
              [&] {
                  TFORMCONFIGURAZIONE& form = *inFront<TFORMCONFIGURAZIONE>();
                  QTest::mouseClick(child<LbButton>(form, "LbButton6"), Qt::LeftButton);   // "Ricerca Apparecchiatura"
                  foundText = s.searchWindow().TESTO->text();
                  QTRY_VERIFY_WITH_TIMEOUT(inFront<TFORMCONFIGURAZIONE>() == &form, 5000);
                  // The operator picks the port the search window named from the port list.
                  auto* combo = child<QComboBox>(form, "CBPORTAGAS");
                  QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
                  for (int i = 0; i < combo->count() && combo->currentText() != simPort; ++i)
                      pressKey(Qt::Key_Down);
                  picked = combo->currentText();
                  QTest::mouseClick(child<LbButton>(form, "OKBTN"), Qt::LeftButton);   // "Conferma"
              });
    s.op.start();
    pressKey(Qt::Key_F1);

    QVERIFY2(s.op.finished(), qPrintable(s.op.trouble()));
    QCOMPARE(foundText, QStringLiteral("Apparecchiatura trovata sulla porta ") + simPort);
    QCOMPARE(s.messages, QStringList{QStringLiteral("Dati Ricevuti")});
    QCOMPARE(picked, simPort);
    QVERIFY(!s.searchWindow().isVisible());
    // Saved: the port and the identity the opacimeter gave; the title follows.
    QCOMPARE(s.sql(QStringLiteral("SELECT PORTA FROM Apparecchiature WHERE TIPOFILE = 'OPA'")).toString(), simPort);
    QCOMPARE(s.sql(QStringLiteral("SELECT MODELLO FROM Apparecchiature WHERE TIPOFILE = 'OPA'")).toString(),
             QString::fromLatin1(s.opa.values().MODELLO));
    QCOMPARE(s.sql(QStringLiteral("SELECT PORTA FROM Apparecchiature WHERE TIPOFILE = 'RPM'")).toString(),
             s.rpm.portPath());
    QTRY_VERIFY_WITH_TIMEOUT(s.menuInFront(), 5000);
    QCOMPARE(s.menu().TITOLO->caption(), QString::fromLatin1(s.opa.values().MODELLO));
    QCOMPARE(s.menu().TITOLO_MENU->caption(), QStringLiteral("Menu Service"));

    // Back to the main menu, and an official test on the port found.
    pressKey(Qt::Key_F4);
    const int searchRequests = s.opa.requestCount();
    QString verdict;
    upToTheTest(s.op);
    handOverOnTheSummary(s.op, verdict);
    s.op.start();
    pressKey(Qt::Key_F2);

    QVERIFY2(s.op.finished(), qPrintable(s.op.trouble()));
    QCOMPARE(verdict, QStringLiteral("POSITIVO"));
    QVERIFY(s.opa.requestCount() > searchRequests + 10);   // the whole test went to the simulator
    QCOMPARE(s.messages, QStringList{QStringLiteral("Dati Ricevuti")});
    QCOMPARE(Result(s.deliveredFile())["Esito"], QStringLiteral("R"));
    QVERIFY(!QFileInfo::exists(s.bookingFile()));
    QCOMPARE(s.errors.reported, QStringList());
    QVERIFY(!QFileInfo::exists(s.errorLogFile()));
    QTRY_VERIFY_WITH_TIMEOUT(s.menuInFront(), 5000);
}

QTEST_MAIN(TestE2eConfiguration)
#include "tst_E2eConfiguration.moc"
