#include "FormScaler.h"

#include "ErrorGuard.h"
#include "PlatformLogCategories.h"
#include "WholeTexts.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QResizeEvent>
#include <QTabWidget>
#include <QTableView>
#include <QWidget>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

struct Factors {
    ScaleFactors mode;
    double width;    // percentage or ratio
    double height;
    double smaller;  // the smaller multiplier of the two

    double scaleX(double v) const { return scale(v, width); }
    double scaleY(double v) const { return scale(v, height); }

private:
    double scale(double v, double f) const
    {
        return mode == ScaleFactors::Percentage ? v / 100 * f + v : v * f;
    }
};

std::optional<Factors> factorsFor(const QSize& from, const QSize& to, ScaleFactors mode)
{
    if (from.width() <= 0 || from.height() <= 0 || to.width() < 0 || to.height() < 0)
        return std::nullopt;
    if (mode == ScaleFactors::Percentage) {
        const int dW = roundHalfEven(double(to.width() - from.width()) / from.width() * 100);
        const int dH = roundHalfEven(double(to.height() - from.height()) / from.height() * 100);
        if (dW == 0 || dH == 0)
            return std::nullopt;
        return Factors{mode, double(dW), double(dH), 1 + std::min(dW, dH) / 100.0};
    }
    const double rW = double(to.width()) / from.width();
    const double rH = double(to.height()) / from.height();
    if (rW == 0 || rH == 0)
        return std::nullopt;
    return Factors{mode, rW, rH, rH < rW ? rH : rW};
}

// A scaled value as whole pixels; one out of a widget's range is refused
// rather than converted with an undefined result.
int toPixels(double value, PlaceRounding how)
{
    if (!std::isfinite(value) || std::fabs(value) > QWIDGETSIZE_MAX)
        throw std::range_error("Dimensione fuori dei limiti (" + QString::number(value, 'g', 12).toStdString() + ")");
    return how == PlaceRounding::Round ? roundHalfEven(value) : int(std::trunc(value));
}

// Qt's composite widgets place their own parts; the scaler stays out of them.
bool isComposite(const QWidget* w)
{
    return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w)
        || qobject_cast<const QTabWidget*>(w) || qobject_cast<const QAbstractButton*>(w)
        || qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QDialogButtonBox*>(w);
}

const ControlRule* ruleFor(const ScaleRules& rules, const QWidget* w)
{
    for (const ControlRule& rule : rules.kinds)
        if (rule.matches && rule.matches(w))
            return &rule;
    return nullptr;
}

// Visits the controls below parent in the order the form owns them, each
// before its children, skipping windows, Qt's own parts and what the rules
// leave alone.
template <class Visit>
void forEachControl(const ScaleRules& rules, QWidget* parent, Visit&& visit)
{
    // Guarded copies: a control's own resize handling may add or delete widgets.
    QList<QPointer<QWidget>> children;
    for (QObject* child : parent->children())
        if (auto* w = qobject_cast<QWidget*>(child))
            children << w;
    for (const QPointer<QWidget>& w : children) {
        if (!w || w->isWindow() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (rules.leftAlone && rules.leftAlone(w))
            continue;
        const ControlRule* rule = ruleFor(rules, w);
        visit(w, rule);
        if (w && !rule && !isComposite(w))
            forEachControl(rules, w, visit);
    }
}

QString nameOf(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

void report(const ScaleRules& rules, const QString& text)
{
    try {
        if (rules.reportFailure) {
            rules.reportFailure(text);
            return;
        }
    } catch (...) {
        qCWarning(lcLayout) << "the layout's failure could not be reported:" << errorText(std::current_exception());
    }
    qCWarning(lcLayout).noquote() << text;
}

// The size of a control's parent before and after this scaling.
struct ParentSizes {
    QSize before;
    QSize after;
};

// A length that lay within its parent's stays within it: a factor rounded to
// a whole percentage can carry a control a few pixels past the edge.
int keepWithin(int oldStart, int oldLength, int oldLimit, int newStart, int newLength, int newLimit)
{
    if (oldStart < 0 || oldStart + oldLength > oldLimit || newStart + newLength <= newLimit)
        return newLength;
    return std::max(0, newLimit - newStart);
}

// The font step of a control's rule, run once its geometry is set: `before`
// is its size before the scaling, `after` the size the scaling gave it,
// `smaller` the smaller multiplier.
void applyFont(const ScaleRules& rules, QWidget* control, const ControlRule& rule, const QSize& before,
               const QSize& after, double smaller)
{
    try {
        const FontRule& font = rule.font;
        switch (font.kind) {
        case FontRule::Keep:
            break;
        case FontRule::ByShape:
            setFontPixels(control, before.height() < before.width()
                                       ? roundHalfEven(double(after.height()) * font.heightPercent / 100)
                                       : roundHalfEven(double(after.width()) * font.widthPercent / 100));
            break;
        case FontRule::Fit: {
            const int height = control->height();
            const int width = control->width();
            const QString text = controlText(control);
            // A text longer than the width can show at a size does not fit
            // there: only a text that might is measured, however long it is.
            const auto fits = [&] {
                const QFontMetrics metrics(control->font());
                return metrics.height() <= height - font.margin
                    && text.size() <= charactersWithin(QFontMetricsF(control->font()), width - font.margin)
                    && metrics.horizontalAdvance(text) <= width - font.margin;
            };
            int percent = 100;
            setFontPixels(control, height);
            while (!fits() && percent > kFitFloorPercent) {
                percent -= 5;
                setFontPixels(control, roundHalfEven(double(height) * percent / 100));
            }
            if (font.shared && rules.sharedPercent && percent < *rules.sharedPercent)
                *rules.sharedPercent = percent;
            break;
        }
        case FontRule::Multiply:
            setFontPixels(control, roundHalfEven(fontPixels(control) * smaller));
            if (auto* view = qobject_cast<QTableView*>(control); view && font.rowHeight) {
                QHeaderView* rows = view->verticalHeader();
                rows->setDefaultSectionSize(std::max(1, roundHalfEven(rows->defaultSectionSize() * smaller)));
            }
            break;
        }
    } catch (...) {
        report(rules, errorText(std::current_exception()) + QLatin1Char('-') + nameOf(control));
    }
}

void scaleControl(const ScaleRules& rules, QWidget* control, const ControlRule* rule, const Factors& f,
                  const ParentSizes& parent)
{
    const QRect old = control->geometry();
    int newWidth = old.width();
    int newHeight = old.height();
    try {
        newHeight = toPixels(f.scaleY(old.height()), PlaceRounding::Round);
        newWidth = toPixels(f.scaleX(old.width()), PlaceRounding::Round);
        const int newLeft = toPixels(f.scaleX(old.x()), rules.place);
        const int newTop = toPixels(f.scaleY(old.y()), rules.place);
        if (rules.paint)
            rules.paint(control);
        // A control at 0 or 1 keeps that place.
        const int left = old.x() > 1 ? newLeft : old.x();
        const int top = old.y() > 1 ? newTop : old.y();
        newWidth = keepWithin(old.x(), old.width(), parent.before.width(), left, newWidth, parent.after.width());
        newHeight = keepWithin(old.y(), old.height(), parent.before.height(), top, newHeight, parent.after.height());
        const QRect target(left, top, newWidth, newHeight);
        const QWidget* parent = control->parentWidget();
        const bool laidOut = parent && parent->layout() && parent->layout()->indexOf(control) >= 0;
        if (!laidOut && target != old)
            control->setGeometry(target);
    } catch (...) {
        report(rules, errorText(std::current_exception()) + QLatin1Char('-') + nameOf(control));
        newWidth = control->width();
        newHeight = control->height();
    }
    if (rule)
        applyFont(rules, control, *rule, old.size(), QSize(newWidth, newHeight), f.smaller);
}

void applySharedPercent(const ScaleRules& rules, QWidget* parent)
{
    // None found yet (0: a start-up that stopped early; above 100: the start
    // value before any fitting): the fonts stay as they are.
    const int percent = *rules.sharedPercent;
    if (percent <= 0 || percent > 100)
        return;
    forEachControl(rules, parent, [&](QWidget* w, const ControlRule* rule) {
        if (rule && rule->font.kind == FontRule::Fit && rule->font.shared)
            setFontPixels(w, roundHalfEven(double(w->height()) * percent / 100));
    });
}

} // namespace

int roundHalfEven(double value)
{
    return int(std::nearbyint(value));
}

QString controlText(const QWidget* control)
{
    const QVariant caption = control->property("caption");
    if (caption.isValid())
        return caption.toString();
    return control->property("text").toString();
}

void setFontPixels(QWidget* control, int pixels)
{
    pixels = std::max(1, pixels);   // Qt refuses a 0 px font
    QFont font = control->font();
    if (font.pixelSize() == pixels)
        return;
    font.setPixelSize(pixels);
    control->setFont(font);
}

int fontPixels(const QWidget* control)
{
    const QFont font = control->font();
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

FormScaler::FormScaler(QWidget* form, ScaleRules rules)
    : QObject(form)
    , m_form(form)
    , m_rules(std::move(rules))
    , m_size(form->size())
{
    form->installEventFilter(this);
    // The fonts this scaler sets would otherwise cut lists and paths.
    showTextsWhole(form);
}

bool FormScaler::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_form)
        return false;
    // Qt also sends a resize at the first showing when the size has not changed.
    if (event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        if (size != m_size)
            guarded([&] { scaleTo(size); });
    }
    // A form shown at the size it has (its design size among them) is not
    // scaled, yet it is painted. This comes after the form's own show
    // handling, which may be what chooses the colours.
    if (event->type() == QEvent::ShowToParent)
        guarded([&] { paint(); });
    return false;
}

void FormScaler::applyFonts()
{
    forEachControl(m_rules, m_form, [&](QWidget* w, const ControlRule* rule) {
        if (rule)
            applyFont(m_rules, w, *rule, w->size(), w->size(), 1.0);
    });
}

void FormScaler::paint()
{
    if (!m_rules.paint)
        return;
    forEachControl(m_rules, m_form, [&](QWidget* w, const ControlRule*) { m_rules.paint(w); });
}

void FormScaler::scaleTo(const QSize& proposed)
{
    const QSize current = std::exchange(m_size, proposed);
    if (proposed != current) {
        if (const std::optional<Factors> f = factorsFor(current, proposed, m_rules.factors)) {
            // Parents are scaled before their children: their sizes before are kept.
            QHash<const QWidget*, QSize> before{{m_form, current}};
            forEachControl(m_rules, m_form, [&](QWidget* w, const ControlRule* rule) {
                const QWidget* parent = w->parentWidget();
                before.insert(w, w->size());
                const ParentSizes sizes{before.value(parent, parent->size()),
                                        parent == m_form ? proposed : parent->size()};
                scaleControl(m_rules, w, rule, *f, sizes);
            });
        }
    }
    if (m_rules.sharedPercent)
        applySharedPercent(m_rules, m_form);
}
