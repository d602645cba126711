#pragma once

#include "LibMctcNet.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class LbButton;
class BusyIndicator;

namespace Ui {
class TFORMRICERCASERIALE;
}

// The progress window of a port search: created once at start, shown without
// modality (borderless, white, centred, on top) while a search runs.
class TFORMRICERCASERIALE : public QWidget {
    Q_OBJECT
public:
    explicit TFORMRICERCASERIALE(QWidget* parent = nullptr);
    ~TFORMRICERCASERIALE() override;

    // Shows the text of a search state for the port; other states leave the
    // text as it is. The baud rate and the address are not shown.
    void CHANGE(int STATO, const QString& PORTA, const QString& BAUDERATE, const QString& INDIRIZZO);
    // The link whose search "Annulla Ricerca" stops; none outside a search.
    void setLink(TCONNECTAPPA* link);
    TCONNECTAPPA* link() const { return m_link; }
    // "Annulla Ricerca": the search ends after the port in hand.
    void LbButton1Click();

    QLabel* TESTO;
    LbButton* LbButton1;
    BusyIndicator* AdvCircularProgress1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TFORMRICERCASERIALE> ui;
    QPointer<TCONNECTAPPA> m_link;
};
