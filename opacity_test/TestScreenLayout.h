#pragma once

#include "FormScaler.h"

// Test screen TFORMDISPLAYGASAUTO: percentages, left and top truncated; the
// controls tagged 99 left alone; its buttons keep their design colours.
ScaleRules testScreenLayout();

// The tag of the test screen's controls that its re-layout leaves alone.
inline constexpr int kTagLeftAlone = 99;

// The numeric panels (TNumDisplay) fit their own labels: a leaf with no font step.
ControlRule numDisplayLeaf();
