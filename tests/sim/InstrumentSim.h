#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QMap>
#include <QString>
#include <atomic>
#include <mutex>
#include <thread>

// Plays an MCTC-Net instrument, an opacimeter ("OPA") or an engine-speed
// counter ("RPM"), on a pseudo-terminal. It answers the frames addressed to
// its kind and address from its own thread, with the values held below.
class InstrumentSim {
public:
    // Six months from today, ddmmyyyy: an expiry date the link accepts.
    static QByteArray expiryInSixMonths();

    // What the instrument reports, each in its command's number format. The
    // defaults are the opacimeter's; an engine-speed counter starts with
    // MISURA "0" and TOLIO "0.0".
    struct Values {
        // "ID"
        QByteArray MARCA = "KESTROVA";
        QByteArray MODELLO = "SIM-1";
        QByteArray NUMOMOLOG = "OM0001";
        QByteArray NUMSERIE = "SN0001";
        QByteArray DATASCAD = expiryInSixMonths();
        QByteArray NUMVER = "1.00";
        QByteArray VERMCTCNET = "100";
        // "ST": the status byte (opacimeter)
        quint8 STATO = 0x81;
        // "VA": the opacimeter's MISURA, GIRIMOT, PICCOMISURA, PICCOGIRI, TOLIO;
        // the counter's MISURA (engine speed); its "VE" adds TOLIO, and its
        // "TO" and "TP" give TOLIO in whole degrees
        QByteArray MISURA = "0.00";
        QByteArray GIRIMOT = "0";
        QByteArray PICCOMISURA = "0.00";
        QByteArray PICCOGIRI = "0";
        QByteArray TOLIO = "0.00";
    };

    // How it misbehaves.
    struct Script {
        bool silent = false;           // answers nothing
        int answerOnlyWrite = 0;       // answers only the n-th request it gets (1-based); 0 all
        bool badChecksum = false;      // the checksum of each answer is off by one
        bool nak = false;              // refuses every request (field 4 NAK)
        QByteArray cod;                // when set, answers "COD" with this code
        int chunkSize = 0;             // writes each answer in chunks of this size; 0 whole
        int chunkDelayMs = 3;          // pause between chunks
        QByteArray garbage;            // written before each answer
        int answerDelayMs = 0;         // pause before answering
    };

    explicit InstrumentSim(const QByteArray& kind = "OPA", const QByteArray& address = "1");
    ~InstrumentSim();
    InstrumentSim(const InstrumentSim&) = delete;
    InstrumentSim& operator=(const InstrumentSim&) = delete;

    // Makes the pseudo-terminal and starts answering; false when no
    // pseudo-terminal can be made here.
    bool start();
    void stop();
    QString portPath() const { return m_path; }   // e.g. "/dev/pts/4"
    const QByteArray& kind() const { return m_kind; }

    Values values() const;
    void setValues(const Values& values);
    Script script() const;
    void setScript(const Script& script);
    // Answers the command with these fields after the header; overrides the built-in answer.
    void setAnswer(const QByteArray& command, const QByteArrayList& fields);

    // Valid requests received so far, as framed (STX..ETX).
    QByteArrayList requests() const;
    int requestCount() const;

    // The fields after the header with which the instrument answers command.
    QByteArrayList answerFields(const QByteArray& command) const;

private:
    void run();
    QByteArrayList builtInAnswer(const QByteArray& command) const;   // m_lock held
    void handle(const QByteArray& frame);
    void writeAll(const QByteArray& data);

    QByteArray m_kind;
    QByteArray m_address;
    QString m_path;
    int m_master = -1;
    int m_slave = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    std::atomic<bool> m_running{false};

    mutable std::mutex m_lock;
    Values m_values;
    Script m_script;
    QMap<QByteArray, QByteArrayList> m_custom;
    QByteArrayList m_requests;
    QByteArray m_pending;
};
