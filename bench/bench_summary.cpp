// The summary of the test screen shown for a vehicle whose emission
// directive is 10 MB long and whose operator is 32,767 characters long: the
// summary filled (its static texts' captions set) and the panel painted, at
// the design size and at 1920 x 1080. Each round shows other texts of the
// same length, so every caption is fitted anew. And a resizing static text
// whose caption is the longest it measures whole.
#include "../tests/opacity_test/TestScreenStation.h"

#include "BenchSummary.h"
#include "LbStaticText.h"
#include "Looks.h"
#include "LongTexts.h"
#include "WholeTexts.h"

#include <benchmark/benchmark.h>


namespace {

void BM_SummaryLongTexts(benchmark::State& state, const QSize& size)
{
    ScreenStation s;
    s.addBothRows();
    auto screen = s.makeScreen();
    screen->LIMITEK = 2.5;
    screen->FormShow();
    screen->setWindowState(Qt::WindowNoState);
    screen->resize(size);
    screen->show();
    if (!QTest::qWaitForWindowExposed(screen.get())) {
        state.SkipWithError("the screen was not shown");
        return;
    }
    QCoreApplication::processEvents();
    auto* panel = screen->findChild<QWidget*>(QStringLiteral("PANELRIEPILOGO"));
    screen->findChild<QWidget*>(QStringLiteral("PANELPROVAOPA"))->hide();
    panel->show();
    screen->numAccelerate = 3;
    screen->valoriopa[1] = {2.0, 3300};
    screen->valoriopa[2] = {2.5, 3350};
    screen->valoriopa[3] = {2.4, 3250};
    screen->VERIFICA_ESITO();

    // Two texts of each length, told apart by their first character.
    QString directives[2] = {long_texts::hugeDirective(), long_texts::hugeDirective()};
    QString operators[2] = {long_texts::longOperator(), long_texts::longOperator()};
    directives[1][0] = QLatin1Char('X');
    operators[1][0] = QLatin1Char('X');
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        VEICOLO& card = s.state.VEICOLOINESAME;
        card.DIRETTIVAEMISSIONI = directives[round % 2];
        card.OPERATORE = operators[round % 2];
        ++round;
        state.ResumeTiming();

        screen->VISUALIZZA_RIEPILOGO_FINALE();
        benchmark::DoNotOptimize(panel->grab());
    }
}

// Five rounds, five times over.
void fiveByFive(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK_CAPTURE(BM_SummaryLongTexts, 800x600, QSize(800, 600))->Apply(fiveByFive);
BENCHMARK_CAPTURE(BM_SummaryLongTexts, 1920x1080, QSize(1920, 1080))->Apply(fiveByFive);

// A resizing static text of that size, wrapped or not, painted with a
// caption of as many characters as its box could show at one pixel: a caption
// that might fit whole at some size, so it is measured whole where it might.
// Each round shows another such caption.
void BM_CaptionAtItsBound(benchmark::State& state, const QSize& size, bool wrapped)
{
    LbStaticText label;
    label.resize(size);
    label.setFont(looks::pixelFont(looks::verdana, 35, true));
    label.setAutoResizeText(true);
    label.setWordWrap(wrapped);
    QFont onePixel = label.font();
    onePixel.setPixelSize(1);
    const QFontMetricsF metrics(onePixel);
    const QRect area = label.captionArea();
    const int lines = wrapped ? std::max(1, int(area.height() / metrics.lineSpacing())) : 1;
    const int length = charactersWithin(metrics, area.width()) * lines;
    QString captions[2] = {long_texts::repeated(QStringLiteral("DE SANTIS GIANCARLO "), length),
                           long_texts::repeated(QStringLiteral("DE SANTIS GIANCARLO "), length)};
    captions[1][0] = QLatin1Char('X');
    state.counters["characters"] = length;
    int round = 0;
    for (auto _ : state) {
        label.setCaption(captions[round++ % 2]);
        benchmark::DoNotOptimize(label.grab());
    }
}

BENCHMARK_CAPTURE(BM_CaptionAtItsBound, operator1920x1080, QSize(605, 65), false)->Apply(fiveByFive);
BENCHMARK_CAPTURE(BM_CaptionAtItsBound, wrapped445x44, QSize(445, 44), true)->Apply(fiveByFive);

// How long the summary takes with texts of that length, and a static text
// with the longest caption it measures whole, against the half second each
// may take.
const bool summary = addBenchSummary([](const BenchMedians& medians) {
    for (const char* size : {"800x600", "1920x1080"})
        printAgainstBound(medians, std::string("BM_SummaryLongTexts/") + size,
                          std::string("summary at ") + size
                              + " with a 10 MB directive and a 32,767-character operator shown",
                          0.5);
    printAgainstBound(medians, "BM_CaptionAtItsBound/operator1920x1080",
                      "the operator's box at 1920 x 1080 with the longest caption it measures whole", 0.5);
    printAgainstBound(medians, "BM_CaptionAtItsBound/wrapped445x44",
                      "a wrapped 445 x 44 box with the longest caption it measures whole", 0.5);
});

} // namespace
