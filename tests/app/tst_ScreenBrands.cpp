// The station screens in the colours and pictures of the station's brand,
// at their design size (where nothing is rescaled) as at 1920 x 1080.
#include "CheckedHelpers.h"
#include "LbButton.h"
#include "PictureBox.h"

#include "screen_station.h"

#include <QtTest>

using namespace screen_station;

class TestScreenBrands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buttonsTakeTheBrandsColours_data();
    void buttonsTakeTheBrandsColours();
    void mainMenuShowsItsBrandsLogo_data();
    void mainMenuShowsItsBrandsLogo();
};

void TestScreenBrands::buttonsTakeTheBrandsColours_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<bool>("alternate");
    QTest::addColumn<QSize>("size");
    for (int screen : {MainMenu, BookingList, DataEntry, Configuration})
        for (bool alternate : {false, true})
            for (const QSize& size : {kDesignSize, k1920})
                QTest::addRow("%s, %s brand, %s", kScreenNames[screen], qPrintable(brandName(alternate)),
                              size.isValid() ? "1920x1080" : "design")
                    << screen << alternate << size;
}

// Also at the design size, where nothing is scaled: the brand is painted at
// every showing.
void TestScreenBrands::buttonsTakeTheBrandsColours()
{
    QFETCH(int, screen);
    QFETCH(bool, alternate);
    QFETCH(QSize, size);
    const ButtonColours& expected = alternate ? kAlternateBrand : kDefaultBrand;
    CHECKED(withScreen(Screen(screen), alternate, size, [&](QWidget& form) {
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

void TestScreenBrands::mainMenuShowsItsBrandsLogo_data()
{
    QTest::addColumn<bool>("alternate");
    QTest::newRow("default brand") << false;
    QTest::newRow("alternate brand") << true;
}

void TestScreenBrands::mainMenuShowsItsBrandsLogo()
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

QTEST_MAIN(TestScreenBrands)
#include "tst_ScreenBrands.moc"
