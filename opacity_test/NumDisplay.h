#pragma once

#include "LbStaticText.h"

#include <QColor>
#include <QFrame>

// TNUMDISPLAY: a panel showing one live value under a caption. The caption
// label TESTO takes the top third, the value label VALORE the rest; their
// heights and fonts follow the panel's size. Stato colours the value label.
class TNumDisplay : public QFrame {
    Q_OBJECT
    Q_PROPERTY(quint8 stato READ stato WRITE setStato)
    Q_PROPERTY(bool attivo READ attivo WRITE setAttivo)
    Q_PROPERTY(QColor attivoColor READ attivoColor WRITE setAttivoColor)
    Q_PROPERTY(int tag READ tag WRITE setTag)
    // The labels' captions, for form descriptions.
    Q_PROPERTY(QString testoCaption READ testoCaption WRITE setTestoCaption)
    Q_PROPERTY(QString valoreCaption READ valoreCaption WRITE setValoreCaption)
public:
    explicit TNumDisplay(QWidget* parent = nullptr);

    quint8 stato() const { return FSTATO; }
    void setStato(quint8 stato);
    bool attivo() const { return fattivo; }
    void setAttivo(bool attivo);
    QColor attivoColor() const { return fAttivoColor; }
    void setAttivoColor(const QColor& color) { fAttivoColor = color; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // The labels belong to the panel for its whole life; they cannot be replaced.
    LbStaticText* lbValore() const { return VALORE; }
    LbStaticText* lbTesto() const { return TESTO; }

    QString testoCaption() const { return TESTO->caption(); }
    void setTestoCaption(const QString& caption) { TESTO->setCaption(caption); }
    QString valoreCaption() const { return VALORE->caption(); }
    void setValoreCaption(const QString& caption) { VALORE->setCaption(caption); }

    // Fits the labels' heights and fonts to the panel's height.
    void fitLabels();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    LbStaticText* const TESTO;
    LbStaticText* const VALORE;
    quint8 FSTATO = 0;
    bool fattivo = true;
    QColor fAttivoColor{0, 0, 0};
    int m_tag = 0;
};
