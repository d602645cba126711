/*
 * Classifies widgets for the re-layout rules by qobject_cast, so subclasses match too. A labelled
 * edit is a QLineEdit that some QLabel in its window names as its buddy.
 */
#include "ControlKinds.h"

#include "LbButton.h"
#include "LbStaticText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <algorithm>

bool isStaticText(const QWidget* w) { return qobject_cast<const LbStaticText*>(w); }
bool isPushButton(const QWidget* w) { return qobject_cast<const LbButton*>(w); }
bool isEdit(const QWidget* w) { return qobject_cast<const QLineEdit*>(w); }
bool isComboBox(const QWidget* w) { return qobject_cast<const QComboBox*>(w); }
bool isStringGrid(const QWidget* w) { return qobject_cast<const QTableView*>(w); }
bool isCheckBox(const QWidget* w) { return qobject_cast<const QCheckBox*>(w); }

bool isLabeledEdit(const QWidget* w)
{
    if (!isEdit(w))
        return false;
    // Searches every label in the whole top-level window, not only the edit's siblings.
    const QList<QLabel*> labels = w->window()->findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(), [w](const QLabel* l) { return l->buddy() == w; });
}
