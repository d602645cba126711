#include "FormDisplayGasAuto.h"

#include "NumberText.h"
#include "StationState.h"
#include "TestLooks.h"
#include "Timebase.h"

#include "ui_FormDisplayGasAuto.h"

#include <algorithm>
#include <cmath>

// The verdict after each stored acceleration, and the summary panel.

namespace {

constexpr int kCleaningRun = 3;
constexpr int kMaxAccelerations = 8;
constexpr int kOperatorQuestionAt = 6;
constexpr qint64 kAnswerPollMs = 100;

} // namespace

void TFORMDISPLAYGASAUTO::VERIFICA_ESITO()
{
    const int n = numAccelerate;
    const double k = LIMITEK;
    const auto meanOfLast = [this, n](int count) {
        double sum = 0;
        for (int i = n - count + 1; i <= n; ++i)
            sum += valoriopa[i].opacita;
        return sum / count;
    };

    ESITOPOSITIVO = false;
    ESITONEGATIVO = false;
    if (cleaningRun && n == kCleaningRun) {
        ESITOPOSITIVO = true;
        for (int i = 1; i <= kCleaningRun; ++i)
            ESITOPOSITIVO = ESITOPOSITIVO && atMostLimit(valoriopa[i].opacita, k);
        runMean = meanOfLast(kCleaningRun);
        if (!ESITOPOSITIVO) {
            // Discarded: the measuring accelerations count from 1 again, and
            // nothing of it stays to be shown as theirs, neither its mean nor its values.
            numAccelerate = 0;
            cleaningRun = false;
            runMean = 0;
            for (int i = 1; i <= kCleaningRun; ++i) {
                valoriopa[i] = {};
                LbStaticText* row = liveRows().at(std::size_t(i - 1));
                row->setCaption(QStringLiteral("00,00"));
                looks::paintBlank(*row);
            }
        }
    } else if (!cleaningRun && n >= 3 && n < kMaxAccelerations) {
        runMean = meanOfLast(3);
        ESITOPOSITIVO = atMostLimit(runMean, k);
        if (n == 3)
            ESITONEGATIVO = !atMostLimit(runMean, k * 0.5 + k);
        if (n == kOperatorQuestionAt && !ESITOPOSITIVO) {
            tastoPremuto.clear();
            VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA,
                                 QStringLiteral("Esito negativo, procedere con ulteriori accelerate (S/N)? "));
            while (tastoPremuto.isEmpty() && inizioprovaopa)
                timebase().waitForEvents(kAnswerPollMs);
            ESITONEGATIVO = tastoPremuto == QLatin1String("N");
        }
    } else if (n == kMaxAccelerations) {
        for (int count = 3; count <= 5 && !ESITOPOSITIVO; ++count) {
            runMean = meanOfLast(count);
            ESITOPOSITIVO = atMostLimit(runMean, k);
        }
        ESITONEGATIVO = !ESITOPOSITIVO;
    }
    if (ESITOPOSITIVO || ESITONEGATIVO)
        provaopaterminata = true;
}

void TFORMDISPLAYGASAUTO::VISUALIZZA_RIEPILOGO_FINALE()
{
    struct Row {
        LbStaticText* label;
        LbStaticText* value;
        LbStaticText* unit;
    };
    const Row rows[kMaxAccelerations] = {
        {ui->lblacc1, ui->ACCELERATA1, ui->lblunit1}, {ui->lblacc2, ui->ACCELERATA2, ui->lblunit2},
        {ui->lblacc3, ui->ACCELERATA3, ui->lblunit3}, {ui->lblacc4, ui->ACCELERATA4, ui->lblunit4},
        {ui->lblacc5, ui->ACCELERATA5, ui->lblunit5}, {ui->lblacc6, ui->ACCELERATA6, ui->lblunit6},
        {ui->lblacc7, ui->ACCELERATA7, ui->lblunit7}, {ui->lblacc8, ui->ACCELERATA8, ui->lblunit8},
    };
    const int n = std::clamp(numAccelerate, 0, kMaxAccelerations);

    maxPiccoGiri = 0;
    for (int i = 1; i <= kMaxAccelerations; ++i) {
        const Row& row = rows[i - 1];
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
        if (maxPiccoGiri <= pair.giri)
            maxPiccoGiri = int(std::nearbyint(pair.giri));
    }

    OPACITAMEDIA = runMean;
    ui->LBMEDIA->setCaption(FormatFloat(QStringLiteral("#0.00"), OPACITAMEDIA));
    ui->lbmassimopiccogiri->setCaption(FormatFloat(QStringLiteral("#0"), maxPiccoGiri));
    ui->LBTOLIO->setCaption(FormatFloat(QStringLiteral("#0.0"), TEMPERATURAOLIO));
    ui->LBLIMITEKAPPA->setCaption(FormatFloat(QStringLiteral("#0.0"), LIMITEK));

    const VEICOLO& card = m_state.VEICOLOINESAME;
    ui->LBLOPERATORE->setCaption(card.OPERATORE);
    ui->lbltarga->setCaption(card.TARGA);
    ui->lblnumeroscarichi->setCaption(QString::number(card.NSCARICHI));
    ui->lbldirettivaemissione->setCaption(card.DIRETTIVAEMISSIONI);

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
