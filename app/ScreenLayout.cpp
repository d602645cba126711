/*
 * Builds the layout rules of the four station screens from one shared helper that sets the scale
 * factors, the rounding of positions and the font rule of each kind of control. The helper also
 * adds the numeric-display rule, paints push buttons in the brand's colours and sends scaling
 * failures to the error log. The brand logo's path comes from resources whose registration runs
 * once, on the first call for a logo.
 */
#include "ScreenLayout.h"

#include "ControlKinds.h"
#include "Looks.h"
#include "StationState.h"
#include "TestScreenLayout.h"

// The brand pictures live in the static library: their registration must be
// pulled in by name.
static void initBrandResources()
{
    // Q_INIT_RESOURCE cannot be expanded inside a namespace, which is why it sits in a file-scope
    // function and not in the anonymous namespace below.
    Q_INIT_RESOURCE(brand);
}

namespace {

// The rules of a screen whose push buttons take the brand's colours.
ScaleRules brandRules(const TStationState& state, ScaleFactors factors, PlaceRounding place,
                      std::vector<ControlRule> kinds)
{
    ScaleRules rules;
    rules.factors = factors;
    rules.place = place;
    rules.kinds = std::move(kinds);
    // It is appended after the screen's own kinds, so every screen gets it whatever list it
    // passes.
    rules.kinds.push_back(numDisplayLeaf());
    // The lambda keeps a reference to the state, so the state must outlive the returned rules; the
    // brand flag is read at each paint, not when the rules are built.
    rules.paint = [&state](QWidget* w) { looks::paintBrandButton(w, state.programmaMIRANDEL); };
    rules.reportFailure = appendErrorLog;
    return rules;
}

} // namespace

QString brandLogo(bool alternate)
{
    // A function-local static: the comma expression runs the registration once, on the first call,
    // and later calls skip it.
    static const bool registered = (initBrandResources(), true);
    Q_UNUSED(registered);
    return alternate ? QStringLiteral(":/brand/logo-mirandel.svg") : QStringLiteral(":/brand/logo-torvel.svg");
}

ScaleRules mainMenuLayout(TStationState& state)
{
    // This is the only screen whose left and top are truncated; the other three round them.
    ScaleRules rules = brandRules(state, ScaleFactors::Percentage, PlaceRounding::Truncate,
                                  {{isStaticText, FontRule::byShape(70, 30)},
                                   {isPushButton, FontRule::fit(10, true)}});
    // A pointer into the state, which is why this screen alone takes a non-const state.
    rules.sharedPercent = &state.TEXTPERMIN;
    return rules;
}

// A check box's caption is a caption: it takes the captions' rule.
ScaleRules configurationLayout(const TStationState& state)
{
    return brandRules(state, ScaleFactors::Percentage, PlaceRounding::Round,
                      {{isStaticText, FontRule::byShape(50, 30)},
                       {isCheckBox, FontRule::byShape(50, 30)},
                       {isLabeledEdit, FontRule::byShape(65, 30)},
                       {isComboBox, FontRule::byShape(65, 30)},
                       {isEdit, FontRule::byShape(70, 30)}});
}

ScaleRules dataEntryLayout(const TStationState& state)
{
    return brandRules(state, ScaleFactors::Ratio, PlaceRounding::Round,
                      {{isStaticText, FontRule::multiply()},
                       {isCheckBox, FontRule::multiply()},
                       {isComboBox, FontRule::multiply()},
                       {isEdit, FontRule::multiply()}});
}

ScaleRules bookingListLayout(const TStationState& state)
{
    return brandRules(state, ScaleFactors::Ratio, PlaceRounding::Round,
                      {{isStaticText, FontRule::multiply()},
                       {isStringGrid, FontRule::multiply(true)}});
}
