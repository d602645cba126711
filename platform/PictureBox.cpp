/*
 * Holds either an SVG renderer or a pixmap, never both, because each setter calls clear() first.
 * pictureRect fits the picture's own size into the widget keeping its proportions, and paintEvent
 * draws into that rectangle.
 */
#include "PictureBox.h"

#include <QPainter>
#include <QSvgRenderer>

PictureBox::PictureBox(QWidget* parent)
    : QWidget(parent)
{
}

PictureBox::~PictureBox() = default;

bool PictureBox::setSource(const QString& file)
{
    clear();
    // The name is kept even when loading fails, so source() can name a file while isEmpty() is
    // true.
    m_source = file;
    if (file.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        auto svg = std::make_unique<QSvgRenderer>(file);
        if (svg->isValid())
            m_svg = std::move(svg);
    } else {
        m_picture.load(file);
    }
    update();
    return !isEmpty();
}

void PictureBox::setPicture(const QPixmap& picture)
{
    clear();
    m_picture = picture;
    update();
}

void PictureBox::clear()
{
    m_source.clear();
    m_svg.reset();
    m_picture = QPixmap();
    update();
}

bool PictureBox::isEmpty() const
{
    return !m_svg && m_picture.isNull();
}

QSize PictureBox::pictureSize() const
{
    if (m_svg)
        return m_svg->defaultSize();
    return m_picture.size();
}

QRect PictureBox::pictureRect() const
{
    const QSize own = pictureSize();
    if (own.isEmpty())
        return {};
    // A 200×100 picture in a 100×100 box becomes 100×50, placed at (0, 25).
    const QSize fitted = own.scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void PictureBox::paintEvent(QPaintEvent*)
{
    const QRect target = pictureRect();
    if (target.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_svg)
        m_svg->render(&painter, QRectF(target));
    else
        painter.drawPixmap(target, m_picture);
}
