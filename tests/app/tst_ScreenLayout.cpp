/*
 * Checks how FormScaler, given one rule set per station screen, moves, sizes and re-fonts the
 * controls of a synthetic form designed at 800 x 600 when it is resized, and how the brand chosen
 * in TStationState colours its buttons. Screen builds the form with one control of each kind,
 * show() attaches the scaler with the rules from rulesFor(), and resize() waits until the scaler
 * reports the new size, so each test calls show() before resize(). Fields set on Screen::state
 * before show(), such as TEXTPERMIN and programmaMIRANDEL, steer the rules. Further tests check
 * the error log for impossible sizes and the brand pictures, and save before-and-after
 * screenshots.
 */
#include "LbButton.h"
#include "LbStaticText.h"
#include "Looks.h"
#include "NumDisplay.h"
#include "PictureBox.h"
#include "ErrorGuard.h"
#include "ScreenLayout.h"
#include "StationState.h"
#include "TestScreenLayout.h"
#include "station_database.h"

#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

class TestScreenLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void geometryAndFonts_data();
    void geometryAndFonts();
    void controlsStayInsideTheWindow_data();
    void controlsStayInsideTheWindow();
    void ratioFontsMultiplyAgainOnEachEnlargement_data();
    void ratioFontsMultiplyAgainOnEachEnlargement();
    void mainMenuButtonsShareOnePercentage();
    void mainMenuFittingStopsAtTheFloor();
    void mainMenuWithoutPercentageKeepsButtonFonts();
    void brandsPaintTheirColours_data();
    void brandsPaintTheirColours();
    void testScreenLeavesTag99AloneAndKeepsDesignColours();
    void testScreenFitsStaticTextsWithFivePixelsToSpare();
    void numericPanelFitsItsOwnLabels();
    void geometryFailureGoesToTheErrorLog();
    void brandLogosLoad();
    void backgroundPicturesAreDarkInTheBrandsColours();
    void lookBeforeAndAfter();

private:
    // Folder that lookBeforeAndAfter() saves its screenshots into; initTestCase() creates it.
    QString m_shots;
};

namespace {

// The size every synthetic control is placed for; the expected rectangles below are these
// coordinates multiplied by the window's growth from it.
const QSize kDesign(800, 600);

enum Layout { MainMenu, Configuration, DataEntry, BookingList, TestScreen };

// Returns the rule set of the chosen screen; all but the test screen take the shared state, so its
// fields must be set before show() builds the rules. The trailing empty set is reached only by a
// value outside the enum.
ScaleRules rulesFor(Layout layout, TStationState& state)
{
    switch (layout) {
    case MainMenu: return mainMenuLayout(state);
    case Configuration: return configurationLayout(state);
    case DataEntry: return dataEntryLayout(state);
    case BookingList: return bookingListLayout(state);
    case TestScreen: return testScreenLayout();
    }
    return {};
}

// Names, places and optionally re-fonts a widget, returning it so calls can chain; a fontPixels of
// 0 or less keeps the inherited font, as TWO, the panels and LAMP do.
template <class W>
W* place(W* w, const char* name, const QRect& rect, int fontPixels = 0)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(rect);
    if (fontPixels > 0) {
        QFont f = w->font();
        f.setPixelSize(fontPixels);
        w->setFont(f);
    }
    return w;
}

// Static texts start at 20 px, the value the data-entry and booking-list traces multiply from (20
// -> 22 -> 24).
LbStaticText* staticText(QWidget* parent, const char* name, const QRect& rect, const QString& caption)
{
    auto* t = place(new LbStaticText(parent), name, rect, 20);
    t->setCaption(caption);
    return t;
}

// Buttons start at 21 px, the font that rows such as "config 1024 button keeps font" expect
// unchanged.
LbButton* button(QWidget* parent, const char* name, const QRect& rect, const QString& caption)
{
    auto* b = place(new LbButton(caption, parent), name, rect, 21);
    b->setColor(QColor(0, 160, 0));   // design colours, kept where buttons are not painted
    b->setFontColor(Qt::yellow);
    return b;
}

// A synthetic screen designed at 800 x 600 with one control of each kind.
struct Screen {
    // Handed by reference to the rules in show(), so tests set its brand and percentage fields
    // before calling show().
    TStationState state;
    QWidget form;

    Screen()
    {
        form.resize(kDesign);
        form.setAutoFillBackground(true);
        staticText(&form, "TITLE", QRect(103, 41, 300, 30), QStringLiteral("Menu Principale"));
        // Narrow and tall, so in the main menu its font follows 30 % of the width (72 x 0.3 = 21.6
        // -> 22 at 1920 x 1080) rather than 70 % of its 216 px height.
        staticText(&form, "TALL", QRect(30, 100, 30, 120), QStringLiteral("A"));
        // Left 0 and top 1 probe the truncation edge: at 1920 x 1080 the top 1 x 1.8 = 1.8 stays 1
        // in the main menu.
        staticText(&form, "ZERO", QRect(0, 1, 100, 20), QStringLiteral("0"));
        // Left and top of 2 show truncation against rounding: 2 x 1.28 = 2.56 is 2 in the main
        // menu and 3 in the configuration screen.
        place(new QLabel(QStringLiteral("2"), &form), "TWO", QRect(2, 2, 50, 20));
        auto* panel = place(new QFrame(&form), "PANEL", QRect(400, 150, 380, 300));
        button(panel, "BTN1", QRect(21, 5, 331, 57), QStringLiteral("TEST SCARICO - (F1)"));
        button(panel, "BTN2", QRect(21, 65, 331, 57), QStringLiteral("TEST UFFICIALE - (F2)"));
        // Sits hidden at PANEL's place, so scaling and brand painting are also checked on a button
        // that is not visible.
        auto* hidden = place(new QFrame(&form), "PANEL2", QRect(400, 150, 380, 300));
        button(hidden, "BTN3", QRect(21, 5, 331, 57), QStringLiteral("CALIBRAZIONE - (F2)"));
        hidden->hide();
        place(new QLineEdit(QStringLiteral("12345"), &form), "EDIT", QRect(1, 481, 200, 24), 14);
        auto* labeled = place(new QLineEdit(QStringLiteral("VKR"), &form), "LABELED", QRect(220, 481, 170, 24), 14);
        // The buddy is the only difference between LABELED and EDIT; the configuration rows expect
        // 65 % of the height for LABELED against 70 % for EDIT.
        place(new QLabel(QStringLiteral("Marca"), &form), "LABEL", QRect(220, 460, 100, 18))->setBuddy(labeled);
        auto* combo = place(new QComboBox(&form), "COMBO", QRect(410, 481, 150, 24), 14);
        combo->addItems({QStringLiteral("AUTOMATICO"), QStringLiteral("MANUALE")});
        auto* grid = place(new QTableWidget(3, 2, &form), "GRID", QRect(20, 330, 350, 130), 14);
        // A default section size cannot go below the minimum, so lowering it lets rows start at 20
        // px, the start of the booking-list trace 20 -> 22 -> 24.
        grid->verticalHeader()->setMinimumSectionSize(5);
        grid->verticalHeader()->setDefaultSectionSize(20);
        grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("AB123CD")));
        auto* display = place(new TNumDisplay(&form), "DISPLAY", QRect(600, 40, 180, 90));
        display->setTestoCaption(QStringLiteral("Opacità"));
        display->setValoreCaption(QStringLiteral("0.42"));
        auto* lamp = place(new QLabel(QStringLiteral("TX"), &form), "LAMP", QRect(600, 520, 40, 40));
        lamp->setProperty("tag", kTagLeftAlone);
    }

    template <class W = QWidget>
    W* get(const char* name) const
    {
        // findChild searches at any depth, so buttons inside the panels are found by name too.
        W* w = form.findChild<W*>(QString::fromLatin1(name));
        Q_ASSERT(w);
        return w;
    }

    // Shows the form and hooks the rules in, as a screen does after building its controls.
    bool show(Layout layout)
    {
        scaler = new FormScaler(&form, rulesFor(layout, state));
        form.show();
        return QTest::qWaitForWindowExposed(&form);
    }

    // Waits up to 2 s until the scaler reports having laid out for exactly this size; the result
    // must be checked, since false means the scaler never caught up and the form may be
    // half-scaled.
    [[nodiscard]] bool resize(const QSize& size)
    {
        form.resize(size);
        return QTest::qWaitFor([&] { return scaler->lastSize() == size; }, 2000);
    }

    FormScaler* scaler = nullptr;
};

// True when the font's line height and the width of the control's text each fit inside the widget
// less the margin; the margin is taken once per dimension, not per side.
bool fits(const QWidget* w, int margin)
{
    const QFontMetrics metrics(w->font());
    return metrics.height() <= w->height() - margin
        && metrics.horizontalAdvance(controlText(w)) <= w->width() - margin;
}

} // namespace

void TestScreenLayout::initTestCase()
{
    // The screenshots land next to the test executable; mkpath also succeeds when the folder
    // already exists.
    m_shots = QCoreApplication::applicationDirPath() + QStringLiteral("/layout-screens");
    QDir().mkpath(m_shots);
}

void TestScreenLayout::geometryAndFonts_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("font");   // 0: not checked here

    // From 800 x 600: 1024 x 768 is 28 % (x 1.28) both ways; 1920 x 1080 is
    // 140 % and 80 % (x 2.4 and x 1.8, the smaller 1.8).
    const QSize small(1024, 768), large(1920, 1080);
    const auto row = [](const char* name, Layout l, QSize s, const char* c, QRect r, int font) {
        QTest::newRow(name) << int(l) << s << QString::fromLatin1(c) << r << font;
    };
    // Main menu: left and top truncated; static text 70 % of its height.
    row("menu 1024 title", MainMenu, small, "TITLE", {131, 52, 384, 38}, 27);
    row("menu 1920 title", MainMenu, large, "TITLE", {247, 73, 720, 54}, 38);
    row("menu 1920 tall text: 30 % of width", MainMenu, large, "TALL", {72, 180, 72, 216}, 22);
    row("menu 1024 left 2 truncated", MainMenu, small, "TWO", {2, 2, 64, 26}, 0);
    row("menu 1920 left 2 truncated", MainMenu, large, "TWO", {4, 3, 120, 36}, 0);
    row("menu 1920 left 0 top 1 keep", MainMenu, large, "ZERO", {0, 1, 240, 36}, 25);
    // BTN1 is scaled inside PANEL: its left 21 x 1.28 = 26.88 truncates to 26, while its width 331
    // x 1.28 = 423.68 becomes 424, so only the left and top are cut.
    row("menu 1024 button in panel", MainMenu, small, "BTN1", {26, 6, 424, 73}, 0);
    row("menu 1024 edit keeps font", MainMenu, small, "EDIT", {1, 615, 256, 31}, 14);
    row("menu 1920 grid", MainMenu, large, "GRID", {48, 594, 840, 234}, 14);
    // Configuration: rounded; 50 % for texts, 65 % labelled edits and combos, 70 % edits.
    row("config 1024 title", Configuration, small, "TITLE", {132, 52, 384, 38}, 19);
    row("config 1920 title", Configuration, large, "TITLE", {247, 74, 720, 54}, 27);
    row("config 1024 left 2 rounded", Configuration, small, "TWO", {3, 3, 64, 26}, 0);
    row("config 1920 edit", Configuration, large, "EDIT", {1, 866, 480, 43}, 30);
    row("config 1024 edit", Configuration, small, "EDIT", {1, 616, 256, 31}, 22);
    // LABELED gets 65 % of its 31 px height (20.15 -> 20), where the plain EDIT gets 70 % (21.7 ->
    // 22).
    row("config 1024 labelled edit", Configuration, small, "LABELED", {282, 616, 218, 31}, 20);
    row("config 1920 labelled edit", Configuration, large, "LABELED", {528, 866, 408, 43}, 28);
    row("config 1024 combo", Configuration, small, "COMBO", {525, 616, 192, 31}, 20);
    row("config 1920 combo", Configuration, large, "COMBO", {984, 866, 360, 43}, 28);
    row("config 1024 button keeps font", Configuration, small, "BTN1", {27, 6, 424, 73}, 21);
    // Data entry: ratios, rounded; texts, combos and edits multiplied by the smaller ratio.
    row("entry 1024 title", DataEntry, small, "TITLE", {132, 52, 384, 38}, 26);
    row("entry 1920 title", DataEntry, large, "TITLE", {247, 74, 720, 54}, 36);
    row("entry 1024 edit", DataEntry, small, "EDIT", {1, 616, 256, 31}, 18);
    row("entry 1920 labelled edit is an edit", DataEntry, large, "LABELED", {528, 866, 408, 43}, 25);
    row("entry 1920 combo", DataEntry, large, "COMBO", {984, 866, 360, 43}, 25);
    row("entry 1920 grid keeps font", DataEntry, large, "GRID", {48, 594, 840, 234}, 14);
    // Booking list: texts and the grid multiplied.
    row("list 1024 title", BookingList, small, "TITLE", {132, 52, 384, 38}, 26);
    // The grid font is 14 x 1.28 = 17.92 -> 18, and its height 130 x 1.28 = 166.4 -> 166.
    row("list 1024 grid", BookingList, small, "GRID", {26, 422, 448, 166}, 18);
    row("list 1920 grid", BookingList, large, "GRID", {48, 594, 840, 234}, 25);
    row("list 1920 edit keeps font", BookingList, large, "EDIT", {1, 866, 480, 43}, 14);
    // Test screen: truncated; buttons 40 % of height, the combo 60 %.
    row("test 1024 button", TestScreen, small, "BTN1", {26, 6, 424, 73}, 29);
    row("test 1920 button", TestScreen, large, "BTN1", {50, 9, 794, 103}, 41);
    // Truncation puts the combo's left at 524 (410 x 1.28 = 524.8); its font is 60 % of 31 = 18.6
    // -> 19.
    row("test 1024 combo", TestScreen, small, "COMBO", {524, 615, 192, 31}, 19);
    row("test 1920 combo", TestScreen, large, "COMBO", {984, 865, 360, 43}, 26);
    row("test 1920 edit keeps font", TestScreen, large, "EDIT", {1, 865, 480, 43}, 14);
    // The numeric panel is placed like any control.
    row("menu 1024 panel", MainMenu, small, "DISPLAY", {768, 51, 230, 115}, 0);
    row("test 1920 panel", TestScreen, large, "DISPLAY", {1440, 72, 432, 162}, 0);
}

void TestScreenLayout::geometryAndFonts()
{
    QFETCH(int, layout);
    QFETCH(QSize, size);
    QFETCH(QString, control);
    QFETCH(QRect, rect);
    QFETCH(int, font);

    Screen screen;
    QVERIFY(screen.show(Layout(layout)));
    QVERIFY(screen.resize(size));
    const QWidget* w = screen.get(control.toLatin1().constData());
    QCOMPARE(w->geometry(), rect);
    if (font > 0)
        QCOMPARE(w->font().pixelSize(), font);
}

void TestScreenLayout::controlsStayInsideTheWindow_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QSize>("size");
    for (const auto& [name, layout] : {std::pair{"menu", MainMenu}, {"config", Configuration},
                                       {"entry", DataEntry}, {"list", BookingList}, {"test", TestScreen}})
        for (const QSize& size : {kDesign, QSize(1024, 768), QSize(1920, 1080)})
            QTest::addRow("%s %dx%d", name, size.width(), size.height()) << int(layout) << size;
}

void TestScreenLayout::controlsStayInsideTheWindow()
{
    QFETCH(int, layout);
    QFETCH(QSize, size);
    Screen screen;
    QVERIFY(screen.show(Layout(layout)));
    QVERIFY(screen.resize(size));
    const QRect window(QPoint(), size);
    for (const QWidget* w : screen.form.findChildren<QWidget*>()) {
        // Skips unnamed widgets, Qt's own qt_ children and anything that is a window of its own,
        // since none of these is placed on the form.
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")) || w->isWindow())
            continue;
        // mapTo gives a control inside a panel its position on the form, so nested buttons are
        // checked against the window too.
        const QRect onForm(w->mapTo(&screen.form, QPoint()), w->size());
        QVERIFY2(window.contains(onForm), qPrintable(w->objectName()));
    }
}

void TestScreenLayout::ratioFontsMultiplyAgainOnEachEnlargement_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("control");
    QTest::newRow("data entry text") << int(DataEntry) << "TITLE";
    QTest::newRow("booking list text") << int(BookingList) << "TITLE";
}

void TestScreenLayout::ratioFontsMultiplyAgainOnEachEnlargement()
{
    QFETCH(int, layout);
    QFETCH(QString, control);
    Screen screen;
    QVERIFY(screen.show(Layout(layout)));
    const QWidget* w = screen.get(control.toLatin1().constData());
    // Starts from the 20 px design font; 880 x 660 is 10 % larger both ways, giving 22.
    QCOMPARE(w->font().pixelSize(), 20);
    QVERIFY(screen.resize(QSize(880, 660)));
    QCOMPARE(w->font().pixelSize(), 22);
    QVERIFY(screen.resize(QSize(968, 726)));   // 10 % again: 24.2
    QCOMPARE(w->font().pixelSize(), 24);
    if (layout == BookingList)
        QCOMPARE(screen.get<QTableWidget>("GRID")->rowHeight(0), 24);   // 20 -> 22 -> 24.2
}

void TestScreenLayout::mainMenuButtonsShareOnePercentage()
{
    Screen screen;
    screen.state.TEXTPERMIN = 255;   // after the start-up
    QVERIFY(screen.show(MainMenu));
    for (const QSize& size : {QSize(1024, 768), QSize(1920, 1080)}) {
        QVERIFY(screen.resize(size));
        const int percent = screen.state.TEXTPERMIN;
        // The resize replaces 255 with one shared percentage, above kFitFloorPercent and below
        // 100.
        QVERIFY(percent > kFitFloorPercent && percent < 100);
        for (const LbButton* b : screen.form.findChildren<LbButton*>()) {
            // Each button's font is that percentage of its own height, rounded half to even, and
            // must still leave 10 px of room each way.
            QCOMPARE(b->font().pixelSize(), roundHalfEven(b->height() * percent / 100.0));
            QVERIFY2(fits(b, 10), qPrintable(b->objectName()));
        }
    }
}

void TestScreenLayout::mainMenuFittingStopsAtTheFloor()
{
    Screen screen;
    screen.state.TEXTPERMIN = 255;
    screen.get("BTN2")->setGeometry(21, 65, 331, 4);   // never fits its 10 px margin
    QVERIFY(screen.show(MainMenu));
    QVERIFY(screen.resize(QSize(1920, 1080)));
    // One unfittable button drags the shared percentage down to the floor, and the others follow:
    // BTN1 at 103 px (57 x 1.8 = 102.6) gets 5 % of it, 5.15 -> 5.
    QCOMPARE(screen.state.TEXTPERMIN, kFitFloorPercent);
    QCOMPARE(screen.get("BTN1")->font().pixelSize(), roundHalfEven(103 * 5 / 100.0));
}

void TestScreenLayout::mainMenuWithoutPercentageKeepsButtonFonts()
{
    Screen screen;   // TEXTPERMIN still 0: the start-up stopped early
    QVERIFY(screen.show(MainMenu));
    QVERIFY(screen.resize(QSize(1920, 1080)));
    QCOMPARE(screen.state.TEXTPERMIN, 0);
    for (const LbButton* b : screen.form.findChildren<LbButton*>())
        QVERIFY2(fits(b, 10), qPrintable(b->objectName()));   // each keeps its own fitted font
    QVERIFY(screen.resize(QSize(1921, 1081)));   // too small a change: only the shared step
    for (const LbButton* b : screen.form.findChildren<LbButton*>())
        QVERIFY(b->font().pixelSize() > 1);
}

void TestScreenLayout::brandsPaintTheirColours_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("alternate");
    for (const auto& [name, layout] : {std::pair{"menu", MainMenu}, {"config", Configuration},
                                       {"entry", DataEntry}, {"list", BookingList}})
        for (const bool alternate : {false, true})
            QTest::addRow("%s %s", name, alternate ? kBrandAlternate : kBrandDefault) << int(layout) << alternate;
}

void TestScreenLayout::brandsPaintTheirColours()
{
    QFETCH(int, layout);
    QFETCH(bool, alternate);
    Screen screen;
    // Selects the alternate brand; it is set before show(), where the rules take the state.
    screen.state.programmaMIRANDEL = alternate;
    QVERIFY(screen.show(Layout(layout)));
    QVERIFY(screen.resize(QSize(1920, 1080)));
    const looks::BrandButtonColours expected = looks::brandButtonColours(alternate);
    // BTN3 sits on the hidden panel, so the brand colours must reach controls that are not visible
    // as well.
    for (const char* name : {"BTN1", "BTN3"}) {
        const auto* b = screen.get<LbButton>(name);
        QCOMPARE(b->color(), expected.color);
        QCOMPARE(b->lightColor(), expected.lightColor);
        QCOMPARE(b->hotTrackColor(), expected.hotTrackColor);
        QCOMPARE(b->fontColor(), expected.fontColor);
    }
    // Pins two of the brand colours to fixed values, so the test does not pass merely because the
    // buttons and brandButtonColours() changed together.
    QCOMPARE(expected.color, alternate ? QColor(192, 192, 192) : QColor(0, 64, 128));
    QCOMPARE(expected.hotTrackColor, alternate ? QColor(255, 255, 0) : QColor(0, 106, 213));
}

void TestScreenLayout::testScreenLeavesTag99AloneAndKeepsDesignColours()
{
    Screen screen;
    QVERIFY(screen.show(TestScreen));
    QVERIFY(screen.resize(QSize(1920, 1080)));
    // LAMP's kTagLeftAlone tag keeps its design rectangle even at 1920 x 1080.
    QCOMPARE(screen.get("LAMP")->geometry(), QRect(600, 520, 40, 40));
    // The test screen does not paint the brand: BTN1 keeps the green and yellow that button() gave
    // it.
    QCOMPARE(screen.get<LbButton>("BTN1")->color(), QColor(0, 160, 0));
    QCOMPARE(screen.get<LbButton>("BTN1")->fontColor(), QColor(Qt::yellow));
}

void TestScreenLayout::testScreenFitsStaticTextsWithFivePixelsToSpare()
{
    Screen screen;
    QVERIFY(screen.show(TestScreen));
    for (const QSize& size : {QSize(1024, 768), QSize(1920, 1080)}) {
        QVERIFY(screen.resize(size));
        for (const char* name : {"TITLE", "TALL", "ZERO"}) {
            const QWidget* t = screen.get(name);
            QVERIFY2(fits(t, 5), name);
            QVERIFY(t->font().pixelSize() <= t->height());
        }
    }
    // "Menu Principale" at 100 % of 38 px is far wider than 384 - 5: it had to shrink.
    QVERIFY(screen.get("TITLE")->font().pixelSize() < screen.get("TITLE")->height());
}

void TestScreenLayout::numericPanelFitsItsOwnLabels()
{
    for (const Layout layout : {MainMenu, Configuration, TestScreen}) {
        Screen screen;
        QVERIFY(screen.show(layout));
        QVERIFY(screen.resize(QSize(1920, 1080)));
        const auto* display = screen.get<TNumDisplay>("DISPLAY");
        // The caption label takes the top third of the panel inside a 1 px border: at 1920 x 1080
        // the 432 x 162 panel gives (1, 1, 430, 54) and a font of 70 % of 54 = 37.8 -> 38.
        const QRect caption(1, 1, display->width() - 2, display->height() / 3);
        QCOMPARE(display->lbTesto()->geometry(), caption);
        QCOMPARE(display->lbTesto()->font().pixelSize(), roundHalfEven(caption.height() * 0.7));
    }
}

void TestScreenLayout::geometryFailureGoesToTheErrorLog()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Runs inside a temporary folder, so the log written to the current folder lands there and is
    // read back below.
    const ScopedCurrentDir here(dir.path());
    TStationState state;
    QWidget form;
    form.resize(100, 100);
    auto* wide = staticText(&form, "WIDE", QRect(0, 10, 200, 20), QStringLiteral("x"));
    FormScaler scaler(&form, mainMenuLayout(state));
    // Collects general error reports while in scope; this failure must raise none and go only to
    // the log.
    ScopedGeneralErrorReport noBoxes;
    // The width grows 160,000 times (16,000,000 / 100), so WIDE would need 32,000,000 px, above
    // Qt's widget size limit of 16,777,215; the height only doubles.
    scaler.scaleTo(QSize(16'000'000, 200));   // 200 px would pass the largest widget size

    // The failing control keeps its old geometry rather than taking a partial one.
    QCOMPARE(wide->geometry(), QRect(0, 10, 200, 20));
    // The log is named after the executable with ".LOG" appended and sits in the current folder.
    QFile log(dir.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName() + ".LOG"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString line = QString::fromLatin1(log.readAll());
    QVERIFY2(line.contains(QLatin1String("Dimensione fuori dei limiti (")) && line.contains(QLatin1String(")-WIDE")),
             qPrintable(line));
    QVERIFY(noBoxes.reported.isEmpty());
}

void TestScreenLayout::brandLogosLoad()
{
    for (const bool alternate : {false, true}) {
        PictureBox logo;
        // Both logos are 560 x 120 pictures, drawn here into a 568 x 115 box on the brand's form
        // colour.
        QVERIFY(logo.setSource(brandLogo(alternate)));
        QCOMPARE(logo.pictureSize(), QSize(560, 120));
        logo.resize(568, 115);
        logo.setAutoFillBackground(true);
        QPalette p = logo.palette();
        p.setColor(QPalette::Window, looks::brandFormColor(alternate));
        logo.setPalette(p);
        const QImage image = logo.grab().toImage();
        // A white wordmark and the brand's accent on the form colour.
        const QColor accent = alternate ? QColor(255, 255, 0) : QColor(166, 202, 240);
        int white = 0, accented = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // A pixel counts as near a colour when its red, green and blue differences add up
                // to less than 30.
                const auto near = [&](const QColor& to) {
                    return qAbs(c.red() - to.red()) + qAbs(c.green() - to.green()) + qAbs(c.blue() - to.blue()) < 30;
                };
                white += near(Qt::white);
                accented += near(accent);
            }
        QVERIFY2(white > 5000, qPrintable(QString::number(white)));
        QVERIFY2(accented > 300, qPrintable(QString::number(accented)));
    }
    // The two brands must not point at the same logo.
    QVERIFY(brandLogo(false) != brandLogo(true));
}

void TestScreenLayout::backgroundPicturesAreDarkInTheBrandsColours()
{
    const QString folder = sourceRoot() + "/forms/pictures/";
    for (const bool alternate : {false, true}) {
        const QImage picture(folder + (alternate ? "SFONDOA.BMP" : "SFONDO.BMP"));
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.size(), QSize(563, 599));
        qint64 red = 0, green = 0, blue = 0;
        // Samples every 7th pixel both ways; n below is the number of samples: 563 gives 81
        // columns and 599 gives 86 rows, 6,966 in all.
        for (int y = 0; y < picture.height(); y += 7)
            for (int x = 0; x < picture.width(); x += 7) {
                const QColor c = picture.pixelColor(x, y);
                red += c.red();
                green += c.green();
                blue += c.blue();
            }
        const qint64 n = qint64((picture.width() + 6) / 7) * ((picture.height() + 6) / 7);
        // The mean of red + green + blue per sample must stay under 240, which is each channel
        // averaging under 80.
        QVERIFY2((red + green + blue) / n < 3 * 80, "a dark picture");
        // The alternate brand's picture leans green, the default's blue.
        if (alternate)
            QVERIFY(green > blue && green > red);
        else
            QVERIFY(blue > green && blue > red);
    }
}

void TestScreenLayout::lookBeforeAndAfter()
{
    for (const bool alternate : {false, true}) {
        Screen screen;
        screen.state.TEXTPERMIN = 255;
        screen.state.programmaMIRANDEL = alternate;
        QPalette p = screen.form.palette();
        p.setColor(QPalette::Window, looks::brandFormColor(alternate));
        screen.form.setPalette(p);
        // Added before show(), like the designed controls, so both screenshots include a logo in
        // the brand's colours.
        auto* logo = place(new PictureBox(&screen.form), "LOGO", QRect(2, 230, 280, 60));
        logo->setSource(brandLogo(alternate));
        const QString brand = QLatin1String(alternate ? kBrandAlternate : kBrandDefault);
        QVERIFY(screen.show(MainMenu));
        // Saves each brand's look at the design size and then at 1920 x 1080 into m_shots for
        // inspection; only the saving itself is checked.
        QVERIFY(screen.form.grab().save(m_shots + "/synthetic-" + brand + "-800x600.png"));
        QVERIFY(screen.resize(QSize(1920, 1080)));
        QVERIFY(screen.form.grab().save(m_shots + "/synthetic-" + brand + "-1920x1080.png"));
    }
}

QTEST_MAIN(TestScreenLayout)
#include "tst_ScreenLayout.moc"
