#pragma once

#include "FormIniziale.h"

class TDM;
class TFORMRICERCASERIALE;

// The screens the menus open, as the program wires them: the booking list,
// the data-entry screen (which opens the test screen) and the configuration.
MenuOpeners stationOpeners(TFORMINIZIALE& form, TDM& dm, TFORMRICERCASERIALE& searchWindow);
