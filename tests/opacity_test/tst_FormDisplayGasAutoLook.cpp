// The test screen as the operator sees it: its design as stored. Its scaling
// and pictures are in tst_TestScreenScaling.
#include "TestScreenStation.h"

#include "DialGauge.h"
#include "LampButton.h"
#include "LbStaticText.h"
#include "LevelBar.h"
#include "NumDisplay.h"

#include <QComboBox>

// Qt Test runs each private slot of this class as a test, and the file has only the one slot
// below.
class TestFormDisplayGasAutoLook : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void designAsStored();
};

// Checks the screen straight after makeScreen, before FormShow or show, so every value compared is
// the stored design and not a state left by a run.
void TestFormDisplayGasAutoLook::designAsStored()
{
    ScreenStation s;
    auto screen = s.makeScreen();
    QCOMPARE(screen->objectName(), QStringLiteral("FORMDISPLAYGASAUTO"));
    QCOMPARE(screen->windowTitle(), QStringLiteral("Prova Fumi"));
    QCOMPARE(screen->minimumSize(), QSize(792, 573));
    QVERIFY(screen->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(screen->windowState() & Qt::WindowMaximized);
    QCOMPARE(screen->font().family(), QStringLiteral("Verdana"));
    QCOMPARE(screen->font().pixelSize(), 11);

    // For each dial, only the fields compared here are pinned down: the scale, the texts, the
    // sections' ends, their colours and their opacity. Other dial settings can change without
    // failing this test.
    auto* rpm = child<DialGauge>(*screen, "COMPASSRPMOPA");
    QCOMPARE(rpm->maximum(), 6000.0);
    QCOMPARE(rpm->dialText(), QStringLiteral("rpm"));
    QCOMPARE(rpm->valueFormat(), QStringLiteral("0000"));
    QCOMPARE(rpm->divisionCount(), 6);
    QCOMPARE(rpm->subdivisionCount(), 8);
    QCOMPARE(rpm->arcColor(), QColor(Qt::red));
    QCOMPARE(rpm->thresholdColor(), QColor(0, 255, 0));
    QCOMPARE(rpm->thresholdEndValue(), 4500.0);
    QCOMPARE(rpm->section(0).opacity, 0);
    QCOMPARE(rpm->section(0).endValue, 1200.0);
    QCOMPARE(rpm->section(1).startValue, 3000.0);
    QCOMPARE(rpm->section(1).opacity, 0);
    auto* temp = child<DialGauge>(*screen, "COMPASSTEMPOPA");
    QCOMPARE(temp->maximum(), 120.0);
    QCOMPARE(temp->dialText(), QStringLiteral("°C"));
    QCOMPARE(temp->valueFormat(), QStringLiteral("00.0"));
    QCOMPARE(temp->section(0).color, QColor(0, 128, 0));
    QCOMPARE(temp->section(0).startValue, 80.0);
    QCOMPARE(temp->section(1).color, QColor(255, 0, 0));
    QCOMPARE(temp->section(1).endValue, 120.0);

    // Each row holds the panel's object name, its label caption and its value caption. A tag of 0
    // is the untouched state; the key tests expect 1 once a value has been typed.
    const char* panels[][3] = {{"PANELGIRIMOTOREOPA", "[F1] Giri motore", "0"},
                               {"PANELTEMPOLIOOPA", "[F2] Temp. olio", "--.--"},
                               {"PANELOPACITA", "Opacità", "--.--"},
                               {"PANELPICCOOPACITA", "Picco opacità", "--.--"},
                               {"PANELPICCOGIRI", "Picco giri", "----"}};
    for (const auto& p : panels) {
        auto* panel = child<TNumDisplay>(*screen, p[0]);
        QCOMPARE(panel->testoCaption(), QString::fromUtf8(p[1]));
        QCOMPARE(panel->valoreCaption(), QString::fromUtf8(p[2]));
        QCOMPARE(panel->tag(), 0);
    }
    // Builds the names LbAccelerata1 to LbAccelerata8. Every one must show the same empty reading.
    for (int i = 1; i <= 8; ++i)
        QCOMPARE(child<LbStaticText>(*screen, qPrintable(QStringLiteral("LbAccelerata%1").arg(i)))->caption(),
                 QStringLiteral("00.00"));
    auto* message = child<LbStaticText>(*screen, "MESSAGGIOOPERATOREOPA");
    QCOMPARE(message->caption(), QStringLiteral("Premere START o F5 per iniziare"));
    QCOMPARE(message->fontColor(), QColor(255, 0, 0));
    QCOMPARE(message->color(), QColor(255, 255, 255));
    QVERIFY(message->autoResizeText());
    auto* start = child<LbButton>(*screen, "StartStopOPA");
    QCOMPARE(start->text(), QStringLiteral("Start"));
    QCOMPARE(start->color(), QColor(0, 128, 0));
    QCOMPARE(start->lightColor(), QColor(0, 185, 0));
    QCOMPARE(start->fontColor(), QColor(Qt::white));
    QCOMPARE(child<LbStaticText>(*screen, "lbPROVAINCORSO")->caption(), QStringLiteral("Prova in corso: Prova Fumi"));
    QCOMPARE(child<LbStaticText>(*screen, "LbStaticText5")->caption(), QStringLiteral("-"));
    QCOMPARE(child<LbStaticText>(*screen, "labelLimiteK")->caption(), QStringLiteral("-"));
    auto* bar = child<LevelBar>(*screen, "STATOBATTERIABAR");
    QCOMPARE(bar->position(), 100);
    QCOMPARE(bar->level1Percent(), 20);
    QCOMPARE(bar->level2Percent(), 60);
    QCOMPARE(bar->level0Color(), QColor(255, 0, 0));
    QCOMPARE(bar->level3Color(), QColor(0, 128, 0));
    auto* combo = child<QComboBox>(*screen, "comboRPM");
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), QStringLiteral("AUTOMATICO"));
    QCOMPARE(combo->itemText(1), QStringLiteral("MANUALE"));
    // The stored design leaves no item chosen. The key tests pick index 0 themselves when they set
    // up the screen.
    QCOMPARE(combo->currentIndex(), -1);
    // All four lamps start from the same picture. A non-null picture means the file named by
    // pictureName was actually loaded, so a missing resource fails here and not only as a wrong
    // name.
    const char* lamps[][2] = {{"TXOPA", "TX OPA"}, {"RXOPA", "RX OPA"}, {"TXRPM", "TX RPM"}, {"RXRPM", "RX RPM"}};
    for (const auto& l : lamps) {
        auto* lamp = child<LampButton>(*screen, l[0]);
        QCOMPARE(lamp->caption(), QString::fromLatin1(l[1]));
        QCOMPARE(lamp->pictureName(), QStringLiteral("rosso.png"));
        QVERIFY(!lamp->picture().isNull());
        QCOMPARE(lamp->property("tag").toInt(), 99);   // left alone by the re-layout
    }

    const char* buttons[][2] = {
        {"RIPETIBTN", "[F1]Ripeti"}, {"SALVABTN", "[F2] Salva"}, {"STAMPABTN", "[F3] Stampa"}, {"USCITABTN", "[F4] Uscita"}};
    for (const auto& b : buttons)
        QCOMPARE(child<LbButton>(*screen, b[0])->text(), QString::fromLatin1(b[1]));
    // With i = 3, the label captions are "3ª ACCELERATA " (the trailing space is part of the
    // expected text) and "[1/m]", and an object named ACCELERATA3 must exist.
    for (int i = 1; i <= 8; ++i) {
        QCOMPARE(child<LbStaticText>(*screen, qPrintable(QStringLiteral("lblacc%1").arg(i)))->caption(),
                 QStringLiteral("%1ª ACCELERATA ").arg(i));
        QCOMPARE(child<LbStaticText>(*screen, qPrintable(QStringLiteral("lblunit%1").arg(i)))->caption(),
                 QStringLiteral("[1/m]"));
        QVERIFY(child<LbStaticText>(*screen, qPrintable(QStringLiteral("ACCELERATA%1").arg(i))));
    }
    // These are only required to exist as LbStaticText children, since a null pointer fails the
    // QVERIFY; their captions are not compared.
    for (const char* name : {"LBMEDIA", "lbmassimopiccogiri", "LBTOLIO", "ESITOFINALE", "LBLOPERATORE", "lbltarga",
                             "lblnumeroscarichi", "lbldirettivaemissione", "LBLIMITEKAPPA"})
        QVERIFY(child<LbStaticText>(*screen, name));
    QCOMPARE(child<LbStaticText>(*screen, "lblvaloriopacita")->caption(), QStringLiteral("VALORI OPACITA'"));
    QCOMPARE(child<LbStaticText>(*screen, "lbldativeicolo")->caption(), QStringLiteral("DATI VEICOLO"));
    QCOMPARE(child<LbStaticText>(*screen, "lblanalisifumi")->caption(), QStringLiteral("Analisi Fumi"));
}

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestFormDisplayGasAutoLook)
#include "tst_FormDisplayGasAutoLook.moc"
