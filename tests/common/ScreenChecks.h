#pragma once

// Checks and pictures shared by the screens' scaling tests.
#include "LbStaticText.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QTest>
#include <QWidget>

// The named controls of a window, without the parts a combo box or a
// scroll area makes for itself.
inline QList<QWidget*> controlsOf(QWidget& form)
{
    QList<QWidget*> controls;
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (w->isWindow() || w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        bool inComposite = false;
        for (QWidget* p = w->parentWidget(); p && p != &form; p = p->parentWidget())
            inComposite = inComposite || qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractScrollArea*>(p);
        if (!inComposite)
            controls << w;
    }
    return controls;
}

// A caption is shown whole: it fits its box at its font, or it is drawn smaller.
inline bool captionShownWhole(const LbStaticText* text)
{
    if (text->autoResizeText() || text->caption().isEmpty())
        return true;
    const QRect area = text->rect().adjusted(2, 0, -2, 0);
    const int flags = int(text->alignment()) | (text->wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine);
    const QRect needed = QFontMetrics(text->font()).boundingRect(area, flags, text->caption());
    return needed.width() <= area.width() && needed.height() <= area.height();
}

// "screens-pictures" beside the test program, where a reviewer finds the pictures.
inline QString picturesFolder()
{
    return QCoreApplication::applicationDirPath() + QLatin1String("/screens-pictures");
}

// Saves a picture of the window as name + ".png" in picturesFolder().
inline void savePicture(QWidget& form, const QString& name)
{
    QVERIFY(QDir().mkpath(picturesFolder()));
    const QImage picture = form.grab().toImage();
    QVERIFY(!picture.isNull());
    const QString file = picturesFolder() + QLatin1Char('/') + name + QLatin1String(".png");
    QVERIFY(picture.save(file));
    qInfo("picture: %s", qPrintable(file));
}
