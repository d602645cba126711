#pragma once

class QWidget;

// The kinds of control that the screens' re-layout rules name.
bool isStaticText(const QWidget* w);
bool isPushButton(const QWidget* w);
bool isEdit(const QWidget* w);
bool isComboBox(const QWidget* w);
bool isStringGrid(const QWidget* w);
bool isCheckBox(const QWidget* w);
// A labelled edit: an edit that a label of the same form names as its buddy.
bool isLabeledEdit(const QWidget* w);
