#pragma once

#include "EventHookHub.h"
#include "ModalForm.h"

#include <QString>
#include <QVector>
#include <memory>

class QAction;
struct TStationState;

namespace Ui {
class TFORMDIRVEICOLI;
}

// One waiting booking as the list shows it. Each value taken from the booking
// is cut to its first 256 characters; the data entry reads the whole booking.
struct WaitingBooking {
    QString kind;        // "A" car or lorry, "M" category L vehicle or motorcycle folder
    QString plate;       // "Targa"
    QString protocol;    // the file's name without its ".ACC"
    QString makeModel;   // "Fabbrica" + " " + "Tipo"
    QString folder;      // the folder it was listed from
};

// The bookings (regular files ending in ".ACC", case aside) of inDir, by name,
// then those of motoDir tagged "M" when it is another folder. A file that
// cannot be read gives a row with what could be read.
QVector<WaitingBooking> listWaitingBookings(const QString& inDir, const QString& motoDir);

// The booking list: the waiting bookings of the input folder and of the
// motorcycle input folder. showModal() returns mrOk or mrCancel; after mrOk
// the opener reads PROTOCOLLO, TIPOVEICOLO and DIR_ACC, all empty when the
// list had no booking.
class TFORMDIRVEICOLI : public ModalForm {
    Q_OBJECT
public:
    explicit TFORMDIRVEICOLI(TStationState& state, QWidget* parent = nullptr);
    ~TFORMDIRVEICOLI() override;

    QString PROTOCOLLO;    // protocol of the chosen booking
    QString TIPOVEICOLO;   // its tag, "A" or "M"
    QString DIR_ACC;       // the folder it was listed from: read and removed from there

    // Refills the list from the folders, selects its first row and gives it the keyboard.
    void Aggiorna_Veicoli();

protected:
    void onShow() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OKBTNClick();
    EventHookHub::Result ApplicationEvents1Message(QObject* target, QEvent* event);
    void setColumnWidths();
    void fitHeaderToRows();

    TStationState& m_state;
    std::unique_ptr<Ui::TFORMDIRVEICOLI> ui;
    QAction* Action1;
    QAction* Action2;
    ScopedEventHook m_hook;
};
