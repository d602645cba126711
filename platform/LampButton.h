#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

// A rounded button face showing a picture beside its caption; the screens use
// it as a lamp and swap its picture. The face takes color; the caption is written in
// fontColor. Nothing happens on a click.
class LampButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(QColor fontColor READ fontColor WRITE setFontColor)
    Q_PROPERTY(QPixmap picture READ picture WRITE setPicture)
public:
    explicit LampButton(QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QColor fontColor() const { return m_fontColor; }
    void setFontColor(const QColor& color);
    QPixmap picture() const { return m_picture; }
    // The picture is drawn at the face's height less its margins, centred on the left.
    void setPicture(const QPixmap& picture);
    // Distinguishes pictures set by name (the screens' picture store).
    QString pictureName() const { return m_pictureName; }
    void setPicture(const QString& name, const QPixmap& picture);

    QSize sizeHint() const override { return {90, 28}; }
    // Where the caption is drawn: right of the picture.
    QRect captionArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kMargin = 3;
    // The picture's size on the face; empty without one.
    QSize pictureSize() const;

    QString m_caption;
    QColor m_color{192, 192, 192};
    QColor m_fontColor{Qt::white};
    QPixmap m_picture;
    QString m_pictureName;
};
