#pragma once

#include <QSizeF>
#include <vector>

// The template of the printed report: A4 portrait, 10 mm margins, a title
// band and a page-footer band, every item placed in millimetres from the
// top-left corner of its band. Arial throughout. Every text has a box of its
// own, and no two boxes overlap. The report's own texts (captions, bars, the
// title) are drawn whole; a value is cut to its box.
namespace report_layout {

inline constexpr QSizeF kPage{210.0, 297.0};
inline constexpr double kMargin = 10.0;
inline constexpr double kBandWidth = 190.0;
inline constexpr double kTitleBandHeight = 223.0;
inline constexpr double kFooterBandHeight = 29.6;

enum class Band { Title, Footer };

enum class Kind {
    Frame,        // black rectangle x, y, w, h
    Bar,          // grey rectangle x, y, w, h with a white bold caption at its left
    Line,         // horizontal line of length w
    Caption,      // fixed text from x, in a box w wide that Arial keeps it within
    Title,        // fixed text centred across x .. x + w
    Value,        // value label in a box from x, w wide
    ValueRight,   // value label in a box ending at x, w wide, its text at the end
};

struct Item {
    Kind kind;
    Band band;
    double x;
    double y;
    double w;
    double h;              // texts: the height of their row, centred in it; 0: top at y, one line high
    double pt;             // font size in points
    const char* text;      // caption (UTF-8), or the name of a value label
    const char* design;    // a value label's text when nothing fills it
};

// Every item of the report, in drawing order.
const std::vector<Item>& items();

// A text in a row stands this far inside the row's height, above and below:
// rows that share an edge keep their texts apart.
inline constexpr double kRowInset = 0.3;

// Top-left corner of a band on the page, in mm: the footer sits at the
// bottom of the printable area.
double bandTop(Band band);

} // namespace report_layout
