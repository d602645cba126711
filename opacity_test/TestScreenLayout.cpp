/*
 * Builds the test screen's scaling rules: percentage factors, truncated placement, controls tagged
 * 99 skipped, and a font rule for each control kind, matched by type.
 */
#include "TestScreenLayout.h"

#include "ControlKinds.h"
#include "NumDisplay.h"
#include "StationState.h"

#include <QWidget>

namespace {

bool isNumDisplay(const QWidget* w) { return qobject_cast<const TNumDisplay*>(w); }

bool taggedLeftAlone(const QWidget* w)
{
    // A missing or non-numeric tag reads as 0, so only an explicit 99 is left alone.
    return w->property("tag").toInt() == kTagLeftAlone;
}

} // namespace

ControlRule numDisplayLeaf() { return {isNumDisplay, FontRule::keep()}; }

// The components tagged 99 are left alone; the buttons keep their design colours.
ScaleRules testScreenLayout()
{
    ScaleRules rules;
    rules.factors = ScaleFactors::Percentage;
    rules.place = PlaceRounding::Truncate;
    rules.leftAlone = taggedLeftAlone;
    rules.kinds = {{isStaticText, FontRule::fit(5)},
                   {isPushButton, FontRule::byShape(40, 30)},
                   {isComboBox, FontRule::byShape(60, 60)},
                   numDisplayLeaf()};
    rules.reportFailure = appendErrorLog;
    return rules;
}
