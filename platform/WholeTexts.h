#pragma once

class QComboBox;
class QLineEdit;
class QWidget;

// Lists and fields that show their texts whole, whatever the width and font
// a re-layout gives them.

// The list a combo box opens is at least as wide as its longest item (never
// cut or elided), after every change of its items or font.
void fitListToItems(QComboBox* box);
// A text that the code puts into the field, while the operator is not in it,
// shows from its start: a path is read from its root. What the operator
// types stays where it is typed.
void showSetTextFromItsStart(QLineEdit* edit);
// Both, for every combo box and field below form.
void showTextsWhole(QWidget* form);
