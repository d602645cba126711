#include "ScreenLayout.h"

#include "LbButton.h"
#include "LbStaticText.h"
#include "Looks.h"
#include "StationState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <algorithm>

// The brand pictures live in the static library: their registration must be
// pulled in by name.
static void initBrandResources()
{
    Q_INIT_RESOURCE(brand);
}

namespace {

bool isStaticText(const QWidget* w) { return qobject_cast<const LbStaticText*>(w); }
bool isPushButton(const QWidget* w) { return qobject_cast<const LbButton*>(w); }
bool isEdit(const QWidget* w) { return qobject_cast<const QLineEdit*>(w); }
bool isComboBox(const QWidget* w) { return qobject_cast<const QComboBox*>(w); }
bool isStringGrid(const QWidget* w) { return qobject_cast<const QTableView*>(w); }
bool isCheckBox(const QWidget* w) { return qobject_cast<const QCheckBox*>(w); }
// The numeric panels fit their own labels; the class lives a layer up.
bool isNumDisplay(const QWidget* w) { return w->inherits("TNumDisplay"); }

// A labelled edit: an edit that a label of the same form names as its buddy.
bool isLabeledEdit(const QWidget* w)
{
    if (!isEdit(w))
        return false;
    const QList<QLabel*> labels = w->window()->findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(), [w](const QLabel* l) { return l->buddy() == w; });
}

bool taggedLeftAlone(const QWidget* w)
{
    return w->property("tag").toInt() == kTagLeftAlone;
}

ControlRule numDisplayLeaf() { return {isNumDisplay, FontRule::keep()}; }

void logFailure(const QString& text) { appendErrorLog(text); }

// The rules of a screen whose push buttons take the brand's colours.
ScaleRules brandRules(const TStationState& state, ScaleFactors factors, PlaceRounding place,
                      std::vector<ControlRule> kinds)
{
    ScaleRules rules;
    rules.factors = factors;
    rules.place = place;
    rules.kinds = std::move(kinds);
    rules.kinds.push_back(numDisplayLeaf());
    rules.paint = [&state](QWidget* w) { looks::paintBrandButton(w, state.programmaMIRANDEL); };
    rules.reportFailure = logFailure;
    return rules;
}

} // namespace

QString brandLogo(bool alternate)
{
    static const bool registered = (initBrandResources(), true);
    Q_UNUSED(registered);
    return alternate ? QStringLiteral(":/brand/logo-mirandel.svg") : QStringLiteral(":/brand/logo-torvel.svg");
}

ScaleRules mainMenuLayout(TStationState& state)
{
    ScaleRules rules = brandRules(state, ScaleFactors::Percentage, PlaceRounding::Truncate,
                                  {{isStaticText, FontRule::byShape(70, 30)},
                                   {isPushButton, FontRule::fit(10, true)}});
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
    rules.reportFailure = logFailure;
    return rules;
}
