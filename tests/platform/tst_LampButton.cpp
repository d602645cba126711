/*
 * Renders a LampButton at 90 x 28 into an image and samples its pixels to check where its picture
 * and its colour are drawn. It also checks that a picture set with a name keeps that name until a
 * picture is set without one.
 */
#include "LampButton.h"

#include <QtTest>

namespace {

QPixmap solid(const QColor& colour)
{
    QPixmap p(32, 32);
    p.fill(colour);
    return p;
}

// Sizes the lamp to 90 x 28 before grabbing, so the sampled points (14, 14) and (86, 14) fall in
// its left part and near its right edge.
QImage picture(LampButton& lamp)
{
    lamp.resize(90, 28);
    return lamp.grab().toImage();
}

} // namespace

class TestLampButton : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pictureOnTheLeft();
    void faceTakesItsColour();
    void pictureKeepsItsName();
};

void TestLampButton::pictureOnTheLeft()
{
    LampButton lamp;
    lamp.setColor(QColor(0, 30, 60));
    lamp.setPicture(solid(QColor(0, 200, 0)));
    QCOMPARE(picture(lamp).pixelColor(14, 14), QColor(0, 200, 0));

    lamp.setPicture(solid(QColor(200, 0, 0)));
    QCOMPARE(picture(lamp).pixelColor(14, 14), QColor(200, 0, 0));

    lamp.setPicture(QPixmap());
    QVERIFY(picture(lamp).pixelColor(14, 14) != QColor(200, 0, 0));
}

void TestLampButton::faceTakesItsColour()
{
    LampButton lamp;
    lamp.setColor(QColor(0, 128, 64));
    const QColor face = picture(lamp).pixelColor(86, 14);
    QVERIFY2(face.green() > face.red() + 60 && face.green() > face.blue(), qPrintable(face.name()));
}

void TestLampButton::pictureKeepsItsName()
{
    LampButton lamp;
    lamp.setPicture(QStringLiteral("verde.png"), solid(Qt::green));
    QCOMPARE(lamp.pictureName(), QStringLiteral("verde.png"));
    lamp.setPicture(solid(Qt::red));
    QCOMPARE(lamp.pictureName(), QString());
}

QTEST_MAIN(TestLampButton)
#include "tst_LampButton.moc"
