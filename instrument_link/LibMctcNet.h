#pragma once

#include "CommandTables.h"
#include "DateValue.h"
#include "Lifetime.h"
#include "LinkCodes.h"
#include "MctcFrame.h"
#include "SerialDriver.h"
#include "SessionCrypto.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDate>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

// The link to one MCTC-Net instrument over one serial port. Texts of the
// protocol (frames, fields, error texts, log lines) are bytes, one byte a
// character; screens convert them with cp1252.

using TipoDomanda = QByteArray;

enum TTYPECONNECT { TcMctcNet = 0, TcDir = 1 };
enum TTIPOCOLL { RSSE = 0, RSCE = 1 };

struct TABDOM {
    QByteArray Strumento;
    QByteArray ADD;
    QByteArray comando;
    bool Attivo = false;
};

struct tipodomandainviata {
    TipoDomanda domandainviata;
    QByteArray strumento;
    QByteArray add;
};

struct TPORTSETTINGS {
    QString PortName;
    int BaudRateValue = 0;
    int DataBits = 0;
    int Parity = 0;
    int StopBits = 0;
    int HwFlow = 0;
    int SwFlow = 0;
    bool EnableDTROnOpen = false;
    bool CheckLineStatus = false;
};

struct TMSGERRORE {
    QByteArray APPA;
    QByteArray VALORE;
    QByteArray COMANDO;
    QByteArray DESCRIZIONE;
};

// Eight characters that are no valid ddmmyyyy date.
class MctcDateError : public std::runtime_error {
public:
    explicit MctcDateError(const QByteArray& text);
};

class SearchSync;
class tthreadRicercaSeriale;

class TCONNECTAPPA : public QObject {
    Q_OBJECT
    friend class tthreadRicercaSeriale;

public:
    explicit TCONNECTAPPA(QObject* aowner = nullptr);
    // Tests hand in their own port.
    TCONNECTAPPA(QObject* aowner, std::unique_ptr<SerialDriver> comport);
    ~TCONNECTAPPA() override;

    // Port.
    bool Setta_porta(const QString& PORTA, int BAUDERATE);
    bool Open();
    bool ClosePorta();

    // Requests.
    bool Crea_Domanda(const QByteArrayList& values);
    void Crea_domanda_conesito(const QByteArrayList& values, const QString& sezione, const QString& fileIni);
    bool Invia_Domanda();
    bool Timeout(QByteArray& ERRORSTR);   // true when the exchange failed
    bool Crea_Invia_Domanda(const QByteArrayList& values);
    bool Crea_Invia_Domanda_CON_ESITO(const QByteArrayList& values, const QString& sezione, const QString& fileIni);
    static QByteArray Int_a_Hex(quint32 value) { return mctc::Int_a_Hex(value); }

    // Answers.
    QByteArray LEGGIVALORE(const QByteArray& CAMPO);
    QByteArray LEGGICAMPO(int IDCAMPO, bool CIFRATO);
    // Throws MctcDateError for eight characters that are no date.
    static TDateTime Mctcdatetodate(const QByteArray& date);
    static QByteArray Datetomctcdate(TDateTime date);
    bool VERIFICA_DATIMCTCNET(const QByteArray& VERMCTC, const QByteArray& DATAMCTC);

    // Port search: tries every listed port for the instrument in a worker
    // thread; the port found (as listed), or "". Both arguments are ignored.
    QString cerca_seriale(const QString& listaPorte, const QString& nomolog);
    // Starts the worker and processes events until it has finished.
    void Execute();
    // The worker's loop over a port list (names each followed by CR LF); always "".
    QString Ricerca_Apparecchiatura(const QString& listaPorte, const QString& nomolog);

    // Properties.
    SerialDriver& Comport() { return *FCOMPORT; }
    int FreqAgg() const { return FFREQAGG; }
    void setFreqAgg(int ms) { FFREQAGG = ms; }
    quint8 NTentativi() const { return FNTENTATIVI; }
    void setNTentativi(quint8 n) { FNTENTATIVI = n; }
    quint8 MaxTentativi() const { return FMAXTENTATIVI; }
    void setMaxTentativi(quint8 n) { FMAXTENTATIVI = n; }
    bool VerificaComando() const { return FVERIFICACOMANDO; }
    void setVerificaComando(bool on) { FVERIFICACOMANDO = on; }
    bool CreaLog() const { return FCREALOG; }
    void setCreaLog(bool on) { FCREALOG = on; }
    bool Terminate() const { return FTERMINATE; }
    void setTerminate(bool on) { FTERMINATE = on; }
    bool DisableVerificaCRC() const { return FDISABLEVERIFICACRC; }
    void setDisableVerificaCRC(bool on) { FDISABLEVERIFICACRC = on; }
    bool LowerChecksum() const { return FLOWERCHECKSUM; }
    void setLowerChecksum(bool on) { FLOWERCHECKSUM = on; }
    const QByteArrayList& Listadati() const { return FLISTARISP; }
    quint8 NumComandi() const { return FTOTCOMANDI; }
    void setNumComandi(quint8 n) { FTOTCOMANDI = n; }
    int MilliSecTimeOut() const { return FTIMEOUT; }
    void setMilliSecTimeOut(int ms) { FTIMEOUT = ms; }
    const QByteArray& Strumento() const { return FSTRUMENTO; }
    void setStrumento(const QByteArray& kind);   // also selects the command list
    const QByteArray& StrumentoRisp() const { return FSTRUMENTORISP; }
    void setStrumentoRisp(const QByteArray& name) { FSTRUMENTORISP = name; }
    const QByteArray& Indirizzo() const { return FADD; }
    void setIndirizzo(const QByteArray& address) { FADD = address; }
    // Session encryption of versions 200 and 210. Writing HASH forms the key;
    // writing MODULOCHIAVE or ESPONENTECHIAVE, once both are set, imports the
    // public key and draws a session key; VETTOREIV takes six hexadecimal digits.
    const QByteArray& HASH() const { return FSESSIONE.HASH(); }
    void setHASH(const QByteArray& v) { FSESSIONE.setHASH(v); }
    const QByteArray& HASHCALCOLATO() const { return FSESSIONE.HASHCALCOLATO(); }
    void setHASHCALCOLATO(const QByteArray& v) { FSESSIONE.setHASHCALCOLATO(v); }
    const QByteArray& HASHCALCOLATOBASE64() const { return FSESSIONE.HASHCALCOLATOBASE64(); }
    void setHASHCALCOLATOBASE64(const QByteArray& v) { FSESSIONE.setHASHCALCOLATOBASE64(v); }
    const QByteArray& ESPONENTECHIAVE() const { return FSESSIONE.ESPONENTECHIAVE(); }
    void setESPONENTECHIAVE(const QByteArray& v) { FSESSIONE.setESPONENTECHIAVE(v); }
    const QByteArray& MODULOCHIAVE() const { return FSESSIONE.MODULOCHIAVE(); }
    void setMODULOCHIAVE(const QByteArray& v) { FSESSIONE.setMODULOCHIAVE(v); }
    const QByteArray& CHIAVE() const { return FSESSIONE.CHIAVE(); }
    void setCHIAVE(const QByteArray& v) { FSESSIONE.setCHIAVE(v); }
    const QByteArray& VETTOREIV() const { return FSESSIONE.VETTOREIV(); }
    void setVETTOREIV(const QByteArray& v) { FSESSIONE.setVETTOREIV(v); }
    const QByteArray& CHIAVESESSIONERSA() const { return FSESSIONE.CHIAVESESSIONERSA(); }
    void setCHIAVESESSIONERSA(const QByteArray& v) { FSESSIONE.setCHIAVESESSIONERSA(v); }
    // Both halves of the instrument's public key at once, as a "TG" answer gives them.
    void setChiavePubblica(const QByteArray& modulo, const QByteArray& esponente)
    {
        FSESSIONE.setPublicKey(modulo, esponente);
    }
    const QByteArray& MessageError() const { return FLASTMESSERROR; }
    void setMessageError(const QByteArray& text) { FLASTMESSERROR = text; }
    quint8 CodMessageError() const { return FLASTERROR; }
    void setCodMessageError(quint8 code) { FLASTERROR = code; }
    int StatoRicercaSeriale() const { return fStatoRicercaSeriale.load(); }
    TTIPOCOLL TipoCollegamento() const { return FTIPOCOLL; }
    void setTipoCollegamento(TTIPOCOLL t) { FTIPOCOLL = t; }
    TPORTSETTINGS SettaggioPorta();
    void setSettaggioPorta(const TPORTSETTINGS& settings);
    quint8 LastError() const { return FLASTERROR; }
    void setLastError(quint8 code) { FLASTERROR = code; }
    TTYPECONNECT ConnectType() const { return fConnecttype; }
    void setConnectType(TTYPECONNECT t) { fConnecttype = t; }
    quint8 VersioneMctc() const { return FVERSIONEMCTC; }
    void setVersioneMctc(quint8 version);   // also selects the command list
    bool veicoloElettrico() const { return fVeicoloElettrico; }
    void setveicoloElettrico(bool on) { fVeicoloElettrico = on; }

    // The request frame last built, and the command entry in use.
    const TipoDomanda& Domanda() const { return FDOMANDA; }
    const COMANDI& Comando() const { return COMANDO; }
    const QByteArray& ComandoInCorso() const { return FCOMANDO; }
    int frameBufferSize() const { return int(FRISPOSTA.size()); }   // bytes of the frame being assembled

    // Events: one handler each; the first argument is the link.
    std::function<void(TCONNECTAPPA*, const QByteArray& coderrore)> onCodErrore;
    std::function<void(TCONNECTAPPA*, const QByteArray& errore, quint8 tipoerrore)> onErrore;
    std::function<void(TCONNECTAPPA*, const QByteArray& Sezione, bool& valid)> OnVerificaSezione;
    std::function<void(TCONNECTAPPA*, const QByteArray& dato)> OnComReceiveData;
    std::function<void(TCONNECTAPPA*, const QByteArrayList& Comando)> OnCommandReceive;
    std::function<void(TCONNECTAPPA*)> OnCommandSend;
    std::function<void(TCONNECTAPPA*, QByteArrayList& Comando)> OnCommandSending;
    std::function<void(TCONNECTAPPA*, int Stato, const QString& Porta, const QString& BaudeRate,
                       const QString& Indirizzo)>
        OnRicercaSeriale;

    // Public fields.
    std::atomic<bool> FERRORE{false};       // the current request has failed
    std::atomic<bool> StopRicerca{false};   // stops the port search
    TMSGERRORE MsgErrore;                   // the last error
    QByteArray comandoAttuale;              // copy of the command set by Crea_Domanda

    static constexpr int maxFrameBytes = 64 * 1024;   // an unfinished frame longer than this is dropped

protected:
    virtual void doCodErrore(const QByteArray& CODERRORE);
    virtual void doErrore(const QByteArray& ERRORE, quint8 Tipoerrore);
    void doErrore(const QByteArray& ERRORE, LinkError type) { doErrore(ERRORE, quint8(type)); }
    virtual void doComReceiveData(const QByteArray& dato);
    virtual void doCommandReceive(const QByteArrayList& fields);
    virtual void doCommandSending(QByteArrayList& packet);
    virtual void doRicercaSeriale(int Stato, const QString& Porta, const QString& BaudeRate,
                                  const QString& Indirizzo);
    virtual void doCommandSend();
    virtual void doVerificaSezione(const QByteArray& sezione, bool& valid);

private:
    void init(std::unique_ptr<SerialDriver> comport);
    void Seleziona_Comandi();
    void Ricevi_Dati(const QByteArray& data);
    void processFrame(const QByteArray& frame);
    bool Verifica_Checksum(const QByteArray& frame) const;
    bool belongsToRequest(const QByteArrayList& fields) const;
    // The request could not be written: the state and text of a failed write.
    void sendFailed();
    // The port closed by itself (its line went away) while not told to close.
    bool lineLost() const;
    void storeFields(const QByteArrayList& fields);
    void registerRequest(const QByteArray& kind);
    QByteArrayList requestFields(const QByteArrayList& values) const;
    // Field validation when VerificaComando is set; true when it found and reported a failure.
    bool Verifica_Risposta(const QString& portName, const QByteArrayList& fields, QByteArray& text);
    // CRC-32 check of an encrypted answer; also takes VETTOREIV from field 4.
    bool Verifica_CRC32(const QByteArrayList& fields);
    // Decrypts one field's hexadecimal digits under VETTOREIV + CHIAVE.
    QByteArray Decifra(const QByteArray& hex);
    void Genera_Chiave_Sessione() { FSESSIONE.Genera_Chiave_Sessione(); }
    void Scrivi_Log(const QByteArray& fileName, const QByteArray& text) const;
    bool keyInTransit() const;   // the exchange in progress brings the session key's source
    QByteArray logName() const;   // Strumento + ".log", empty when unusable as a file name
    // The diagnostics' "OPA on ttyUSB0:" and a frame's text in them, as COM.log writes it.
    QString diagnosticHead() const;
    QString diagnosticFrame(const QByteArray& frame) const;
    // Sleeps in the event loop until done() or the deadline; false when the link died meanwhile.
    bool pumpUntil(qint64 deadlineMs, const std::function<bool()>& done);
    // Runs f on the link's own (user-interface) thread and waits for it; exceptions come back.
    static void onUi(const std::function<void()>& f);
    static void ricercaSuPorte(TCONNECTAPPA* link, const QString& listaPorte);
    void setSearchState(SearchState state) { fStatoRicercaSeriale = int(state); }

    QByteArray FSTRUMENTO;
    QByteArray FSTRUMENTORISP;
    QByteArray FADD = "1";
    QByteArray FCOMANDO;
    TTYPECONNECT fConnecttype = TcMctcNet;
    std::unique_ptr<SerialDriver> FCOMPORT;
    int FFREQAGG = 0;
    OneBased<TABDOM, 10> FDOMANDE;
    quint8 FNTENTATIVI = 0;
    quint8 FMAXTENTATIVI = 3;
    tipodomandainviata FDOMANDAINVIATA;
    std::atomic<bool> FEXITWAIT{false};
    std::atomic<bool> FTERMINATE{false};
    std::atomic<bool> FRINVIODOMANDA{false};
    bool FCREALOG = false;
    bool FINIZIO = false;
    bool FFINE = false;
    QByteArray FRISPOSTA;
    TipoDomanda FDOMANDA;
    quint8 FTOTCOMANDI = 0;
    TTIPOCOLL FTIPOCOLL = RSSE;
    int FTIMEOUT = 1000;
    TPORTSETTINGS FPORTSETTINGS;
    bool FVERIFICACOMANDO = false;
    QByteArrayList FLISTARISP;
    quint8 FLASTERROR = kNoLinkError;
    QByteArray FLASTMESSERROR;
    quint8 FVERSIONEMCTC = 0;
    std::atomic<bool> FCOMANDOINVIATO{false};
    std::atomic<bool> FCOMANDORICEVUTO{false};
    bool FDISABLEVERIFICACRC = false;
    bool FLOWERCHECKSUM = false;
    // The session-encryption values, its cipher and the instrument's public key.
    SessionCipher FSESSIONE{[this](const QByteArray& error) { doErrore(error, LinkError::Port); }};
    QByteArray FPrivateKey;
    bool fVeicoloElettrico = false;
    QByteArrayList COMANDPACKET;
    tthreadRicercaSeriale* fthreadRicercaSeriale = nullptr;   // the worker of the search in progress
    QString FPortaSeriale;
    mutable std::mutex FPortaSerialeLock;
    std::shared_ptr<SearchSync> m_searchSync;   // of the search in progress
    std::atomic<int> fStatoRicercaSeriale{0};
    quint8 NTOTLISTACOMANDI = 0;
    quint8 NTOTLISTACOMANDI200 = 0;
    TTOTLISTACOMANDI TOTLISTACOMANDI;
    TTOTLISTACOMANDI TOTLISTACOMANDI200;
    TTOTLISTACOMANDI TOTLISTACOMANDI210;
    TLISTACOMANDI LISTACOMANDI;
    COMANDI COMANDO;

    // Every wait in progress ends when the link is freed.
    Lifetime m_lifetime;
};
