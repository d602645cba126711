// The four station screens follow their window: from the design size to
// 1024 x 768 and 1920 x 1080 every control stays inside its parent, the fonts
// follow each screen's rules, the push buttons take the brand's colours, and
// pictures at both sizes go to "screens-pictures" beside the test program.
#include "CheckedHelpers.h"
#include "DataModule.h"
#include "ErrorGuard.h"
#include "FormConfigurazione.h"
#include "FormDirVeicoli.h"
#include "FormIniziale.h"
#include "FormInserimento.h"
#include "FormRicercaSeriale.h"
#include "FormScaler.h"
#include "LbButton.h"
#include "LbStaticText.h"
#include "PictureBox.h"
#include "Prompter.h"
#include "ScreenChecks.h"

#include "intake_support.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

namespace {

enum Screen { MainMenu, BookingList, DataEntry, Configuration };

const char* const kScreenNames[] = {"main menu", "booking list", "data entry", "configuration"};

const QSize kDesignSize;   // empty: the screen at its design size
const QSize kMaximised(0, 0);   // shown maximised, as the program shows it
const QSize k1024(1024, 768);
const QSize k1920(1920, 1080);

// A station as the installation leaves it, with a configured opacimeter, the
// centre's letterhead and three bookings waiting; alternate: the program
// folder names the alternate brand.
struct Station {
    explicit Station(bool alternate);

    // The main form's start-up, for the screens it opens.
    void startUp() { menu.FormShow(); }

    TestStation station;
    ScopedCurrentDir cwd{station.programDir()};
    ScopedEnv registry{"KESTROVA_HKLM_INI", station.registryFile()};
    QList<PromptRequest> boxes;
    ScopedPromptHandler prompts{[this](const PromptRequest& r) {
        boxes << r;
        return QMessageBox::Ok;
    }};
    ScopedGeneralErrorReport errors;
    TDM dm;
    TFORMINIZIALE menu{dm};
};

Station::Station(bool alternate)
    : station(alternate ? QStringLiteral("Mirandel/app") : QStringLiteral("Torvel/app"))
{
    seedStationDatabase(station);
    const QString exe = station.programDir();
    station.exec(QStringLiteral("UPDATE Apparecchiature SET MARCA = 'Torvel', MODELLO = 'VKR 900', "
                                "NUMSERIE = '0001234', NUMOMOLOGA = 'OM-0042', DATASCADENZA = '31/12/2026' "
                                "WHERE TIPOFILE = 'OPA'"));
    station.exec(QStringLiteral("INSERT INTO Configurazione (INPUTMCTC, OUTPUTMCTC, DIRMETEO, STAMPANTE, "
                                "RAGIONESOCIALE, INDIRIZZO, CITTA, CAP, PROV, SLITTAMENTO) "
                                "VALUES (?, ?, ?, 'PDF', 'Centro Revisioni Srl', 'Via Roma 1', 'Milano', "
                                "'20100', 'MI', 18)"),
                 {exe + QLatin1String("/MCTCNET/INPUT"), exe + QLatin1String("/MCTCNET/OUTPUT"),
                  exe + QLatin1String("/METEO")});
    const QString in = exe + QLatin1String("/MCTCNET/INPUT/DIR_OPA");
    for (const QString& dir : {in, exe + QLatin1String("/MCTCNET/OUTPUT/DIR_OPA"), exe + QLatin1String("/METEO")})
        QDir().mkpath(dir);
    QFile::copy(sourceRoot() + QLatin1String("/forms/MCTC.INI"), exe + QLatin1String("/MCTC.INI"));
    for (const char* picture : {"SFONDO.BMP", "SFONDOA.BMP"})
        QFile::copy(sourceRoot() + QLatin1String("/forms/pictures/") + QLatin1String(picture),
                    station.databaseDir() + QLatin1Char('/') + QLatin1String(picture));
    for (const char* booking : {"AB123456.ACC", "MO000042.ACC", "TIR00007.ACC"})
        QFile::copy(screensFixture(QLatin1String("bookings/") + QLatin1String(booking)),
                    in + QLatin1Char('/') + QLatin1String(booking));
}

// Gives a shown window a new size and lets its scaling run.
bool resizeShown(QWidget& form, const QSize& size)
{
    form.resize(size);
    const bool sized = QTest::qWaitFor([&] { return form.size() == size; }, 2000);
    QCoreApplication::processEvents();
    return sized;
}

// Shows a screen on a station and runs look while it is up. Its window goes
// from the design size to `size` in one scaling (the main menu after its
// start-up, as at a maximised showing); kMaximised: the screen is shown as
// the program shows it and look runs once it has filled the screen.
void withScreen(Screen which, bool alternate, const QSize& size, const std::function<void(QWidget&)>& look)
{
    Station s(alternate);
    const bool maximised = size == kMaximised;
    const auto sizeBeforeShowing = [&](QWidget& form) {
        if (maximised)
            return;
        form.setWindowState(Qt::WindowNoState);
        if (size.isValid())
            form.resize(size);
    };
    QSize design;
    const auto lookAt = [&](QWidget& form) {
        if (maximised)
            QTRY_VERIFY(form.size() != design);
        QCoreApplication::processEvents();
        if (size.isValid() && !maximised)
            QCOMPARE(form.size(), size);
        look(form);
    };
    switch (which) {
    case MainMenu: {
        design = s.menu.size();
        if (!maximised)
            s.menu.setWindowState(Qt::WindowNoState);   // its size comes after the start-up
        s.menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.menu));
        QTRY_COMPARE(s.menu.TITOLO->caption(), QStringLiteral("VKR 900"));   // the activation is done
        if (size.isValid() && !maximised)
            QVERIFY(resizeShown(s.menu, size));
        CHECKED(lookAt(s.menu));
        s.menu.hide();
        break;
    }
    case BookingList: {
        s.startUp();
        TFORMDIRVEICOLI form(s.menu);
        design = form.size();
        sizeBeforeShowing(form);
        runModal(form, [&] { lookAt(form); });
        break;
    }
    case DataEntry: {
        s.startUp();
        TFORMINSERIMENTO form(s.menu, s.dm);
        form.protocollo = QStringLiteral("AB123456");
        form.setPrinterNames([] { return QStringList{"PDF", "Ufficio HP"}; });
        design = form.size();
        sizeBeforeShowing(form);
        runModal(form, [&] { lookAt(form); });
        break;
    }
    case Configuration: {
        s.startUp();
        TFORMRICERCASERIALE searchWindow;
        TFORMCONFIGURAZIONE form(s.menu, s.dm, searchWindow);
        form.CARICA_CONFIGURAZIONE();
        design = form.size();
        if (maximised) {
            runModal(form, [&] { lookAt(form); });
            break;
        }
        form.FormShow();
        sizeBeforeShowing(form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        CHECKED(lookAt(form));
        form.hide();
        break;
    }
    }
    RETURN_IF_FAILED();
    QCOMPARE(s.boxes.size(), 0);
    QCOMPARE(s.errors.reported, QStringList());
}

template <class T = QWidget>
T* named(QWidget& form, const QString& name)
{
    T* found = form.findChild<T*>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

QString brandName(bool alternate)
{
    return alternate ? QStringLiteral("alternate") : QStringLiteral("default");
}

// The colours of a push button under each brand: face, light edges, under the mouse, caption.
struct ButtonColours {
    QColor color, lightColor, hotTrackColor, fontColor;
};
const ButtonColours kDefaultBrand{QColor(0, 64, 128), QColor(166, 202, 240), QColor(0, 106, 213), Qt::white};
const ButtonColours kAlternateBrand{QColor(192, 192, 192), Qt::white, QColor(255, 255, 0), Qt::black};

} // namespace

class TestScreenScaling : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controlsStayInsideTheirParents_data();
    void controlsStayInsideTheirParents();
    void fontsFollowTheScreensRules_data();
    void fontsFollowTheScreensRules();
    void bookingListRowsFollowTheGrid_data();
    void bookingListRowsFollowTheGrid();
    void dataEntryFontFollowsEachEnlargement();
    void mainMenuButtonsShareOnePercentage_data();
    void mainMenuButtonsShareOnePercentage();
    void shownMaximisedAsTheProgramShowsThem_data();
    void shownMaximisedAsTheProgramShowsThem();
    void mainMenuFillsTheScreenAfterItsStartUp();
    void controlAtLeftZeroKeepsItsPlace_data();
    void controlAtLeftZeroKeepsItsPlace();
    void buttonsTakeTheBrandsColours_data();
    void buttonsTakeTheBrandsColours();
    void mainMenuShowsItsBrandsLogo_data();
    void mainMenuShowsItsBrandsLogo();
    void pictures_data();
    void pictures();
};

void TestScreenScaling::controlsStayInsideTheirParents_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<QSize>("size");
    for (int screen : {MainMenu, BookingList, DataEntry, Configuration}) {
        QTest::addRow("%s, design", kScreenNames[screen]) << screen << kDesignSize;
        QTest::addRow("%s, 1024x768", kScreenNames[screen]) << screen << k1024;
        QTest::addRow("%s, 1920x1080", kScreenNames[screen]) << screen << k1920;
    }
}

// Hidden controls (the other panel, the other brand's logo) count as well.
// No static text's caption is cut.
void TestScreenScaling::controlsStayInsideTheirParents()
{
    QFETCH(int, screen);
    QFETCH(QSize, size);
    CHECKED(withScreen(Screen(screen), false, size, [](QWidget& form) {
        const QList<QWidget*> controls = controlsOf(form);
        QVERIFY(controls.size() >= 4);
        for (QWidget* c : controls) {
            const QWidget* parent = c->parentWidget();
            QVERIFY2(parent->rect().contains(c->geometry()),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 lies outside %6 (%7x%8)")
                                    .arg(c->objectName())
                                    .arg(c->x())
                                    .arg(c->y())
                                    .arg(c->width())
                                    .arg(c->height())
                                    .arg(parent->objectName())
                                    .arg(parent->width())
                                    .arg(parent->height())));
            if (const auto* text = qobject_cast<const LbStaticText*>(c))
                QVERIFY2(captionShownWhole(text), qPrintable(c->objectName() + " cuts its caption"));
        }
    }));
}

void TestScreenScaling::fontsFollowTheScreensRules_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("pixels");

    // Main menu, 1013 x 726: 1024 x 768 is 1 % and 6 %, 1920 x 1080 is 90 % and 49 %.
    // Static texts 70 % of their new height (34 -> 36 and 51, 44 -> 47 and 66);
    // the version label keeps its font.
    QTest::newRow("main menu, design, TITOLO_MENU") << int(MainMenu) << kDesignSize << "TITOLO_MENU" << 24;
    QTest::newRow("main menu, design, TITOLO") << int(MainMenu) << kDesignSize << "TITOLO" << 35;
    QTest::newRow("main menu, 1024, TITOLO_MENU") << int(MainMenu) << k1024 << "TITOLO_MENU" << 25;
    QTest::newRow("main menu, 1024, TITOLO") << int(MainMenu) << k1024 << "TITOLO" << 33;
    QTest::newRow("main menu, 1920, TITOLO_MENU") << int(MainMenu) << k1920 << "TITOLO_MENU" << 36;
    QTest::newRow("main menu, 1920, TITOLO") << int(MainMenu) << k1920 << "TITOLO" << 46;
    QTest::newRow("main menu, 1920, LABELVERSIONE") << int(MainMenu) << k1920 << "LABELVERSIONE" << 11;

    // Booking list, 1280 x 1024: the smaller ratio is 0.75 and 1.0546875.
    QTest::newRow("booking list, design, title") << int(BookingList) << kDesignSize << "LbStaticText1" << 40;
    QTest::newRow("booking list, design, grid") << int(BookingList) << kDesignSize << "TABACC" << 48;
    QTest::newRow("booking list, 1024, title") << int(BookingList) << k1024 << "LbStaticText1" << 30;
    QTest::newRow("booking list, 1024, grid") << int(BookingList) << k1024 << "TABACC" << 36;
    QTest::newRow("booking list, 1920, title") << int(BookingList) << k1920 << "LbStaticText1" << 42;
    QTest::newRow("booking list, 1920, grid") << int(BookingList) << k1920 << "TABACC" << 51;
    QTest::newRow("booking list, 1920, button") << int(BookingList) << k1920 << "OKBTN" << 28;

    // Data entry, 1024 x 768: 1920 x 1080 gives 1.40625 (15 -> 21); buttons keep theirs.
    QTest::newRow("data entry, design, caption") << int(DataEntry) << kDesignSize << "LbStaticText4" << 15;
    QTest::newRow("data entry, 1920, caption") << int(DataEntry) << k1920 << "LbStaticText4" << 21;
    QTest::newRow("data entry, 1920, edit") << int(DataEntry) << k1920 << "EDTARGA" << 21;
    QTest::newRow("data entry, 1920, combo box") << int(DataEntry) << k1920 << "CBTIPOVEICOLO" << 21;
    QTest::newRow("data entry, 1920, button") << int(DataEntry) << k1920 << "OKBTN" << 19;
    QTest::newRow("data entry, 1920, check box") << int(DataEntry) << k1920 << "chkContagiriInterno" << 15;

    // Configuration, 1013 x 580: 1024 x 768 is 1 % and 32 %, 1920 x 1080 is 90 % and 86 %.
    // Heights 28 -> 37 and 52, 50 -> 66 and 93; static texts 50 %, combo boxes 65 %, edits 70 %.
    QTest::newRow("configuration, design, title") << int(Configuration) << kDesignSize << "TITOLO" << 24;
    QTest::newRow("configuration, 1024, title") << int(Configuration) << k1024 << "TITOLO" << 33;
    QTest::newRow("configuration, 1024, caption") << int(Configuration) << k1024 << "lblMARCAGAS" << 18;
    QTest::newRow("configuration, 1024, edit") << int(Configuration) << k1024 << "MARCAGAS" << 26;
    QTest::newRow("configuration, 1024, combo box") << int(Configuration) << k1024 << "CBPORTAGAS" << 24;
    QTest::newRow("configuration, 1920, title") << int(Configuration) << k1920 << "TITOLO" << 46;
    QTest::newRow("configuration, 1920, caption") << int(Configuration) << k1920 << "lblMARCAGAS" << 26;
    QTest::newRow("configuration, 1920, edit") << int(Configuration) << k1920 << "MARCAGAS" << 36;
    QTest::newRow("configuration, 1920, combo box") << int(Configuration) << k1920 << "CBPORTAGAS" << 34;
    QTest::newRow("configuration, 1920, letterhead edit") << int(Configuration) << k1920 << "EDRAGIONESOCIALE" << 39;
    QTest::newRow("configuration, 1920, button") << int(Configuration) << k1920 << "OKBTN" << 18;
}

void TestScreenScaling::fontsFollowTheScreensRules()
{
    QFETCH(int, screen);
    QFETCH(QSize, size);
    QFETCH(QString, control);
    QFETCH(int, pixels);
    CHECKED(withScreen(Screen(screen), false, size, [&](QWidget& form) {
        QWidget* c = named(form, control);
        QCOMPARE(fontPixels(c), pixels);
        // What a combo box shows follows it.
        if (auto* box = qobject_cast<QComboBox*>(c); box && box->lineEdit())
            QCOMPARE(fontPixels(box->lineEdit()), pixels);
    }));
}

void TestScreenScaling::bookingListRowsFollowTheGrid_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("rowHeight");
    QTest::newRow("design") << kDesignSize << 63;
    QTest::newRow("1024x768") << k1024 << 47;     // 63 x 0.75 = 47.25
    QTest::newRow("1920x1080") << k1920 << 66;    // 63 x 1.0546875 = 66.4
}

// The rows follow the smaller ratio; the header row keeps the grid's height and font.
void TestScreenScaling::bookingListRowsFollowTheGrid()
{
    QFETCH(QSize, size);
    QFETCH(int, rowHeight);
    CHECKED(withScreen(BookingList, false, size, [&](QWidget& form) {
        auto* grid = named<QTableWidget>(form, "TABACC");
        QCOMPARE(grid->verticalHeader()->defaultSectionSize(), rowHeight);
        QCOMPARE(grid->rowHeight(0), rowHeight);
        QCOMPARE(grid->horizontalHeader()->height(), rowHeight);
        QCOMPARE(grid->horizontalHeader()->font().pixelSize(), grid->font().pixelSize());
    }));
}

void TestScreenScaling::dataEntryFontFollowsEachEnlargement()
{
    // 2000 x 1000 from 1024 x 768 gives 15 px x 1000 / 768 = 20 px; then 10 % twice.
    CHECKED(withScreen(DataEntry, false, QSize(2000, 1000), [](QWidget& form) {
        QList<int> caption, edit;
        const auto note = [&] {
            caption << fontPixels(named(form, "LbStaticText4"));
            edit << fontPixels(named(form, "EDTARGA"));
        };
        note();
        QVERIFY(resizeShown(form, QSize(2200, 1100)));
        note();
        QVERIFY(resizeShown(form, QSize(2420, 1210)));
        note();
        QCOMPARE(caption, (QList<int>{20, 22, 24}));
        QCOMPARE(edit, (QList<int>{20, 22, 24}));
    }));
}

void TestScreenScaling::mainMenuButtonsShareOnePercentage_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1024x768") << k1024;
    QTest::newRow("1920x1080") << k1920;
}

// Every button (the hidden service panel's too) ends at the one percentage of
// its height that the widest caption needed, with 10 px to spare.
void TestScreenScaling::mainMenuButtonsShareOnePercentage()
{
    QFETCH(QSize, size);
    CHECKED(withScreen(MainMenu, false, size, [](QWidget& form) {
        auto& menu = static_cast<TFORMINIZIALE&>(form);
        const int percent = menu.TEXTPERMIN;
        QVERIFY2(percent > kFitFloorPercent && percent < 100, qPrintable(QString::number(percent)));
        const QList<LbButton*> buttons = menu.findChildren<LbButton*>();
        QCOMPARE(buttons.size(), 9);
        const auto fitsAt = [](const LbButton* b, int pixels) {
            QFont f = b->font();
            f.setPixelSize(pixels);
            const QFontMetrics m(f);
            return m.height() <= b->height() - 10 && m.horizontalAdvance(b->text()) <= b->width() - 10;
        };
        bool oneNeededIt = false;
        for (const LbButton* b : buttons) {
            QCOMPARE(fontPixels(b), roundHalfEven(b->height() * percent / 100.0));
            QVERIFY2(fitsAt(b, fontPixels(b)), qPrintable(b->objectName()));
            oneNeededIt = oneNeededIt || !fitsAt(b, roundHalfEven(b->height() * (percent + 5) / 100.0));
        }
        QVERIFY(oneNeededIt);
    }));
}

void TestScreenScaling::shownMaximisedAsTheProgramShowsThem_data()
{
    QTest::addColumn<int>("screen");
    for (int screen : {MainMenu, BookingList, DataEntry, Configuration})
        QTest::newRow(kScreenNames[screen]) << screen;
}

// Maximised at their showing (the main menu after its start-up), the screens
// scale to the screen and paint their buttons; the alternate brand shows it.
void TestScreenScaling::shownMaximisedAsTheProgramShowsThem()
{
    QFETCH(int, screen);
    CHECKED(withScreen(Screen(screen), true, kMaximised, [&](QWidget& form) {
        QCOMPARE(form.findChild<FormScaler*>()->lastSize(), form.size());
        for (const LbButton* b : form.findChildren<LbButton*>())
            QCOMPARE(b->color(), kAlternateBrand.color);
        if (screen != MainMenu)
            return;
        // The start-up's 255 was lowered by the fitting, and every button took it.
        const int percent = static_cast<TFORMINIZIALE&>(form).TEXTPERMIN;
        QVERIFY(percent < 100);
        for (const LbButton* b : form.findChildren<LbButton*>())
            QCOMPARE(fontPixels(b), roundHalfEven(b->height() * percent / 100.0));
    }));
}

// Shown as the program shows it, the main form fills the screen at once, with
// no window manager to maximise it, and only after its start-up: so its
// fitting starts from the start-up's 255 and every button takes the one
// percentage found.
void TestScreenScaling::mainMenuFillsTheScreenAfterItsStartUp()
{
    Station s(false);
    s.menu.show();
    QCOMPARE(s.menu.size(), s.menu.screen()->availableGeometry().size());
    const int percent = s.menu.TEXTPERMIN;
    QVERIFY2(percent > kFitFloorPercent && percent < 100, qPrintable(QString::number(percent)));
    for (const LbButton* b : s.menu.findChildren<LbButton*>())
        QCOMPARE(fontPixels(b), roundHalfEven(b->height() * percent / 100.0));
    s.menu.hide();
    QCOMPARE(s.errors.reported, QStringList());
}

void TestScreenScaling::controlAtLeftZeroKeepsItsPlace_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QPoint>("place");
    // At 1920 x 1080. A left or top of 0 or 1 stays; 2 moves (truncated on
    // the main menu: 2 x 1.9 = 3.8 -> 3; rounded on the configuration: 3.72 -> 4).
    QTest::newRow("main menu, logo at 0, 11") << int(MainMenu) << "LOGOLUMBRA" << QPoint(0, 16);
    QTest::newRow("main menu, logo at 2, 8") << int(MainMenu) << "LOGOMIRANDEL" << QPoint(3, 11);
    QTest::newRow("main menu, background at 0, 132") << int(MainMenu) << "Image2" << QPoint(0, 196);
    QTest::newRow("booking list, title at 0, 0") << int(BookingList) << "LbStaticText1" << QPoint(0, 0);
    QTest::newRow("booking list, grid at 0, 84") << int(BookingList) << "TABACC" << QPoint(0, 89);
    QTest::newRow("configuration, title at 0, 0") << int(Configuration) << "TITOLO" << QPoint(0, 0);
    QTest::newRow("configuration, caption at 0, 2") << int(Configuration) << "lblMODALITAMCTC" << QPoint(0, 4);
}

void TestScreenScaling::controlAtLeftZeroKeepsItsPlace()
{
    QFETCH(int, screen);
    QFETCH(QString, control);
    QFETCH(QPoint, place);
    CHECKED(withScreen(Screen(screen), false, k1920,
                       [&](QWidget& form) { QCOMPARE(named(form, control)->pos(), place); }));
}

void TestScreenScaling::buttonsTakeTheBrandsColours_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<bool>("alternate");
    for (int screen : {MainMenu, BookingList, DataEntry, Configuration})
        for (bool alternate : {false, true})
            QTest::addRow("%s, %s brand", kScreenNames[screen], qPrintable(brandName(alternate)))
                << screen << alternate;
}

void TestScreenScaling::buttonsTakeTheBrandsColours()
{
    QFETCH(int, screen);
    QFETCH(bool, alternate);
    const ButtonColours& expected = alternate ? kAlternateBrand : kDefaultBrand;
    CHECKED(withScreen(Screen(screen), alternate, k1920, [&](QWidget& form) {
        const QList<LbButton*> buttons = form.findChildren<LbButton*>();
        QVERIFY(buttons.size() >= 2);
        for (const LbButton* b : buttons) {
            QCOMPARE(b->color(), expected.color);
            QCOMPARE(b->lightColor(), expected.lightColor);
            QCOMPARE(b->hotTrackColor(), expected.hotTrackColor);
            QCOMPARE(b->fontColor(), expected.fontColor);
        }
    }));
}

void TestScreenScaling::mainMenuShowsItsBrandsLogo_data()
{
    QTest::addColumn<bool>("alternate");
    QTest::newRow("default brand") << false;
    QTest::newRow("alternate brand") << true;
}

void TestScreenScaling::mainMenuShowsItsBrandsLogo()
{
    QFETCH(bool, alternate);
    CHECKED(withScreen(MainMenu, alternate, k1920, [&](QWidget& form) {
        auto& menu = static_cast<TFORMINIZIALE&>(form);
        PictureBox* shown = alternate ? menu.LOGOMIRANDEL : menu.LOGOLUMBRA;
        PictureBox* other = alternate ? menu.LOGOLUMBRA : menu.LOGOMIRANDEL;
        QVERIFY(shown->isVisible());
        QVERIFY(!other->isVisible());
        QVERIFY(!shown->isEmpty());
        QVERIFY(shown->source().contains(alternate ? QLatin1String("mirandel") : QLatin1String("torvel")));
        // The drawing fills the box's height, scaled with the window.
        QCOMPARE(shown->pictureRect().height(), shown->height());
        QVERIFY(shown->height() > 150);
        // The background picture of the brand fills its box in proportion.
        QVERIFY(!menu.Image2->isEmpty());
        QVERIFY(menu.Image2->source().endsWith(alternate ? QLatin1String("SFONDOA.BMP") : QLatin1String("SFONDO.BMP")));
        QCOMPARE(menu.Image2->pictureRect().height(), menu.Image2->height());
        QVERIFY(menu.Image2->height() > 800);
    }));
}

void TestScreenScaling::pictures_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1920x1080") << k1920;
    QTest::newRow("1024x768") << k1024;
}

// Pictures for a reviewer: each screen, the main menu in both brands and with
// its service panel, the configuration with both panels.
void TestScreenScaling::pictures()
{
    QFETCH(QSize, size);
    const QString suffix = QStringLiteral("-%1x%2").arg(size.width()).arg(size.height());
    for (bool alternate : {false, true}) {
        CHECKED(withScreen(MainMenu, alternate, size, [&](QWidget& form) {
            CHECKED(savePicture(form, QStringLiteral("main-menu-") + brandName(alternate) + suffix));
            static_cast<TFORMINIZIALE&>(form).SERVICE->click();
            CHECKED(savePicture(form, QStringLiteral("service-menu-") + brandName(alternate) + suffix));
        }));
    }
    CHECKED(withScreen(BookingList, false, size,
                       [&](QWidget& form) { savePicture(form, QLatin1String("booking-list") + suffix); }));
    CHECKED(withScreen(DataEntry, false, size,
                       [&](QWidget& form) { savePicture(form, QLatin1String("data-entry") + suffix); }));
    CHECKED(withScreen(Configuration, false, size, [&](QWidget& form) {
        CHECKED(savePicture(form, QLatin1String("configuration") + suffix));
        static_cast<TFORMCONFIGURAZIONE&>(form).LbButton1Click();
        CHECKED(savePicture(form, QLatin1String("configuration-letterhead") + suffix));
    }));
}

QTEST_MAIN(TestScreenScaling)
#include "tst_ScreenScaling.moc"
