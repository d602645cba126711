/*
 * Fills the menus' openers with three lambdas that capture the main form, the data module and the
 * search window by reference, so all three must outlive the openers. Each opener builds its screen
 * on the stack, runs it modally and turns the screen's result into what the menu expects.
 */
#include "ScreenOpeners.h"

#include "DataModule.h"
#include "FormConfigurazione.h"
#include "FormDisplayGasAuto.h"
#include "FormDirVeicoli.h"
#include "FormInserimento.h"
#include "FormRicercaSeriale.h"

MenuOpeners stationOpeners(TFORMINIZIALE& form, TDM& dm, TFORMRICERCASERIALE& searchWindow)
{
    MenuOpeners openers;
    openers.bookingList = [&form]() -> std::optional<BookingChoice> {
        TFORMDIRVEICOLI list(form);
        // Any result other than mrOk means no booking was chosen.
        if (list.showModal() != mrOk)
            return std::nullopt;
        return BookingChoice{list.PROTOCOLLO, list.TIPOVEICOLO, list.DIR_ACC};
    };
    openers.dataEntry = [&form, &dm](const BookingChoice& booking) {
        TFORMINSERIMENTO entry(form, dm, &form);
        entry.protocollo = booking.PROTOCOLLO;
        entry.TIPOVEICOLO = booking.TIPOVEICOLO;
        entry.DIR_ACC = booking.folder;
        bool finished = false;
        // The flag keeps the outcome of the last test screen opened from this entry, which is read
        // after the entry closes.
        entry.setTestScreenOpener([&form, &dm, &finished](const TestScreenInputs& inputs) {
            finished = openTestScreen(form, dm, inputs);
            return finished;
        });
        const int result = entry.showModal();
        // The screen closes with Cancel also after a finished test: for the
        // menus that booking is done, and the list may come back (VISELENCO).
        return finished && result == mrCancel ? int(mrOk) : result;
    };
    openers.configuration = [&form, &dm, &searchWindow] { return apriConfigurazione(form, dm, searchWindow); };
    return openers;
}
