#pragma once

#include "LbStaticText.h"

#include <QColor>
#include <QPushButton>

// A push button painted on a coloured face with light edges, like the static
// texts (LbFace). A click, by mouse, key or code,
// runs only while the button is enabled and its own visibility is on (the
// parents' do not matter to a click by code). A click first sets the modal
// result of the form holding the button to the button's own, when that is not
// zero, then emits clicked().
class LbButton : public QPushButton, public LbFace {
    Q_OBJECT
    Q_PROPERTY(int modalResult READ modalResult WRITE setModalResult)
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(QColor fontColor READ fontColor WRITE setFontColor)
    Q_PROPERTY(QColor lightColor READ lightColor WRITE setLightColor)
    Q_PROPERTY(QColor hotTrackColor READ hotTrackColor WRITE setHotTrackColor)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
public:
    explicit LbButton(QWidget* parent = nullptr);
    explicit LbButton(const QString& caption, QWidget* parent = nullptr);

    int modalResult() const { return m_modalResult; }
    void setModalResult(int result) { m_modalResult = result; }

    // The face colour under the mouse.
    QColor hotTrackColor() const { return m_hotTrackColor; }
    void setHotTrackColor(const QColor& color);

    // Where the caption sits on the face; centred unless set.
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

    // Where the caption is drawn (inside the face's edges), and how.
    QRect captionArea() const;
    int textFlags() const { return int(m_alignment) | Qt::TextShowMnemonic; }

    // The button's own enabled and visibility flags, whatever its parents'.
    bool canClick() const;

public Q_SLOTS:
    // A click by code (hides QAbstractButton::click, which looks at the parents).
    void click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void faceChanged() override { update(); }

private:
    void applyModalResult();
    int m_modalResult = 0;
    QColor m_hotTrackColor{192, 192, 192};
    Qt::Alignment m_alignment = Qt::AlignCenter;
};
