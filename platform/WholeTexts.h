#pragma once

#include <QString>

class QComboBox;
class QFontMetricsF;
class QLineEdit;
class QWidget;

// Lists and fields that show their texts whole, whatever the width and font
// a re-layout gives them; and texts cut to a box that holds only their start.

// What a cell or a list item shows of a value: at most kShownCharacters, its
// start. Laying out a value of megabytes holds a screen up for seconds.
constexpr int kShownCharacters = 256;
inline QString shownPart(const QString& value)
{
    return value.left(kShownCharacters);
}

// At most how many characters of a text one line of width can show in the
// font of metrics: none narrower than a quarter of the font's average. A
// bound on what is laid out, whatever the text's length.
int charactersWithin(const QFontMetricsF& metrics, qreal width);
// The first bound characters of text, one fewer when the last of them would
// be the first half of a surrogate pair: a start that splits no character.
QString boundedStart(const QString& text, int bound);
// What one line of width shows of text in the font of metrics: the text when
// it fits, else its start cut with "…". Line breaks show as blanks, as on a
// single line. Only a prefix that the width bounds is measured.
QString cutToWidth(const QString& text, const QFontMetricsF& metrics, qreal width);

// The list a combo box opens is at least as wide as its longest item (never
// cut or elided), after every change of its items or font; never wider than
// the screen, where a longer item shows its start.
void fitListToItems(QComboBox* box);
// A text that the code puts into the field, while the operator is not in it,
// shows from its start: a path is read from its root; so does one picked into
// a field the operator cannot type in. What the operator types stays where it
// is typed.
void showSetTextFromItsStart(QLineEdit* edit);
// Both, for every combo box and field below form.
void showTextsWhole(QWidget* form);
