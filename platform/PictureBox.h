#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <memory>

class QSvgRenderer;

// A picture on a form: an SVG drawing or a bitmap, stretched in proportion to
// the widget's size and centred. A drawing is rendered at every size, so it
// stays sharp when the form is scaled.
class PictureBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString source READ source WRITE setSource)
public:
    explicit PictureBox(QWidget* parent = nullptr);
    ~PictureBox() override;

    // Loads a file or resource: an SVG drawing by its ".svg" suffix, any other
    // picture Qt reads. False, and the box empty, when it cannot be read.
    bool setSource(const QString& file);
    QString source() const { return m_source; }
    void setPicture(const QPixmap& picture);
    void clear();

    bool isEmpty() const;
    // The picture's own size (an SVG drawing's default size).
    QSize pictureSize() const;
    // Where the picture is drawn: its size stretched in proportion, centred.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_source;
    std::unique_ptr<QSvgRenderer> m_svg;
    QPixmap m_picture;
};
