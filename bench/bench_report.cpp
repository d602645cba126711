// The report of a full result file (eight accelerations) filled and rendered
// to a PDF file; and "[F3] Stampa" without the screen (the result file
// written, the report printed to a PDF) for a vehicle whose emission
// directive is 10 MB long and whose operator is 32,767 characters long.
#include "../tests/opacity_test/ResultTestSupport.h"

#include "BenchSummary.h"
#include "DataModule.h"
#include "LongTexts.h"
#include "Report.h"
#include "ResultFile.h"
#include "StationState.h"

#include <benchmark/benchmark.h>


#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// The result file's text: eight ValoreK entries, one per acceleration, and their average, written
// as referto.opa into the folder that is both EXE_DIR and the input folder.
const char* const kResult =
    "[AnalisiOpacita]\r\nMarcaOpacimetro=ACME\r\nTipoOpacimetro=OP1\r\nNumOmologaOpacimetro=OM123\r\n"
    "NumSerieOpacimetro=SN456\r\nNumVersSoftwareOpacimetro=Versione:1.0.0.1\r\nDataScadenzaOpacimetro=31122030\r\n"
    "MarcaContagiri=ACME\r\nTipoContagiri=RC1\r\nNumOmologaContagiri=OM789\r\nNumSerieContagiri=SN012\r\n"
    "NumVersSoftwareContagiri=Versione:1.0.0.1\r\nDataScadenzaCont=30062031\r\nLimiteK=2.5\r\n"
    "NumGiriMotoreMin=800\r\nNumGiriMotoreMax=3300\r\nTempOlioMotore=85.3\r\nTempMinOlioMotore=80\r\n"
    "ValoreK1=3.00\r\nValoreK2=3.00\r\nValoreK3=3.60\r\nValoreK4=2.00\r\nValoreK5=2.00\r\nValoreK6=3.60\r\n"
    "ValoreK7=2.00\r\nValoreK8=2.00\r\nOpacitaMedia=2.40\r\nPressAtmosferica=#101.3\r\nTempAmbiente=21\r\n"
    "UmiditaRelativa=55\r\nNumGiriPotMax=3500\r\nEsito=R\r\nCodErrore=\r\nDataMisura=05032024\r\n"
    "InizioMisura=103140\r\nFineMisura=103512\r\nOperatore=MARIO\r\n";

// The booking, written as 12345678.ACC; that name matches NOMEFILE and PROTOCOLLO below.
const char* const kBooking =
    "[DatiLibrettoVeicolo]\r\nFabbrica=IVECO\r\nTipo=DAILY\r\nDenominazioneCommerciale=35C15\r\n"
    "Telaio=ZCFC35A0000000001\r\nTarga=AB123CD\r\nKm=120000\r\nCilindarata=2998\r\nCambioRapporti=MANUALE\r\n"
    "AnnoPrimaImm=2015\r\nNumScarichi=1\r\nNumCilindri=4\r\n";

// The bytes are written up to their terminating zero.
void writeFile(const QString& path, const char* bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

// A configuration row with the centre's data, in a database of its own.
void makeConfigurazione(const QString& databaseDir)
{
    QDir().mkpath(databaseDir);
    {
        // A connection of its own name, so the program's default connection is left alone.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench-report");
        // The file is named by kTdbDatabaseFile inside DATABASX, the same folder the data module's
        // table is pointed at.
        db.setDatabaseName(QDir(databaseDir).filePath(kTdbDatabaseFile));
        db.open();
        QSqlQuery q(db);
        // Only the centre's columns are created, and the insert fills one row of them.
        q.exec("CREATE TABLE \"Configurazione\" (\"CODICE\" INTEGER PRIMARY KEY AUTOINCREMENT, "
               "\"RAGIONESOCIALE\" VARCHAR(100), \"INDIRIZZO\" VARCHAR(50), \"CAP\" VARCHAR(5), "
               "\"CITTA\" VARCHAR(50), \"PROV\" VARCHAR(2), \"TELEFONO\" VARCHAR(20), \"FAX\" VARCHAR(20))");
        q.exec("INSERT INTO Configurazione (RAGIONESOCIALE, INDIRIZZO, CAP, CITTA, PROV, TELEFONO, FAX) VALUES "
               "('Centro Revisioni Rossi', 'Via Roma 1', '00100', 'Roma', 'RM', '06 1234', '06 5678')");
        db.close();
    }
    // The inner block has already destroyed the query and the database handle, so no object still
    // uses the connection when it is removed.
    QSqlDatabase::removeDatabase("bench-report");
}

void BM_ReportToPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    TStationState station;
    station.EXE_DIR = dir.path();
    station.MCTC_DIR_IN_OPA = dir.path();
    writeFile(dir.filePath("referto.opa"), kResult);
    writeFile(dir.filePath("12345678.ACC"), kBooking);
    // DATABASX is the same folder handed to the configuration table, so the form reads this row.
    makeConfigurazione(dir.filePath("DATABASX"));
    TDM dm;
    dm.CONFIGURAZIONE->setDatabaseName(dir.filePath("DATABASX"));
    dm.CONFIGURAZIONE->open();

    for (auto _ : state) {
        // The form is built inside the loop, so its construction counts in each iteration's time.
        TFORMMODOPACIMETRO form(station, dm);
        form.DIR_ACC = station.MCTC_DIR_IN_OPA;
        form.NOMEFILE = "12345678";
        // A fresh printer is made for each iteration, and each one writes over the same PDF file.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("12345678.pdf"));
        // Any std::exception thrown while printing becomes the benchmark's skip message.
        try {
            form.print(printer);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
}

BENCHMARK(BM_ReportToPdf)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

void BM_PrintLongTextsToPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    TStationState station;
    station.EXE_DIR = dir.path();
    station.MCTC_DIR_IN_OPA = dir.path();
    // The protocol matches the booking file's name.
    station.PROTOCOLLO = "12345678";
    station.VEICOLOINESAME.DIRETTIVAEMISSIONI = long_texts::hugeDirective();
    writeFile(dir.filePath("12345678.ACC"), kBooking);
    makeConfigurazione(dir.filePath("DATABASX"));
    TDM dm;
    dm.CONFIGURAZIONE->setDatabaseName(dir.filePath("DATABASX"));
    dm.CONFIGURAZIONE->open();
    // While this lives the report goes to a PDF in the temporary folder instead of a printer.
    const ScopedEnv toPdf("KESTROVA_PRINT_TO_PDF", dir.path());
    OpaResult result = result_test::positiveRun();
    result.OPERATORE = long_texts::longOperator();
    // A failure's message is answered, not waited on.
    result_test::CapturedPrompts prompts;

    for (auto _ : state) {
        if (!printResult(station, dm, station.MCTC_DIR_IN_OPA, "A", result)) {
            state.SkipWithError(qPrintable(QStringLiteral("the report was not printed: ") + prompts.texts.join('|')));
            return;
        }
    }
}

BENCHMARK(BM_PrintLongTextsToPdf)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// What F3 takes with texts of that length, against the half second it may take.
const bool summary = addBenchSummary([](const BenchMedians& medians) {
    // This prints only when the benchmark ran and left a median; the 0.5 is in seconds.
    printAgainstBound(medians, "BM_PrintLongTextsToPdf",
                      "report with a 10 MB directive and a 32,767-character operator printed", 0.5);
});

} // namespace
