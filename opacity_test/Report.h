#pragma once

#include <QMap>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

class QPainter;
class QPrinter;
class QWidget;
class TDM;
struct OpaResult;
struct TStationState;

// The report could not be filled or printed; the text says why.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message);
};

// One text of the page as it was drawn, in millimetres from the paper's corner.
struct DrawnText {
    QString name;   // a value label's name, else the caption itself
    QString text;   // what was drawn: a value, or its start cut with "…"; a caption whole
    QRectF box;     // the box the template gives it
};

// The report template: never shown, lives for one print. Its value labels
// are filled from the configuration row, the booking file (or the vehicle
// card of a free test) and the result file "referto.opa".
class TFORMMODOPACIMETRO : public QObject {
    Q_OBJECT
public:
    TFORMMODOPACIMETRO(const TStationState& state, TDM& dm, QObject* owner = nullptr);

    QString DIR_ACC;    // folder of the booking file
    QString NOMEFILE;   // booking protocol; empty: the vehicle comes from the card

    // Fills every value label. Throws what reading the configuration row throws.
    void REFERTOOPABeforePrint();

    // A value label's text: what the filling gave it, else its design text.
    QString value(const QString& label) const;

    // Draws the one page on the painter's device, whose origin is the paper's
    // corner, in Arial (or in family). The report's own captions, bars and
    // title are drawn whole; each value stays in its box, cut with "…" when
    // it is longer. Returns every text drawn.
    std::vector<DrawnText> render(QPainter& painter) const;
    std::vector<DrawnText> render(QPainter& painter, const QString& family) const;
    // Fills the labels and prints the page (A4 portrait, full page, one copy).
    // Throws ReportError when the page cannot be produced.
    void print(QPrinter& printer);

private:
    void fillCentre();
    void fillVehicle();
    void fillResults();

    const TStationState& m_state;
    TDM& m_dm;
    QMap<QString, QString> m_values;
};

// The printer for a report: the one named (exactly, else case aside); with no
// name, the default printer. "" when there is no such printer.
QString choosePrinter(const QString& name, const QStringList& available, const QString& defaultPrinter);

// "[F3] Stampa" without the screen: writes the result file, then prints the
// report of the main form's PROTOCOLLO, whose booking lies in bookingFolder of
// DIR_ACC and TIPOVEICOLO, on the printer chosen on the data-entry screen (the
// configuration's STAMPANTE), or, when KESTROVA_PRINT_TO_PDF names a folder,
// writes it there as PROTOCOLLO + ".pdf" ("referto.pdf" for a free test). A
// result file that cannot be written shows "Impossibile creare referto" and
// prints nothing; a report that cannot be printed is shown and written to the
// error log. True when the page was produced.
bool printResult(const TStationState& state, TDM& dm, const QString& DIR_ACC, const QString& TIPOVEICOLO,
                 const OpaResult& result, QWidget* parent = nullptr);
