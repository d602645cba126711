#pragma once

#include "EventHookHub.h"
#include "ModalForm.h"
#include "TestScreenInputs.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QLineEdit;
class QMouseEvent;
class TDM;
struct TStationState;

namespace Ui {
class TFORMINSERIMENTO;
}

// A date as the station's short date format writes it: day/month/year with
// "/", day and month of one or two digits, a four-digit year, blanks around.
std::optional<QDate> leggiDataBreve(const QString& text);

// The vehicle data-entry screen: the vehicle and the conditions of one opacity
// test, loaded from its booking or typed for a free test. Its confirmation
// stores the printer, fills the station's vehicle card and accepted ambient
// data, writes the weather data back and opens the test screen. It always
// closes with mrCancel: by "Annulla (F4)", F4 or Esc, or after a finished test.
// What the showing throws (the limit table failing) leaves showModal().
class TFORMINSERIMENTO : public ModalForm {
    Q_OBJECT
public:
    TFORMINSERIMENTO(TStationState& state, TDM& dm, QWidget* parent = nullptr);
    ~TFORMINSERIMENTO() override;

    QString protocollo;    // booking protocol; empty for a free test
    QString TIPOVEICOLO;   // booking-list tag, passed on to the test screen
    // Folder of the booking, as the booking list found it. Empty: the
    // motorcycle input folder for the tag "M", else the input folder.
    QString DIR_ACC;

    // Opens the test screen on the confirmed vehicle; none set: the
    // confirmation logs that there is no test screen.
    void setTestScreenOpener(TestScreenOpener opener) { m_openTestScreen = std::move(opener); }
    // The printers offered, in order (the machine's printers unless replaced).
    void setPrinterNames(std::function<QStringList()> names) { m_printerNames = std::move(names); }

    // Loads the booking file NOMEFILE into the controls; a missing file reads as empty.
    void CARICA_VEICOLO(const QString& NOMEFILE);

    // The confirmation (OKBTN, F3). Throws when the number of exhaust outlets
    // is no whole number from 0 to 255 (nothing stored), or when the
    // configuration or the weather file cannot be written. A limit k or oil
    // temperature limit whose whole text is no plain decimal above 0 is
    // refused with a message, and nothing is stored; the oil limit goes on
    // as typed.
    void OKBTNClick();

    // The booking file's folder, as DIR_ACC or the tag decides it.
    QString bookingFolder() const;

protected:
    void onShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void CBTIPOVEICOLOChange();
    void CBCATEGORIAChange();
    void fillDirectivesAndFuels(const QStringList& directives);
    void CBDIRETTIVAEMISSIONEChange();
    void CBALIMENTAZIONE1Change();
    EventHookHub::Result ApplicationEvents1Message(QObject* target, QEvent* event);

    std::array<QComboBox*, 5> pickOnlyBoxes() const;
    void pressOnArrow(QComboBox* box, const QMouseEvent* press);
    void fillWeightClassLists(const QString& weightClass);
    void computeLimitK(bool reportBadDate);
    bool isTyped(const QLineEdit* edit) const;
    QString accepted(const QLineEdit* edit) const;
    bool runTestScreen(double limitK);

    TStationState& m_state;
    TDM& m_dm;
    std::unique_ptr<Ui::TFORMINSERIMENTO> ui;
    QAction* Action1;
    QAction* Action2;
    TestScreenOpener m_openTestScreen;
    std::function<QStringList()> m_printerNames;
    bool m_weatherRead = false;   // the showing found a weather file
    ScopedEventHook m_hook;
};
