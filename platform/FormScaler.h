#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <functional>
#include <vector>

class QWidget;

// Proportional re-layout of a form placed by absolute geometry: each change of
// the form's size moves and resizes every control by the change of width and
// height, and adjusts the fonts by the rules of the form. The rules are data
// (ScaleRules); FormScaler runs them on the form's resizes.

// How the change of size becomes factors.
enum class ScaleFactors {
    Percentage,   // d = (new - old) / old * 100, rounded; v -> v / 100 * d + v
    Ratio,        // r = new / old; v -> v * r
};

// How a new left and top become whole pixels (sizes are always rounded).
enum class PlaceRounding { Round, Truncate };

// The font step of one kind of control, run after its geometry.
struct FontRule {
    enum Kind {
        Keep,       // geometry only
        ByShape,    // heightPercent of the new height when it was lower than wide, else widthPercent of the new width
        Fit,        // from 100 % of the height down in steps of 5 until the text fits with `margin` to spare
        Multiply,   // the present character height times the smaller factor (ratio factors)
    };
    Kind kind = Keep;
    int heightPercent = 0;
    int widthPercent = 0;
    int margin = 0;
    bool shared = false;      // Fit: takes part in the shared percentage (ScaleRules::sharedPercent)
    bool rowHeight = false;   // Multiply: a table's default row height follows too

    static FontRule keep() { return {}; }
    static FontRule byShape(int heightPct, int widthPct) { return {ByShape, heightPct, widthPct}; }
    static FontRule fit(int margin, bool shared = false) { return {Fit, 0, 0, margin, shared}; }
    static FontRule multiply(bool rowHeight = false) { return {Multiply, 0, 0, 0, false, rowHeight}; }
};

// One kind of control of a form: the controls it matches and their font step.
// A matched control is a leaf: the scaler never enters its children.
struct ControlRule {
    std::function<bool(const QWidget*)> matches;
    FontRule font;
};

struct ScaleRules {
    ScaleFactors factors = ScaleFactors::Percentage;
    PlaceRounding place = PlaceRounding::Round;
    // First match wins; a control that none matches gets its geometry only.
    std::vector<ControlRule> kinds;
    // Controls left alone, children included.
    std::function<bool(const QWidget*)> leftAlone;
    // Runs on every control each time the form is shown, whatever its size,
    // and before each control's geometry each time the form is scaled.
    std::function<void(QWidget*)> paint;
    // The smallest percentage a shared Fit has needed; only lowered. After every
    // change of size, each shared-Fit control gets that percentage of its height
    // (0, or above 100 before any fitting, leaves the fonts as they are). Null:
    // no shared percentage.
    int* sharedPercent = nullptr;
    // Where a failure on one control goes: its text, "-", the control's name.
    std::function<void(const QString&)> reportFailure;
};

// The lowest percentage a Fit goes down to: a control too small for its margin
// ends there instead of falling for ever.
inline constexpr int kFitFloorPercent = 5;

// Scales a form on each change of its size, from the size it saw last (the
// form's size when the scaler is made, normally its design size) to the new
// one, and paints it at each showing. Its lists open as wide as their items
// and a path put in a field shows its start (WholeTexts.h). Owned by the form.
class FormScaler : public QObject {
    Q_OBJECT
public:
    FormScaler(QWidget* form, ScaleRules rules);

    // One re-layout from the last size to `proposed`, which becomes the last size.
    // A control that lay within its parent stays within it. A failure on one
    // control goes to the rules' report and the others go on.
    void scaleTo(const QSize& proposed);
    // Runs the rules' paint on every control.
    void paint();
    // Gives every control the font its rule gives at its present size, as a
    // scaling to that size would: for a form whose design fonts are its rules'.
    void applyFonts();

    QSize lastSize() const { return m_size; }
    const ScaleRules& rules() const { return m_rules; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_form;
    ScaleRules m_rules;
    QSize m_size;
};

// Rounds half to even, as the layout's rules want.
int roundHalfEven(double value);
// The text a control shows: its "caption" property, else its "text".
QString controlText(const QWidget* control);
// Sets a control's character height in pixels (at least 1).
void setFontPixels(QWidget* control, int pixels);
// A control's character height in pixels, whatever unit its font was given in.
int fontPixels(const QWidget* control);
