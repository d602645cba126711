#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QMap>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class SimEngine;

// Plays an MCTC-Net instrument, an opacimeter ("OPA") or an engine-speed
// counter ("RPM"), on a pseudo-terminal. It answers the frames addressed to
// its kind and address from its own thread, with the values held below.
// Following a SimEngine it plays a whole test: the measured values come from
// the engine, and the opacimeter's status moves through warm-up, stand-by,
// autozero and ready as the test's requests arrive.
class InstrumentSim {
public:
    // The opacimeter's status bytes ("ST", STATO1).
    static constexpr quint8 StatusWarmUp = 0x81;
    static constexpr quint8 StatusStandBy = 0x82;
    static constexpr quint8 StatusAutozero = 0x84;
    static constexpr quint8 StatusPeakMemorised = 0x88;   // "state 4"
    static constexpr quint8 StatusReady = 0x90;
    // The working temperature of the measuring chamber, °C: warm-up ends there.
    static constexpr int ChamberReadyCelsius = 76;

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
        // The opacimeter's own "@VA" and "@RD": the chamber temperature in °C
        // and the battery in millivolts, each the last of six fields
        QByteArray TCAMERA = "76";
        QByteArray BATTERIA = "12500";
    };

    // What a babbling instrument sends in place of each answer.
    enum class Babble {
        LineNoise,       // bytes with no frame in them
        BadChecksum,     // its answer, the checksum off by one
        OtherCommand,    // a sound frame that answers another command ("ID", or "VA" to an "ID")
        GarbledValues,   // its answer's frame, sound, each value field garbage ("?#x!")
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
        // From a point of a whole test on, answers nothing (or, with faultNoise,
        // babbles faultBabble in place of each answer): the faultCount-th request of
        // faultCommand (any command when empty) received after the engine's
        // faultAcceleration-th "AP" (0: from the start). Counted from setScript;
        // faultCount 0: never.
        int faultAcceleration = 0;
        QByteArray faultCommand;
        int faultCount = 0;
        bool faultNoise = false;
        Babble faultBabble = Babble::LineNoise;
        // The counter's "TO" and "TP" give tenths of a degree in four digits
        // ("0853") instead of whole degrees ("85").
        bool oilInTenths = false;
    };

    // The opacimeter's status through a whole test.
    struct StatusScript {
        int warmupPolls = 2;     // the first "ST" answers: warm-up
        bool standby = false;    // after the warm-up, stand-by until an "SB"
        int autozeroPolls = 1;   // "ST" answers of the autozero running after each "AZ"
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
    void clearAnswer(const QByteArray& command);   // back to the built-in answer

    // Plays a whole test on engine (shared with the other instrument of the
    // test); an opacimeter starts its status afresh with status. At every
    // request the engine's clock steps, and STATO (on "ST"), TCAMERA (on
    // "@VA"), MISURA, GIRIMOT, PICCOMISURA, PICCOGIRI and TOLIO are taken anew.
    // Out of the warm-up, the opacimeter's "AP" asks the engine for an
    // acceleration, "AZ" runs the autozero, "SB" enters or leaves stand-by.
    void followEngine(std::shared_ptr<SimEngine> engine);
    void followEngine(std::shared_ptr<SimEngine> engine, const StatusScript& status);

    // From now on reads nothing from the line, as a device that holds it, and
    // fills the line from the port's side as a second writer would, until it
    // takes no more: the program's next write finds no room. False when the
    // line could not be filled.
    bool fillLine();
    // Reads the line again; the filling arrives first, as noise with no frame.
    void releaseLine();

    // Valid requests received so far, as framed (STX..ETX).
    QByteArrayList requests() const;
    int requestCount() const;
    // Frames dealt with so far, answered or not, and the bytes written back:
    // a test clock waits for these before it lets time pass.
    int handledCount() const { return m_handled; }
    qint64 bytesWritten() const { return m_written; }

    // The fields after the header with which the instrument answers command.
    QByteArrayList answerFields(const QByteArray& command) const;

private:
    enum class Phase { WarmUp, StandBy, Autozero, Ready };

    void run();
    QByteArrayList builtInAnswer(const QByteArray& command) const;   // m_lock held
    bool faultReached(const QByteArray& command);                     // m_lock held
    void play(const QByteArray& command);                             // m_lock held
    quint8 nextStatus(bool peakMemorised);                            // m_lock held
    void handle(const QByteArray& frame);
    void writeAll(const QByteArray& data);
    void wake();   // the reading thread looks at m_running and m_held again

    QByteArray m_kind;
    QByteArray m_address;
    QString m_path;
    int m_master = -1;
    int m_slave = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<int> m_handled{0};
    std::atomic<qint64> m_written{0};
    std::atomic<bool> m_held{false};   // the line is not read
    std::mutex m_reading;              // held while a read from the line is dealt with

    mutable std::mutex m_lock;
    Values m_values;
    Script m_script;
    QMap<QByteArray, QByteArrayList> m_custom;
    QByteArrayList m_requests;
    QByteArray m_pending;

    std::shared_ptr<SimEngine> m_engine;
    StatusScript m_status;
    Phase m_phase = Phase::WarmUp;
    int m_warmupAnswers = 0;
    int m_autozeroAnswers = 0;
    int m_faultSeen = 0;
    bool m_faulted = false;
};
