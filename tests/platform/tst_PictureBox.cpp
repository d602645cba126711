/*
 * Tests PictureBox: a source file loads as an SVG drawing or as a bitmap, is scaled to fit the box
 * with its proportions kept, and is centred. An unreadable source fails and leaves the box empty.
 * Files go into one temporary directory that lasts as long as the test object.
 */
#include "PictureBox.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestPictureBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void drawingStretchedInProportionAndCentred_data();
    void drawingStretchedInProportionAndCentred();
    void bitmapFromFile();
    void unreadableSourcesLeaveItEmpty_data();
    void unreadableSourcesLeaveItEmpty();

private:
    QTemporaryDir m_dir;
};

namespace {

// A red drawing 200 x 100.
const QByteArray kDrawing = R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100">
<rect width="200" height="100" fill="#ff0000"/></svg>)";

// Returns the written file's path, or an empty string if the file can't be opened or is written
// short, which then makes setSource fail.
QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& data)
{
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        return {};
    return f.fileName();
}

} // namespace

void TestPictureBox::drawingStretchedInProportionAndCentred_data()
{
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QRect>("picture");
    // A 200 x 100 drawing in a 400 x 100 box scales by min(2, 1) = 1 and sits at x = (400 - 200) /
    // 2 = 100. In a 100 x 300 box it scales by 0.5 to 100 x 50 at y = (300 - 50) / 2 = 125. In a
    // 400 x 200 box it doubles and fills the box.
    QTest::newRow("wider box: centred across") << QSize(400, 100) << QRect(100, 0, 200, 100);
    QTest::newRow("taller box: centred down") << QSize(100, 300) << QRect(0, 125, 100, 50);
    QTest::newRow("grown in proportion") << QSize(400, 200) << QRect(0, 0, 400, 200);
}

void TestPictureBox::drawingStretchedInProportionAndCentred()
{
    QFETCH(QSize, box);
    QFETCH(QRect, picture);
    PictureBox p;
    QVERIFY(p.setSource(write(m_dir, "drawing.svg", kDrawing)));
    QCOMPARE(p.pictureSize(), QSize(200, 100));
    p.resize(box);
    QCOMPARE(p.pictureRect(), picture);

    QImage image(box, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    p.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(image.pixelColor(picture.center()), QColor(Qt::red));
    // Where there is a margin, the pixel just left of the picture must stay transparent, so
    // nothing is painted outside the picture's rect.
    if (picture.left() > 0)
        QCOMPARE(image.pixelColor(picture.left() - 1, picture.center().y()).alpha(), 0);
}

void TestPictureBox::bitmapFromFile()
{
    QImage bitmap(30, 60, QImage::Format_RGB32);
    bitmap.fill(QColor(0, 30, 60));
    const QString file = m_dir.filePath("SFONDO.BMP");
    QVERIFY(bitmap.save(file, "BMP"));
    PictureBox p;
    QVERIFY(p.setSource(file));
    QCOMPARE(p.source(), file);
    p.resize(90, 90);
    // A 30 x 60 bitmap in a 90 x 90 box scales by 1.5 to 45 x 90, and the left margin of (90 - 45)
    // / 2 = 22.5 becomes 22.
    QCOMPARE(p.pictureRect(), QRect(22, 0, 45, 90));
    QCOMPARE(p.grab().toImage().pixelColor(45, 45), QColor(0, 30, 60));
}

void TestPictureBox::unreadableSourcesLeaveItEmpty_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("missing file") << "missing.svg" << QByteArray();
    QTest::newRow("broken drawing") << "broken.svg" << QByteArray("<svg");
    QTest::newRow("not a picture") << "text.bmp" << QByteArray("hello");
}

void TestPictureBox::unreadableSourcesLeaveItEmpty()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    // With no data the file is never written, so the source is missing.
    const QString file = data.isEmpty() ? m_dir.filePath(name) : write(m_dir, name, data);
    PictureBox p;
    // Setting a picture first shows that a failed setSource clears what was there, rather than
    // just leaving an empty box empty.
    p.setPicture(QPixmap(10, 10));
    if (name.endsWith(QLatin1String(".svg")) && !data.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));   // the drawing's parse error
    QVERIFY(!p.setSource(file));
    QVERIFY(p.isEmpty());
    p.resize(50, 50);
    QVERIFY(p.pictureRect().isEmpty());
    p.grab();   // paints nothing, safely
}

QTEST_MAIN(TestPictureBox)
#include "tst_PictureBox.moc"
