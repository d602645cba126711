/*
 * Shows the progress of a device search on a serial port in a small white, frameless,
 * always-on-top window with a spinning indicator. CHANGE turns each search state reported for a
 * port into a line of text, and the button sets the stop request on the connection object given by
 * setLink. The window centres itself on its screen whenever it is shown.
 */
#include "FormRicercaSeriale.h"

#include "BusyIndicator.h"
#include "ErrorGuard.h"
#include "LbButton.h"
#include "LibMctcNet.h"
#include "Looks.h"

#include "ui_FormRicercaSeriale.h"

#include <QScreen>

TFORMRICERCASERIALE::TFORMRICERCASERIALE(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , ui(std::make_unique<Ui::TFORMRICERCASERIALE>())
{
    ui->setupUi(this);
    TESTO = ui->TESTO;
    LbButton1 = ui->LbButton1;
    AdvCircularProgress1 = ui->AdvCircularProgress1;
    setFixedSize(511, 137);

    looks::setBackground(this, Qt::white);
    looks::setTextColor(this, Qt::black);

    TESTO->setFont(looks::pixelFont(looks::verdana, 16));
    LbButton1->setFont(looks::pixelFont(looks::verdana, 13));
    AdvCircularProgress1->setActive(true);

    connect(LbButton1, &LbButton::clicked, this, guard([this] { LbButton1Click(); }));
}

TFORMRICERCASERIALE::~TFORMRICERCASERIALE() = default;

void TFORMRICERCASERIALE::CHANGE(int STATO, const QString& PORTA, const QString& BAUDERATE,
                                 const QString& INDIRIZZO)
{
    Q_UNUSED(BAUDERATE);
    Q_UNUSED(INDIRIZZO);
    QString text;
    // STATO is taken as a SearchState; a value matching none of the listed cases returns early and
    // leaves the text as it was.
    switch (SearchState(STATO)) {
    case SearchState::SettingUp: text = QLatin1String("Settaggio porta ") + PORTA + QLatin1String(" in corso..."); break;
    case SearchState::Opening: text = QLatin1String("Apertura della porta ") + PORTA + QLatin1String(" in corso..."); break;
    case SearchState::Asking: text = QLatin1String("Ricerca apparecchiatura sulla porta ") + PORTA + QLatin1String(" in corso..."); break;
    case SearchState::Found: text = QLatin1String("Apparecchiatura trovata sulla porta ") + PORTA; break;
    case SearchState::NoAnswer: text = QLatin1String("Apparecchiatura non trovata sulla porta ") + PORTA; break;
    case SearchState::NotOpened: text = QLatin1String("Apertura della ") + PORTA + QLatin1String(" non riusita"); break;
    default: return;
    }
    TESTO->setText(text);
    // repaint() paints the text at once instead of waiting for the event loop to handle an update.
    TESTO->repaint();
}

void TFORMRICERCASERIALE::setLink(TCONNECTAPPA* link)
{
    m_link = link;
}

void TFORMRICERCASERIALE::LbButton1Click()
{
    // Without a link set by setLink, the click does nothing.
    if (m_link)
        m_link->StopRicerca = true;
}

void TFORMRICERCASERIALE::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Centres the window on its screen's available area; with no screen the position stays as it
    // was.
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}
