// The test screen follows its window: at its design size (800 x 600) and at
// 1024 x 768, 1280 x 1024 and 1920 x 1080 every control stays inside the
// window and shows its text whole, the fonts follow the screen's rules
// (static texts fitted with 5 px to spare, push buttons 40 % of their height,
// the engine-speed combo 60 %), the link lamps are left alone, the numeric
// panels fit their own labels, and what the summary shows after a test is
// shown whole. Pictures of both panels, in both brands, go to
// "screens-pictures" beside the test program.
#include "TestScreenStation.h"

#include "CheckedHelpers.h"
#include "DialGauge.h"
#include "FormScaler.h"
#include "LampButton.h"
#include "LbButton.h"
#include "LbStaticText.h"
#include "ModalForm.h"
#include "NumDisplay.h"
#include "Preconditions.h"
#include "ScreenChecks.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QScreen>

namespace {

const QSize kDesign(800, 600);
const QSize k1024(1024, 768);
const QSize k1280(1280, 1024);
const QSize k1920(1920, 1080);

// The screen as the program shows it, but at `size`: inputs set and FormShow
// run, then one scaling from the design size to `size` as the window is shown.
// No size: maximised, as the program shows it, filling the screen.
std::unique_ptr<TFORMDISPLAYGASAUTO> showAt(ScreenStation& s, const QSize& size)
{
    s.addBothRows();
    auto screen = s.makeScreen();
    screen->LIMITEK = 2.5;
    screen->LIMITETOLIO = QStringLiteral("80");
    screen->veicoloinesame.TIPOALIMENT1 = QStringLiteral("DIESEL TURBO COMPRESSO");
    screen->FormShow();
    if (size.isValid()) {
        screen->setWindowState(Qt::WindowNoState);
        screen->resize(size);
    } else {
        fillScreenWhenMaximised(screen.get());
    }
    screen->show();
    if (!QTest::qWaitForWindowExposed(screen.get()))
        return nullptr;
    QCoreApplication::processEvents();
    return screen;
}

// The summary of a positive test, filled after the window took its size, as
// the end of a test fills it.
void showSummary(ScreenStation& s, TFORMDISPLAYGASAUTO& screen)
{
    VEICOLO& card = s.state.VEICOLOINESAME;
    card.OPERATORE = QStringLiteral("GIANCARLO DE SANTIS");
    card.TARGA = QStringLiteral("AB123CD");
    card.NSCARICHI = 2;
    card.DIRETTIVAEMISSIONI = QStringLiteral("2006/96/CE");
    screen.numAccelerate = 3;
    screen.valoriopa[1] = {2.0, 3300};
    screen.valoriopa[2] = {2.5, 3350};
    screen.valoriopa[3] = {2.4, 3250};
    screen.VERIFICA_ESITO();   // a measuring run's third: positive, mean 2.30
    screen.TEMPERATURAOLIO = 85.3;
    child<QWidget>(screen, "PANELPROVAOPA")->hide();
    child<QWidget>(screen, "PANELRIEPILOGO")->show();
    screen.VISUALIZZA_RIEPILOGO_FINALE();
}

// The static texts the screen's re-layout fits (those of the numeric panels fit themselves).
QList<LbStaticText*> fittedTexts(QWidget& screen)
{
    QList<LbStaticText*> texts;
    for (LbStaticText* t : screen.findChildren<LbStaticText*>()) {
        if (!qobject_cast<TNumDisplay*>(t->parentWidget()))
            texts << t;
    }
    return texts;
}

// The caption fits the text's box at `pixels` with 5 px to spare each way.
bool fitsWithMargins(const LbStaticText* text, int pixels)
{
    QFont f = text->font();
    f.setPixelSize(pixels);
    const QFontMetrics m(f);
    return m.height() <= text->height() - 5 && m.horizontalAdvance(text->caption()) <= text->width() - 5;
}

QString sizeName(const QSize& size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

} // namespace

class TestTestScreenScaling : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controlsStayInsideTheWindow_data();
    void controlsStayInsideTheWindow();
    void fontsFollowTheScreensRules_data();
    void fontsFollowTheScreensRules();
    void staticTextsFitWithFivePixelsToSpare_data();
    void staticTextsFitWithFivePixelsToSpare();
    void linkLampsAreLeftAlone_data();
    void linkLampsAreLeftAlone();
    void summaryFilledAfterScalingIsShownWhole_data();
    void summaryFilledAfterScalingIsShownWhole();
    void pictures_data();
    void pictures();
};

void TestTestScreenScaling::controlsStayInsideTheWindow_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("design") << kDesign;
    QTest::newRow("1024x768") << k1024;
    QTest::newRow("1280x1024") << k1280;
    QTest::newRow("1920x1080") << k1920;
    QTest::newRow("maximised") << QSize();
}

// Both panels fill the window; every control, the hidden panel's too, lies
// inside its parent and inside the window; the test panel shows its texts whole.
void TestTestScreenScaling::controlsStayInsideTheWindow()
{
    QFETCH(QSize, size);
    ScreenStation s;
    auto screen = showAt(s, size);
    QVERIFY(screen);
    if (!size.isValid()) {
        size = screen->screen()->availableGeometry().size();
        QVERIFY(size != kDesign);
    }
    QCOMPARE(screen->size(), size);
    QCOMPARE(screen->findChild<FormScaler*>()->lastSize(), size);
    // A window as wide or as high as the design (the offscreen screen is
    // 800 x 800) gives a factor of 0: then the screen keeps its design layout.
    const bool scaled = size.width() != kDesign.width() && size.height() != kDesign.height();
    for (const char* panel : {"PANELPROVAOPA", "PANELRIEPILOGO"})
        QCOMPARE(child<QWidget>(*screen, panel)->geometry(), QRect(QPoint(0, 0), scaled ? size : kDesign));
    const QList<QWidget*> controls = controlsOf(*screen);
    QVERIFY(controls.size() > 80);
    for (QWidget* c : controls) {
        const QRect inWindow(c->mapTo(screen.get(), QPoint(0, 0)), c->size());
        QVERIFY2(c->parentWidget()->rect().contains(c->geometry()) && screen->rect().contains(inWindow),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 lies outside %6")
                                .arg(c->objectName())
                                .arg(inWindow.x())
                                .arg(inWindow.y())
                                .arg(inWindow.width())
                                .arg(inWindow.height())
                                .arg(c->parentWidget()->objectName())));
    }
    const QStringList faults = layoutFaults(*screen);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestTestScreenScaling::fontsFollowTheScreensRules_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("pixels");

    // At the design size nothing is scaled: the design's fonts.
    QTest::newRow("design, Start") << kDesign << "StartStopOPA" << 40;
    QTest::newRow("design, [F1]Ripeti") << kDesign << "RIPETIBTN" << 20;
    QTest::newRow("design, combo") << kDesign << "comboRPM" << 13;
    // 1024 x 768: 28 % wider and higher. Buttons 40 % of their height
    // (96 -> 123, 60 -> 77); the combo 60 % of its (28 -> 36).
    QTest::newRow("1024, Start") << k1024 << "StartStopOPA" << 49;
    QTest::newRow("1024, [F1]Ripeti") << k1024 << "RIPETIBTN" << 31;
    QTest::newRow("1024, [F4] Uscita") << k1024 << "USCITABTN" << 31;
    QTest::newRow("1024, combo") << k1024 << "comboRPM" << 22;
    // 1920 x 1080: 140 % wider, 80 % higher (96 -> 173, 60 -> 108, 28 -> 50).
    QTest::newRow("1920, Start") << k1920 << "StartStopOPA" << 69;
    QTest::newRow("1920, [F1]Ripeti") << k1920 << "RIPETIBTN" << 43;
    QTest::newRow("1920, [F3] Stampa") << k1920 << "STAMPABTN" << 43;
    QTest::newRow("1920, combo") << k1920 << "comboRPM" << 30;

    // The numeric panels fit their own labels: the caption a third of the
    // panel at 70 %, the value the rest at 80 % (84 -> 84, 108, 151 high).
    QTest::newRow("design, engine-speed caption") << kDesign << "PANELGIRIMOTOREOPA.TESTO" << 20;
    QTest::newRow("design, engine-speed value") << kDesign << "PANELGIRIMOTOREOPA.VALORE" << 43;
    QTest::newRow("1024, opacity caption") << k1024 << "PANELOPACITA.TESTO" << 25;
    QTest::newRow("1024, opacity value") << k1024 << "PANELOPACITA.VALORE" << 56;
    QTest::newRow("1920, oil caption") << k1920 << "PANELTEMPOLIOOPA.TESTO" << 35;
    QTest::newRow("1920, oil value") << k1920 << "PANELTEMPOLIOOPA.VALORE" << 79;
}

void TestTestScreenScaling::fontsFollowTheScreensRules()
{
    QFETCH(QSize, size);
    QFETCH(QString, control);
    QFETCH(int, pixels);
    ScreenStation s;
    auto screen = showAt(s, size);
    QVERIFY(screen);
    QWidget* c = nullptr;
    if (const qsizetype dot = control.indexOf(QLatin1Char('.')); dot > 0) {
        auto* panel = child<TNumDisplay>(*screen, qPrintable(control.left(dot)));
        c = control.mid(dot + 1) == QLatin1String("TESTO") ? panel->lbTesto() : panel->lbValore();
    } else {
        c = child<QWidget>(*screen, qPrintable(control));
    }
    QCOMPARE(fontPixels(c), pixels);
}

void TestTestScreenScaling::staticTextsFitWithFivePixelsToSpare_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1024x768") << k1024;
    QTest::newRow("1920x1080") << k1920;
}

// Each static text, from 100 % of its height down in steps of 5, takes the
// first size at which its caption fits with 5 px to spare.
void TestTestScreenScaling::staticTextsFitWithFivePixelsToSpare()
{
    QFETCH(QSize, size);
    ScreenStation s;
    auto screen = showAt(s, size);
    QVERIFY(screen);
    const QList<LbStaticText*> texts = fittedTexts(*screen);
    QVERIFY(texts.size() > 60);
    bool oneBelowFull = false;
    for (const LbStaticText* t : texts) {
        const int pixels = fontPixels(t);
        int percent = 100;
        while (percent > kFitFloorPercent && roundHalfEven(t->height() * percent / 100.0) != pixels)
            percent -= 5;
        const QString where = t->objectName() + QStringLiteral(" (%1 px in %2x%3)").arg(pixels).arg(t->width()).arg(t->height());
        QVERIFY2(roundHalfEven(t->height() * percent / 100.0) == pixels, qPrintable(where + " is no step of its height"));
        QVERIFY2(fitsWithMargins(t, pixels), qPrintable(where + " does not fit"));
        if (percent < 100)
            QVERIFY2(!fitsWithMargins(t, roundHalfEven(t->height() * (percent + 5) / 100.0)),
                     qPrintable(where + " would fit larger"));
        oneBelowFull = oneBelowFull || percent < 100;
    }
    QVERIFY(oneBelowFull);
    // The captions the fitting saw are shown whole.
    const QStringList faults = layoutFaults(*screen);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestTestScreenScaling::linkLampsAreLeftAlone_data()
{
    controlsStayInsideTheWindow_data();
}

// The lamps keep their design place, size and font whatever the window's size.
void TestTestScreenScaling::linkLampsAreLeftAlone()
{
    QFETCH(QSize, size);
    ScreenStation s;
    auto screen = showAt(s, size);
    QVERIFY(screen);
    const struct {
        const char* name;
        QRect geometry;
    } lamps[] = {{"TXOPA", {0, 0, 88, 28}}, {"RXOPA", {94, 0, 88, 28}}, {"TXRPM", {0, 32, 88, 28}}, {"RXRPM", {94, 32, 88, 28}}};
    for (const auto& l : lamps) {
        auto* lamp = child<LampButton>(*screen, l.name);
        QCOMPARE(lamp->geometry(), l.geometry);
        QCOMPARE(fontPixels(lamp), 11);
    }
}

void TestTestScreenScaling::summaryFilledAfterScalingIsShownWhole_data()
{
    controlsStayInsideTheWindow_data();
}

// The verdict, the operator and the vehicle come after the window took its
// size, with texts the fitting never saw: each is still shown whole.
void TestTestScreenScaling::summaryFilledAfterScalingIsShownWhole()
{
    QFETCH(QSize, size);
    ScreenStation s;
    auto screen = showAt(s, size);
    QVERIFY(screen);
    CHECKED(showSummary(s, *screen));
    QCOMPARE(child<LbStaticText>(*screen, "ESITOFINALE")->caption(), QStringLiteral("POSITIVO"));
    QCOMPARE(child<LbStaticText>(*screen, "LBLOPERATORE")->caption(), QStringLiteral("GIANCARLO DE SANTIS"));
    const QStringList faults = layoutFaults(*screen);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestTestScreenScaling::pictures_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("alternateBrand");
    for (const QSize& size : {kDesign, k1024, k1280, k1920})
        for (bool alternate : {false, true})
            QTest::addRow("%s%s", qPrintable(sizeName(size)), alternate ? ", alternate brand" : "") << size << alternate;
}

// The test panel connected to both instruments and showing live values, and
// the summary of a positive test: each shown whole, and a picture of each
// for a reviewer.
void TestTestScreenScaling::pictures()
{
    QFETCH(QSize, size);
    QFETCH(bool, alternateBrand);
    ScreenStation s;
    if (!s.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    s.state.programmaMIRANDEL = alternateBrand;
    auto screen = showAt(s, size);
    QVERIFY(screen);
    screen->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(screen.get()));
    screen->FormActivate();
    QVERIFY(child<LbButton>(*screen, "StartStopOPA")->isEnabled());
    auto* rpm = child<DialGauge>(*screen, "COMPASSRPMOPA");
    rpm->setValue(820);
    rpm->setThresholdEndValue(820);
    child<DialGauge>(*screen, "COMPASSTEMPOPA")->setValue(85.3);
    child<TNumDisplay>(*screen, "PANELGIRIMOTOREOPA")->setValoreCaption(QStringLiteral("820"));
    child<TNumDisplay>(*screen, "PANELTEMPOLIOOPA")->setValoreCaption(QStringLiteral("85.3"));
    const QString suffix = QLatin1Char('-') + sizeName(size) + (alternateBrand ? QLatin1String("-alternate") : QString());
    QStringList faults = layoutFaults(*screen);
    CHECKED(savePicture(*screen, QLatin1String("test-screen") + suffix));
    CHECKED(showSummary(s, *screen));
    faults << layoutFaults(*screen);
    CHECKED(savePicture(*screen, QLatin1String("test-screen-summary") + suffix));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QCOMPARE(s.messages, QStringList());
}

QTEST_MAIN(TestTestScreenScaling)
#include "tst_TestScreenScaling.moc"
