/*
 * Turns the opacities stored after each acceleration into a verdict, acts on that verdict, and
 * fills the end-of-test summary panel. VERIFICA_ESITO collects entries 1..numAccelerate of
 * valoriopa, which is 1-based and capped at kMaxAccelerations, and passes them to
 * judgeAccelerations. It logs the step through describeVerdict and sets ESITOPOSITIVO and
 * ESITONEGATIVO. A discarded cleaning run wipes the first kCleaningAccelerations entries, and a
 * run still above k waits for the operator's S/N key. Once either flag is set, takeRunFigures
 * copies the run mean and the top engine speed into the fields that VISUALIZZA_RIEPILOGO_FINALE
 * and verdictForLog read.
 */
#include "FormDisplayGasAuto.h"

#include "TestLogCategories.h"
#include "Looks.h"
#include "NumberText.h"
#include "StationState.h"
#include "TestRules.h"

#include "ui_FormDisplayGasAuto.h"

#include <algorithm>
#include <cmath>

// The verdict after each stored acceleration, and the summary panel.

namespace {

// One verdict step for the log: its outcome, with the mean and k it was judged on.
QString describeVerdict(const Verdict& verdict, double limitK)
{
    // k gets one decimal and the mean two, so a logged step reads as outcome, then mean, then k.
    const QString k = QStringLiteral("k ") + FormatFloat(QStringLiteral("#0.0"), limitK) + QStringLiteral(" 1/m");
    const char* outcome = "open";
    switch (verdict.outcome) {
    case VerdictOutcome::Open: break;
    case VerdictOutcome::Positive: outcome = "positive"; break;
    case VerdictOutcome::Negative: outcome = "negative"; break;
    case VerdictOutcome::AskToGoOn: outcome = "still above k, the operator is asked whether to go on"; break;
    // This case returns at once, leaving out the mean: the entry names only the limit the peak
    // went above.
    case VerdictOutcome::CleaningDiscarded:
        return QStringLiteral("cleaning run discarded, a peak above ") + k
            + QStringLiteral("; the measuring accelerations count from 1");
    }
    // The rule's mean is optional, so before it gives one the log says so rather than printing a
    // number.
    const QString mean = verdict.mean
        ? QStringLiteral("mean ") + FormatFloat(QStringLiteral("#0.00"), *verdict.mean) + QStringLiteral(" 1/m")
        : QStringLiteral("no mean yet");
    return QString::fromLatin1(outcome) + QStringLiteral(", ") + mean + QStringLiteral(", ") + k;
}

} // namespace

// The verdict rule judges the run's values; here its answer is shown, the
// operator asked, and a failed cleaning run cleared away.
void TFORMDISPLAYGASAUTO::VERIFICA_ESITO()
{
    QList<double> opacities;
    // valoriopa is indexed from 1. The loop stops at kMaxAccelerations even if numAccelerate has
    // run past it, and it passes no values when numAccelerate is 0 or negative.
    for (int i = 1; i <= std::min(numAccelerate, kMaxAccelerations); ++i)
        opacities << valoriopa[i].opacita;
    // The judging itself happens in judgeAccelerations; this method only acts on the outcome it
    // returns.
    const Verdict verdict = judgeAccelerations(opacities, m_cleaningRun, LIMITEK);
    qCInfo(lcTest).noquote() << QStringLiteral("verdict after acceleration %1%2: %3")
                                    .arg(numAccelerate)
                                    .arg(m_cleaningRun ? QStringLiteral(" of the cleaning run") : QString())
                                    .arg(describeVerdict(verdict, LIMITEK));
    // m_runMean keeps the last mean the rule gave, so a step without a mean leaves the earlier one
    // in place for takeRunFigures.
    if (verdict.mean)
        m_runMean = *verdict.mean;

    // Both flags are first set from the rule's outcome; the AskToGoOn case below can then turn
    // ESITONEGATIVO on from the operator's answer.
    ESITOPOSITIVO = verdict.outcome == VerdictOutcome::Positive;
    ESITONEGATIVO = verdict.outcome == VerdictOutcome::Negative;
    switch (verdict.outcome) {
    case VerdictOutcome::CleaningDiscarded:
        // The measuring accelerations count from 1 again, and nothing of the
        // cleaning run stays to be shown as theirs.
        numAccelerate = 0;
        m_cleaningRun = false;
        // Only the cleaning accelerations' slots are reset; slot i maps to liveRows() index i - 1,
        // and its caption goes back to the zero text.
        for (int i = 1; i <= kCleaningAccelerations; ++i) {
            valoriopa[i] = {};
            // Clearing the typed-speed mark stops a later measuring acceleration stored in the
            // same slot from inheriting it.
            m_pairSpeedTyped[i] = false;
            LbStaticText* row = liveRows().at(std::size_t(i - 1));
            row->setCaption(QStringLiteral("00,00"));
            looks::paintBlank(*row);
        }
        break;
    case VerdictOutcome::AskToGoOn: {
        // The old key is cleared so that the wait below ends only on a fresh answer.
        tastoPremuto.clear();
        VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA,
                             QStringLiteral("Esito negativo, procedere con ulteriori accelerate (S/N)? "));
        // Answered, or stopped: the next step of the test enters its own phase.
        waitIn(Phase::AskMore, [this] { return !tastoPremuto.isEmpty(); }, waitForOperator);
        // Only "N" ends the test as negative. Any other key leaves both flags false, so further
        // accelerations follow. An empty answer, where the wait stopped, does the same and is not
        // logged.
        ESITONEGATIVO = tastoPremuto == QLatin1String("N");
        if (!tastoPremuto.isEmpty())
            qCInfo(lcTest).noquote() << "operator answered" << tastoPremuto
                                     << (ESITONEGATIVO ? "(negative)" : "(further accelerations)");
        break;
    }
    case VerdictOutcome::Open:
    case VerdictOutcome::Positive:
    case VerdictOutcome::Negative:
        break;
    }
    if (ESITOPOSITIVO || ESITONEGATIVO) {
        // provaopaterminata marks the test as over once either verdict is final.
        provaopaterminata = true;
        // Taken now: a test whose end steps fail shows no summary, and its
        // result is saved, printed or handed over from the test panel.
        takeRunFigures();
    }
}

// Copies the run mean into OPACITAMEDIA and finds the highest engine speed among the stored
// accelerations, noting whether that speed was typed by hand.
void TFORMDISPLAYGASAUTO::takeRunFigures()
{
    OPACITAMEDIA = m_runMean;
    maxPiccoGiri = 0;
    m_topSpeedTyped = false;
    // numAccelerate is clamped to 0..kMaxAccelerations, so with no accelerations the maximum stays
    // 0 and the typed mark stays false.
    for (int i = 1; i <= std::clamp(numAccelerate, 0, kMaxAccelerations); ++i) {
        // The test is <= against the already rounded maximum, so a later equal speed wins and
        // supplies the typed mark. E.g. 2400.4 stores 2400; then 2400.2 passes because 2400 <=
        // 2400.2, and it replaces the first.
        if (maxPiccoGiri <= valoriopa[i].giri) {
            maxPiccoGiri = int(std::nearbyint(valoriopa[i].giri));
            m_topSpeedTyped = m_pairSpeedTyped[i];
        }
    }
}

// Fills the summary panel with one row per stored acceleration, the run figures, the vehicle card
// and the final verdict.
void TFORMDISPLAYGASAUTO::VISUALIZZA_RIEPILOGO_FINALE()
{
    struct Row {
        LbStaticText* label;
        LbStaticText* value;
        LbStaticText* unit;
    };
    // Panel row i is rows[i - 1], matching valoriopa[i].
    const Row rows[kMaxAccelerations] = {
        {ui->lblacc1, ui->ACCELERATA1, ui->lblunit1}, {ui->lblacc2, ui->ACCELERATA2, ui->lblunit2},
        {ui->lblacc3, ui->ACCELERATA3, ui->lblunit3}, {ui->lblacc4, ui->ACCELERATA4, ui->lblunit4},
        {ui->lblacc5, ui->ACCELERATA5, ui->lblunit5}, {ui->lblacc6, ui->ACCELERATA6, ui->lblunit6},
        {ui->lblacc7, ui->ACCELERATA7, ui->lblunit7}, {ui->lblacc8, ui->ACCELERATA8, ui->lblunit8},
    };
    const int n = std::clamp(numAccelerate, 0, kMaxAccelerations);

    // takeRunFigures runs again here, so the mean and top speed shown match the stored values even
    // when no verdict called it.
    takeRunFigures();
    for (int i = 1; i <= kMaxAccelerations; ++i) {
        const Row& row = rows[i - 1];
        // Rows past n are hidden, so a shorter run shows no rows left over from a longer one.
        const bool shown = i <= n;
        row.label->setVisible(shown);
        row.value->setVisible(shown);
        row.unit->setVisible(shown);
        if (!shown)
            continue;
        const TVALOREOPA& pair = valoriopa[i];
        row.value->setCaption(FormatFloat(QStringLiteral("#0.00"), pair.opacita));
        // The stored value, unrounded: a value equal to the limit is red.
        if (belowLimit(pair.opacita, LIMITEK))
            looks::paintFace(*row.value, looks::clGreen, row.value->lightColor(), looks::clWhite);
        else
            looks::paintFace(*row.value, looks::clRed, row.value->lightColor(), looks::clYellow);
    }

    ui->LBMEDIA->setCaption(FormatFloat(QStringLiteral("#0.00"), OPACITAMEDIA));
    ui->lbmassimopiccogiri->setCaption(FormatFloat(QStringLiteral("#0"), maxPiccoGiri));
    ui->LBTOLIO->setCaption(FormatFloat(QStringLiteral("#0.0"), TEMPERATURAOLIO));
    ui->LBLIMITEKAPPA->setCaption(FormatFloat(QStringLiteral("#0.0"), LIMITEK));

    const VEICOLO& card = m_state.VEICOLOINESAME;
    ui->LBLOPERATORE->setCaption(card.OPERATORE);
    ui->lbltarga->setCaption(card.TARGA);
    ui->lblnumeroscarichi->setCaption(QString::number(card.NSCARICHI));
    ui->lbldirettivaemissione->setCaption(card.DIRETTIVAEMISSIONI);

    // The mean label takes the verdict's colours: green with white text for a pass, red with
    // yellow text for a fail.
    if (ESITOPOSITIVO) {
        ui->ESITOFINALE->setCaption(QStringLiteral("POSITIVO"));
        looks::paintPass(*ui->ESITOFINALE);
        looks::paintFace(*ui->LBMEDIA, looks::clGreen, ui->LBMEDIA->lightColor(), looks::clWhite);
    } else if (ESITONEGATIVO) {
        ui->ESITOFINALE->setCaption(QStringLiteral("NEGATIVO"));
        looks::paintFail(*ui->ESITOFINALE);
        looks::paintFace(*ui->LBMEDIA, looks::clRed, ui->LBMEDIA->lightColor(), looks::clYellow);
    } else {
        // No verdict: nothing of an earlier one stays on show.
        ui->ESITOFINALE->setCaption(QString());
        looks::paintBlank(*ui->ESITOFINALE);
        looks::paintFace(*ui->LBMEDIA, looks::clWhite, looks::clWhite, looks::clBlack);
    }
}

// Builds one line for the log from the verdict flags and OPACITAMEDIA, so it reflects the last
// call to takeRunFigures.
QString TFORMDISPLAYGASAUTO::verdictForLog() const
{
    const QString verdict = ESITOPOSITIVO   ? QStringLiteral("positive")
                            : ESITONEGATIVO ? QStringLiteral("negative")
                                            : QStringLiteral("no verdict");
    return verdict + QStringLiteral(", mean ") + FormatFloat(QStringLiteral("#0.00"), OPACITAMEDIA)
        + QStringLiteral(" 1/m");
}
