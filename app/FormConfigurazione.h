#pragma once

#include "EventHookHub.h"
#include "ModalForm.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class LbButton;
class TCONNECTAPPA;
class TDM;
class TdbTable;
class TFORMRICERCASERIALE;
struct TStationState;

namespace Ui {
class TFORMCONFIGURAZIONE;
}

// The configuration screen: the centre's letterhead, the exchange and weather
// folders, the options, and the opacimeter's and the engine-speed counter's
// serial settings and identity, with the port search and the settings test of
// each. Nothing reaches the tables before SALVA_CONFIGURAZIONE.
class TFORMCONFIGURAZIONE : public ModalForm {
    Q_OBJECT
public:
    TFORMCONFIGURAZIONE(TStationState& state, TDM& dm, TFORMRICERCASERIALE& searchWindow,
                        QWidget* parent = nullptr);
    ~TFORMCONFIGURAZIONE() override;

    // Fills the controls from "Apparecchiatura" ("OPA", "RPM") and the current
    // row of "Configurazione"; the tables must be open. Throws what the tables throw.
    void CARICA_CONFIGURAZIONE();
    // Writes the controls back in one transaction: the "OPA" and "RPM" rows
    // (appended when missing), a "VEL" row when missing, the row of
    // "Configurazione". On failure nothing is kept, the operator is shown the
    // error, and it is thrown on.
    void SALVA_CONFIGURAZIONE();

    // True while a search or a settings test runs; the four instrument buttons
    // and the folder buttons do nothing meanwhile.
    bool busy() const { return m_busy; }

    // Handlers.
    void FormShow();
    void LbButton1Click();   // "Intestazione"
    void LbButton5Click();   // "Configurazione"
    void LbButton2Click();   // folder of INPUTMCTC
    void LbButton3Click();   // folder of OUTPUTMCTC
    void LbButton4Click();   // folder of INPUTMETEO
    void LbButton6Click();   // search for the opacimeter
    void LbButton7Click();   // search for the counter
    void LbButton8Click();   // settings test of the opacimeter
    void LbButton9Click();   // settings test of the counter
    void CONNECTAPPA1RicercaSeriale(TCONNECTAPPA* Sender, int Stato, const QString& Porta,
                                    const QString& BaudeRate, const QString& Indirizzo);

    // The link of the port search, and those of a settings test while it runs.
    TCONNECTAPPA* CONNECTAPPA1;
    TCONNECTAPPA* CONNECTGAS = nullptr;
    TCONNECTAPPA* CONNECTVEL = nullptr;   // never used
    TCONNECTAPPA* CONNECTRPM = nullptr;

    QFrame* PANELCONFIGURAZIONE;
    QFrame* PANELINTESTAZIONE;
    LbButton* OKBTN;
    LbButton* ANNULLABTN;

protected:
    void onShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    // An edit bound to a text column. It takes whatever is typed or pasted;
    // "Conferma" refuses a text longer than its limit, naming the field.
    struct TextColumn {
        QLineEdit* edit;
        const char* column;
        const char* tooLong;    // the refusal's subject: "Porta Seriale dell'Opacimetro troppo lunga"
        int fixedLimit = 0;     // a port, a folder: their own limit, whatever the column says
        int limit = 0;          // in force; 0 none. Else the column's size, or more to hold
                                // what the program itself put there
    };
    // The identity controls of one instrument.
    struct Identity {
        QLineEdit* MARCA;
        QLineEdit* MODELLO;
        QLineEdit* NUMSERIE;
        QLineEdit* NUMOMOLOG;
        QLineEdit* DATASCAD;
    };

    EventHookHub::Result ApplicationEvents1Message(QObject* target, QEvent* event);
    void keepOpenOnTooLongText();
    void limitToColumns(std::vector<TextColumn>& columns, TdbTable& table);
    void putText(QLineEdit* edit, const QString& text);
    void fillPorts(QComboBox* combo);
    void loadInstrument(const QByteArray& kind, const std::vector<TextColumn>& columns);
    void saveInstrument(const QByteArray& kind, const std::vector<TextColumn>& columns);
    void chooseFolder(QLineEdit* edit);
    void searchInstrument(const QByteArray& kind, const Identity& identity);
    void testSettings(const QByteArray& kind, const Identity& identity);
    QString askIdentity(TCONNECTAPPA& link, const Identity& identity);
    void stopSearch();
    void hideSearchWindow();

    std::unique_ptr<Ui::TFORMCONFIGURAZIONE> ui;
    TStationState& m_state;
    TDM& m_dm;
    TFORMRICERCASERIALE& m_searchWindow;
    std::vector<TextColumn> m_opaColumns;
    std::vector<TextColumn> m_rpmColumns;
    std::vector<TextColumn> m_configColumns;
    std::vector<std::pair<QCheckBox*, const char*>> m_configFlags;
    Identity m_opaIdentity;
    Identity m_rpmIdentity;
    bool m_busy = false;
    bool m_searching = false;
    ScopedEventHook m_hook;
};

// The service menu's configuration visit: creates the screen (no owner),
// loads it, shows it modally and saves it when it ends with OK; returns its
// modal result. What the loading, the showing or the saving throws comes out
// (a failed save has been shown to the operator already).
int apriConfigurazione(TStationState& state, TDM& dm, TFORMRICERCASERIALE& searchWindow);
