// The four station screens follow their window: from the design size to the
// sizes stations use every control stays inside its parent and the fonts
// follow each screen's rules (tst_ScreenTexts looks at what each shows,
// tst_ScreenBrands at their brands).
#include "CheckedHelpers.h"
#include "FormScaler.h"
#include "LbButton.h"
#include "LbStaticText.h"
#include "ScreenChecks.h"

#include "screen_station.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

using namespace screen_station;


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

// Hidden controls (the other panel, the other brand's logo) count as well;
// what is shown is looked at whole by everyScreenShowsItsTextsWhole.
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
        }
    }));
}

void TestScreenScaling::fontsFollowTheScreensRules_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<QSize>("size");
    // Each control's character height in pixels, by its name.
    QTest::addColumn<QVariantMap>("fonts");

    // Main menu, 1013 x 726: 1024 x 768 is 1 % and 6 %, 1920 x 1080 is 90 % and 49 %.
    // Static texts 70 % of their new height (34 -> 36 and 51, 44 -> 47 and 66);
    // the version label keeps its font.
    QTest::newRow("main menu, design") << int(MainMenu) << kDesignSize
        << QVariantMap{{"TITOLO_MENU", 24}, {"TITOLO", 35}};
    QTest::newRow("main menu, 1024") << int(MainMenu) << k1024 << QVariantMap{{"TITOLO_MENU", 25}, {"TITOLO", 33}};
    QTest::newRow("main menu, 1920") << int(MainMenu) << k1920
        << QVariantMap{{"TITOLO_MENU", 36}, {"TITOLO", 46}, {"LABELVERSIONE", 11}};

    // Booking list, 1280 x 1024: the smaller ratio is 0.75 and 1.0546875.
    QTest::newRow("booking list, design") << int(BookingList) << kDesignSize
        << QVariantMap{{"LbStaticText1", 40}, {"TABACC", 48}};
    QTest::newRow("booking list, 1024") << int(BookingList) << k1024
        << QVariantMap{{"LbStaticText1", 30}, {"TABACC", 36}};
    QTest::newRow("booking list, 1920") << int(BookingList) << k1920
        << QVariantMap{{"LbStaticText1", 42}, {"TABACC", 51}, {"OKBTN", 28}};

    // Data entry, 1024 x 768: 1920 x 1080 gives 1.40625 (15 -> 21), a check
    // box's caption as the captions'; buttons keep theirs.
    QTest::newRow("data entry, design") << int(DataEntry) << kDesignSize
        << QVariantMap{{"LbStaticText4", 15}, {"chkTempIntegrata", 15}};
    QTest::newRow("data entry, 1920") << int(DataEntry) << k1920
        << QVariantMap{{"LbStaticText4", 21}, {"EDTARGA", 21}, {"CBTIPOVEICOLO", 21}, {"OKBTN", 19},
                       {"chkContagiriInterno", 21}};
    QTest::newRow("data entry, 800") << int(DataEntry) << k800 << QVariantMap{{"chkTempIntegrata", 12}};

    // Configuration, 1024 x 768, its fonts those of its rules already at the
    // design size: static texts and check boxes 50 % of their height, combo
    // boxes 65 %, edits 70 % (title 52 -> 26, caption 32 -> 16, combo box
    // 28 -> 18, edit 28 -> 20). 800 x 600 is -22 % both ways (32 -> 25);
    // 1280 x 1024 is 25 % and 33 % (52 -> 69, 32 -> 43, 28 -> 37);
    // 1920 x 1080 is 88 % and 41 % (52 -> 73, 32 -> 45, 28 -> 39, 30 -> 42).
    QTest::newRow("configuration, design") << int(Configuration) << kDesignSize
        << QVariantMap{{"TITOLO", 26}, {"lblMARCAGAS", 16}, {"chkTempIntegrata", 16}, {"MARCAGAS", 20},
                       {"CBPORTAGAS", 18}, {"OKBTN", 18}};
    QTest::newRow("configuration, 800") << int(Configuration) << k800
        << QVariantMap{{"lblMARCAGAS", 12}, {"chkTempIntegrata", 12}};
    QTest::newRow("configuration, 1280") << int(Configuration) << k1280
        << QVariantMap{{"TITOLO", 34}, {"lblMARCAGAS", 22}, {"chkTempIntegrata", 22}, {"MARCAGAS", 26},
                       {"CBPORTAGAS", 24}};
    QTest::newRow("configuration, 1920") << int(Configuration) << k1920
        << QVariantMap{{"TITOLO", 36}, {"lblMARCAGAS", 22}, {"MARCAGAS", 27}, {"CBPORTAGAS", 25},
                       {"EDRAGIONESOCIALE", 29}, {"OKBTN", 18}};
}

void TestScreenScaling::fontsFollowTheScreensRules()
{
    QFETCH(int, screen);
    QFETCH(QSize, size);
    QFETCH(QVariantMap, fonts);
    CHECKED(withScreen(Screen(screen), false, size, [&](QWidget& form) {
        for (auto it = fonts.cbegin(); it != fonts.cend(); ++it) {
            QWidget* c = named(form, it.key());
            const int pixels = it.value().toInt();
            QVERIFY2(fontPixels(c) == pixels,
                     qPrintable(QStringLiteral("%1: %2 px, not %3").arg(it.key()).arg(fontPixels(c)).arg(pixels)));
            // What a combo box shows follows it.
            if (auto* box = qobject_cast<QComboBox*>(c); box && box->lineEdit())
                QCOMPARE(fontPixels(box->lineEdit()), pixels);
        }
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
    // the main menu: 2 x 1.9 = 3.8 -> 3; rounded on the configuration: 2 x 1.41 = 2.82 -> 3).
    QTest::newRow("main menu, logo at 0, 11") << int(MainMenu) << "LOGOLUMBRA" << QPoint(0, 16);
    QTest::newRow("main menu, logo at 2, 8") << int(MainMenu) << "LOGOMIRANDEL" << QPoint(3, 11);
    QTest::newRow("main menu, background at 0, 132") << int(MainMenu) << "Image2" << QPoint(0, 196);
    QTest::newRow("booking list, title at 0, 0") << int(BookingList) << "LbStaticText1" << QPoint(0, 0);
    QTest::newRow("booking list, grid at 0, 84") << int(BookingList) << "TABACC" << QPoint(0, 89);
    QTest::newRow("configuration, title at 0, 0") << int(Configuration) << "TITOLO" << QPoint(0, 0);
    QTest::newRow("configuration, caption at 0, 2") << int(Configuration) << "lblMODALITAMCTC" << QPoint(0, 3);
}

void TestScreenScaling::controlAtLeftZeroKeepsItsPlace()
{
    QFETCH(int, screen);
    QFETCH(QString, control);
    QFETCH(QPoint, place);
    CHECKED(withScreen(Screen(screen), false, k1920, [&](QWidget& form) { QCOMPARE(named(form, control)->pos(), place); }));
}

QTEST_MAIN(TestScreenScaling)
#include "tst_ScreenScaling.moc"
