#pragma once

#include "EventHookHub.h"
#include "StationState.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class LbButton;
class LbStaticText;
class PictureBox;
class QAction;
class QLabel;
class TDM;
class QFrame;

// A booking chosen for a test: its protocol, the booking list's tag ("A", "M"
// or empty) and the folder its file was found in. All empty for a free test.
struct BookingChoice {
    QString PROTOCOLLO;
    QString TIPOVEICOLO;
    QString folder;
};

// The screens the menus open, handed in by the program entry. Each opener
// creates its screen, shows it with showModal(), frees it, and lets what the
// screen throws pass: the menus decide where an error goes.
struct MenuOpeners {
    // The booking list: the booking the operator confirmed, or none.
    std::function<std::optional<BookingChoice>()> bookingList;
    // The data-entry screen, owned by the main form, on a booking (empty for a
    // free test): mrOk when it closed after a finished test, else its modal result.
    std::function<int(const BookingChoice&)> dataEntry;
    // The configuration screen: loaded with CARICA_CONFIGURAZIONE, shown, and
    // saved with SALVA_CONFIGURAZIONE when it returns OK: its modal result.
    std::function<int()> configuration;
};

namespace Ui {
class TFORMINIZIALE;
}

// The main form: the station's menu screen and the holder of its shared state.
// Its start-up runs when it is first shown; an error there reaches the
// general error report and the form stays open. Its activation (command-line
// start and main title) runs once, right after that first start-up.
class TFORMINIZIALE : public QWidget, public TStationState {
    Q_OBJECT
public:
    explicit TFORMINIZIALE(TDM& dm, QWidget* parent = nullptr);
    ~TFORMINIZIALE() override;

    // The start-up: folders, branding, module record, tables, working folders.
    // Throws what fails; the showing reports it.
    void FormShow();
    // The command-line start, then the main title from the opacimeter's model.
    // Throws what fails outside the opened data-entry screen.
    void FormActivate();

    void setOpeners(MenuOpeners openers) { m_openers = std::move(openers); }
    // The program's first command-line argument, read by FormActivate.
    void setCommandLineArgument(const QString& argument) { m_commandLineArgument = argument; }

    void Visualizza_Titolo_menu();
    void USCITAClick();
    void SERVICEClick();
    void USCITASERVICEClick();
    void TESTUFFICIALEClick();
    void TESTFRENIClick();
    void SETUPClick();
    void Action1Execute();
    void Action2Execute();
    void Action3Execute();
    void Action4Execute();

    // Components.
    PictureBox* LOGOLUMBRA;
    PictureBox* LOGOMIRANDEL;
    QFrame* Bevel1;
    QFrame* Bevel2;
    QFrame* Bevel3;
    PictureBox* Image2;   // the brand's background picture
    LbStaticText* TITOLO_MENU;
    QFrame* Panel1;   // main menu
    QFrame* Panel2;   // service menu
    LbStaticText* TITOLO;
    QLabel* LABELVERSIONE;
    LbButton* TESTFRENI;
    LbButton* TESTUFFICIALE;
    LbButton* SERVICE;
    LbButton* USCITA;
    LbButton* SETUP;
    LbButton* CALIBRAZIONE;
    LbButton* VERIFICAPERIODICA;
    LbButton* LbButton1;
    LbButton* USCITASERVICE;
    QAction* Action1;   // F1, "1"
    QAction* Action2;   // F2, "2"
    QAction* Action3;   // F3, "3"
    QAction* Action4;   // F4, "4"

Q_SIGNALS:
    void closed();   // the program ends with it

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    EventHookHub::Result ApplicationEvents1Message(QObject* target, QEvent* event);

    void fixFolders();
    void applyBranding();
    void readVersion();
    void writeModuleRecord();
    void upgradeConfigurazione();
    void openTables();
    void loadBackground();
    void setFormColor(const QColor& color);
    void connectMenus();
    bool mainPanelShowing() const;
    std::optional<BookingChoice> commandLineBooking(const QString& argument);
    int openDataEntry(const BookingChoice& booking);
    void showOpacimeterModel();
    void backToMenu();

    TDM& m_dm;
    std::unique_ptr<Ui::TFORMINIZIALE> ui;
    ScopedEventHook m_hook;
    MenuOpeners m_openers;
    QString m_commandLineArgument;
    bool m_started = false;
};
