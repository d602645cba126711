// What the four station screens show, as the operator sees it at their design
// size and at 800 x 600, 1024 x 768, 1280 x 1024 and 1920 x 1080, in both
// brands: every control inside its window, every text whole, every push
// button in the brand's colours. A picture of each goes to "screens-pictures"
// beside the test program.
#include "CheckedHelpers.h"
#include "LbButton.h"
#include "ScreenChecks.h"

#include "screen_station.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QtTest>
#include <algorithm>

using namespace screen_station;

class TestScreenTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyScreenShowsItsTextsWhole_data();
    void everyScreenShowsItsTextsWhole();
    void fuelListOpensWhole();
};

void TestScreenTexts::everyScreenShowsItsTextsWhole_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<bool>("alternate");
    QTest::addColumn<QSize>("size");
    for (int screen : {MainMenu, BookingList, DataEntry, Configuration}) {
        for (bool alternate : {false, true}) {
            const QSize design = kDesignSizes[screen];
            QList<QSize> sizes(std::begin(kStationSizes), std::end(kStationSizes));
            if (!sizes.contains(design))
                sizes.prepend(design);
            for (const QSize& size : sizes)
                QTest::addRow("%s, %s brand, %dx%d%s", kScreenNames[screen], qPrintable(brandName(alternate)),
                              size.width(), size.height(), size == design ? " (design)" : "")
                    << screen << alternate << (size == design ? kDesignSize : size);
        }
    }
}

// Each screen as the operator sees it (the main menu with each of its panels,
// the configuration with each of its panels), with a picture of each.
void TestScreenTexts::everyScreenShowsItsTextsWhole()
{
    QFETCH(int, screen);
    QFETCH(bool, alternate);
    QFETCH(QSize, size);
    const QSize shown = size.isValid() ? size : kDesignSizes[screen];
    const QString suffix = QStringLiteral("-%1-%2x%3").arg(brandName(alternate)).arg(shown.width()).arg(shown.height());
    const ButtonColours& brand = alternate ? kAlternateBrand : kDefaultBrand;
    QStringList faults;
    const auto look = [&](QWidget& form, const QString& name) {
        for (const LbButton* b : form.findChildren<LbButton*>()) {
            if (b->color() != brand.color || b->fontColor() != brand.fontColor)
                faults << b->objectName() + QStringLiteral(" is not in the brand's colours");
        }
        faults << layoutFaults(form);
        CHECKED(savePicture(form, name + suffix));
    };
    CHECKED(withScreen(Screen(screen), alternate, size, [&](QWidget& form) {
        switch (screen) {
        case MainMenu:
            CHECKED(look(form, QStringLiteral("main-menu")));
            static_cast<TFORMINIZIALE&>(form).SERVICE->click();
            CHECKED(look(form, QStringLiteral("service-menu")));
            break;
        case BookingList:
            CHECKED(look(form, QStringLiteral("booking-list")));
            break;
        case DataEntry:
            CHECKED(look(form, QStringLiteral("data-entry")));
            break;
        case Configuration:
            CHECKED(look(form, QStringLiteral("configuration")));
            static_cast<TFORMCONFIGURAZIONE&>(form).LbButton1Click();
            CHECKED(look(form, QStringLiteral("configuration-letterhead")));
            break;
        }
    }));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// The fuel list of the data entry opened by a click on the box's arrow, on a
// station of the alternate brand at the data entry's design size: the list
// is as wide as its longest fuel. The picture shows the list over the screen.
void TestScreenTexts::fuelListOpensWhole()
{
    CHECKED(withScreen(DataEntry, true, kDesignSize, [](QWidget& form) {
        auto* fuel = named<QComboBox>(form, "CBALIMENTAZIONE1");
        QStyleOptionComboBox option;
        option.initFrom(fuel);
        option.editable = fuel->isEditable();
        const QRect arrow = fuel->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, fuel);
        const screen_checks::QuietPopups quiet;
        QTest::mouseClick(fuel, Qt::LeftButton, {}, arrow.center());
        QAbstractItemView* list = fuel->view();
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(fuel->count(), 3);
        QStringList cut;
        for (int i = 0; i < fuel->count(); ++i) {
            const QModelIndex item = fuel->model()->index(i, 0);
            if (screen_checks::itemNeed(list, item) > list->visualRect(item).width())
                cut << fuel->itemText(i);
        }
        CHECKED(savePicture(withOpenList(form, fuel), QStringLiteral("data-entry-fuel-list-alternate-1024x768")));
        fuel->hidePopup();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String(", "))));
    }));
}

QTEST_MAIN(TestScreenTexts)
#include "tst_ScreenTexts.moc"
