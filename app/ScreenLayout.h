#pragma once

#include "FormScaler.h"

#include <QString>

struct TStationState;
class QWidget;

// The brand's logo, a drawing in the program's resources (for a PictureBox).
QString brandLogo(bool alternate);

// The re-layout of the four station screens, each by its own rules; a screen
// hooks in with `new FormScaler(this, <its rules>)` after building its
// controls. The brand is read from the state at each scaling.

// Main menu TFORMINIZIALE: percentages, left and top truncated; its push
// buttons fitted and brought to the shared TEXTPERMIN (which it lowers).
ScaleRules mainMenuLayout(TStationState& state);
// Configuration TFORMCONFIGURAZIONE: percentages, fonts by the shape of each
// control; a check box's caption as a static text's.
ScaleRules configurationLayout(const TStationState& state);
// Data entry TFORMINSERIMENTO: ratios, the fonts of texts, check boxes, combos and edits multiplied.
ScaleRules dataEntryLayout(const TStationState& state);
// Booking list TFORMDIRVEICOLI: ratios, the fonts of texts and the grid multiplied, the grid's rows too.
ScaleRules bookingListLayout(const TStationState& state);
