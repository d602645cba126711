/*
 * Holds the printed report's template as one table of items in drawing order, each placed in
 * millimetres from the top-left corner of its band. Short aliases keep each row of the table on
 * one line, and upTo() derives each text's width from where the next text or its frame ends, so
 * boxes meet without overlapping. Rows come in sections: a grey bar, then framed rows of caption
 * and value. In the results section, one tall frame from 147.1 down to 181.0 is drawn first, with
 * the row frames over it. items() hands the table to the renderer, and bandTop() turns a band into
 * its page offset.
 */
#include "ReportLayout.h"

namespace report_layout {

namespace {

// Band aliases for the rows below: T places an item in the title band, F in the footer band.
constexpr Band T = Band::Title;
constexpr Band F = Band::Footer;
// Kind aliases. Only the table below uses them, so renaming one touches just these rows.
constexpr Kind Frame = Kind::Frame;
constexpr Kind Bar = Kind::Bar;
constexpr Kind Line = Kind::Line;
constexpr Kind Cap = Kind::Caption;
constexpr Kind Title = Kind::Title;
constexpr Kind Val = Kind::Value;
// ValR marks a right-aligned value whose x is the end of its box. For tempAmbiente, x 47.9 and w =
// upTo(15.3 + 17.3, 47.9) = 15.3 give a box from 32.6, where the "Temperatura:" caption ends, to
// 47.9.
constexpr Kind ValR = Kind::ValueRight;

// Rows start about 5 mm apart but their frames are 5.3 mm high, so each frame overlaps the next by
// about 0.3 mm and they share one border. For example, 24.6 + 5.3 = 29.9 runs past the next row at
// 29.6. Rs ends exactly on the following bar: 34.7 + 5.0 = 39.7.
constexpr double W = kBandWidth;
constexpr double R = 5.3;    // row frame
constexpr double Rs = 5.0;   // a row frame that ends on the next bar
constexpr double B = 4.8;    // section bar
// The left half frame, 0 to 95.2, and the right one, from 95.0 and W - RX = 95.0 wide, overlap by
// 0.2 mm and so draw a single middle border.
constexpr double LW = 95.2;  // left half frame
constexpr double RX = 95.0;  // right half frame

// A text's box ends this far inside the frame it stands in, or before the
// text that follows it in the footer.
constexpr double kInset = 0.5;
// The end of every value box: 95.2 - 0.5 = 94.7 in a left half, and 190 - 0.5 = 189.5 in a right
// half or a full row. The footer date instead stops at 79.1 - 0.5, before the time, and the time
// stops at 131.5, where the signature line starts.
constexpr double kLeftEnd = LW - kInset;   // in a left half frame
constexpr double kFullEnd = W - kInset;    // in a right half or a full-width frame

// The width of a box from one place to another.
constexpr double upTo(double from, double to)
{
    // Returns a width, not an end. For example, upTo(47.1, kFullEnd) = 189.5 - 47.1 = 142.4, so
    // the Ragione Sociale value fills its row up to the inset. If an argument is swapped, the
    // width comes out negative.
    return to - from;
}

// kind, band, x, y, w, h, pt, caption or value label, design text. A text's
// box runs up to the next text of its row or the end of its frame; in the
// footer the time's runs up to the signature line.
const std::vector<Item> kItems = {
    {Title, T, 0.0, 7.1, W, 0, 16, "REFERTO DELLA PROVA DEI FUMI", nullptr},

    {Bar, T, 0.0, 20.1, W, B, 10, "Dati Aziendali", nullptr},
    {Frame, T, 0.0, 24.6, W, R, 0, nullptr, nullptr},
    {Cap, T, 0.8, 24.6, upTo(0.8, 47.1), R, 8, "Ragione Sociale", nullptr},
    {Val, T, 47.1, 24.6, upTo(47.1, kFullEnd), R, 8, "ragioneSociale", ""},
    {Frame, T, 0.0, 29.6, W, R, 0, nullptr, nullptr},
    {Cap, T, 0.8, 29.6, upTo(0.8, 47.1), R, 8, "Indirizzo", nullptr},
    {Val, T, 47.1, 29.6, upTo(47.1, kFullEnd), R, 8, "indirizzoCentro", ""},
    {Frame, T, 0.0, 34.7, W, Rs, 0, nullptr, nullptr},
    {Cap, T, 0.8, 34.7, upTo(0.8, 47.1), Rs, 8, "Telefono/Fax", nullptr},
    {Val, T, 47.1, 34.7, upTo(47.1, kFullEnd), Rs, 8, "telefonoCentro", ""},

    {Bar, T, 0.0, 39.7, W, B, 9, "Dati opacimetro", nullptr},
    {Frame, T, 0.0, 44.2, W, R, 0, nullptr, nullptr},
    {Cap, T, 0.8, 44.2, upTo(0.8, 46.6), R, 8, "Marca e Tipo:", nullptr},
    {Val, T, 46.6, 44.2, upTo(46.6, kFullEnd), R, 8, "marcaTipoOpacimetro", ""},
    {Frame, T, 0.0, 49.2, W, R, 0, nullptr, nullptr},
    {Cap, T, 0.8, 49.2, upTo(0.8, 46.6), R, 8, "N° Omologazione:", nullptr},
    {Val, T, 46.6, 49.2, upTo(46.6, kFullEnd), R, 8, "omologazioneOpacimetro", ""},
    {Frame, T, 0.0, 54.2, W, R, 0, nullptr, nullptr},
    {Cap, T, 0.8, 54.2, upTo(0.8, 46.6), R, 8, "N° serie:", nullptr},
    {Val, T, 46.6, 54.2, upTo(46.6, kFullEnd), R, 8, "serieOpacimetro", ""},
    {Frame, T, 0.0, 59.3, W, Rs, 0, nullptr, nullptr},
    {Cap, T, 0.8, 59.3, upTo(0.8, 46.6), Rs, 8, "Data scadenza:", nullptr},
    {Val, T, 46.6, 59.3, upTo(46.6, kFullEnd), Rs, 8, "scadenzaOpacimetro", ""},

    {Bar, T, 0.0, 64.3, W, B, 9, "Dati contagiri", nullptr},
    {Frame, T, 0.0, 68.8, W, R, 0, nullptr, nullptr},
    {Cap, T, 0.8, 68.8, upTo(0.8, 46.6), R, 8, "Marca e Tipo:", nullptr},
    {Val, T, 46.6, 68.8, upTo(46.6, kFullEnd), R, 8, "marcaTipoContagiri", ""},
    {Frame, T, 0.0, 73.8, W, R, 0, nullptr, nullptr},
    {Cap, T, 0.8, 73.8, upTo(0.8, 46.6), R, 8, "N° Omologazione:", nullptr},
    {Val, T, 46.6, 73.8, upTo(46.6, kFullEnd), R, 8, "omologazioneContagiri", ""},
    {Frame, T, 0.0, 78.8, W, R, 0, nullptr, nullptr},
    {Cap, T, 0.8, 78.8, upTo(0.8, 46.6), R, 8, "N° serie:", nullptr},
    {Val, T, 46.6, 78.8, upTo(46.6, kFullEnd), R, 8, "serieContagiri", ""},
    {Frame, T, 0.0, 83.9, W, R, 0, nullptr, nullptr},
    {Cap, T, 0.8, 83.9, upTo(0.8, 46.6), R, 8, "Data scadenza:", nullptr},
    {Val, T, 46.6, 83.9, upTo(46.6, kFullEnd), R, 8, "scadenzaContagiri", ""},

    {Bar, T, 0.0, 90.5, W, B, 9, "Dati del veicolo", nullptr},
    {Frame, T, 0.0, 95.0, LW, R, 0, nullptr, nullptr},
    {Frame, T, RX, 95.0, W - RX, R, 0, nullptr, nullptr},
    {Cap, T, 0.8, 95.0, upTo(0.8, 48.9), R, 8, "Fabbrica:", nullptr},
    {Val, T, 48.9, 95.0, upTo(48.9, kLeftEnd), R, 8, "fabbrica", ""},
    {Cap, T, 95.5, 95.0, upTo(95.5, 141.8), R, 8, "Tipo Motore:", nullptr},
    {Val, T, 141.8, 95.0, upTo(141.8, kFullEnd), R, 8, "tipoMotore", ""},
    {Frame, T, 0.0, 100.0, LW, R, 0, nullptr, nullptr},
    {Frame, T, RX, 100.0, W - RX, R, 0, nullptr, nullptr},
    {Cap, T, 0.8, 100.0, upTo(0.8, 48.9), R, 8, "Tipo:", nullptr},
    {Val, T, 48.9, 100.0, upTo(48.9, kLeftEnd), R, 8, "tipo", ""},
    {Cap, T, 95.5, 100.0, upTo(95.5, 141.8), R, 8, "Direttiva emissioni", nullptr},
    {Val, T, 141.8, 100.0, upTo(141.8, kFullEnd), R, 8, "direttivaEmissioni", ""},
    {Frame, T, 0.0, 105.0, LW, R, 0, nullptr, nullptr},
    {Frame, T, RX, 105.0, W - RX, R, 0, nullptr, nullptr},
    {Cap, T, 0.8, 105.0, upTo(0.8, 48.9), R, 8, "Den.Commerciale:", nullptr},
    {Val, T, 48.9, 105.0, upTo(48.9, kLeftEnd), R, 8, "denominazioneCommerciale", ""},
    {Cap, T, 95.5, 105.0, upTo(95.5, 141.8), R, 8, "Cambio:", nullptr},
    {Val, T, 141.8, 105.0, upTo(141.8, kFullEnd), R, 8, "cambio", ""},
    {Frame, T, 0.0, 110.1, LW, R, 0, nullptr, nullptr},
    {Frame, T, RX, 110.1, W - RX, R, 0, nullptr, nullptr},
    {Cap, T, 0.8, 110.1, upTo(0.8, 48.9), R, 8, "N. Telaio:", nullptr},
    {Val, T, 48.9, 110.1, upTo(48.9, kLeftEnd), R, 8, "telaio", ""},
    {Cap, T, 95.5, 110.1, upTo(95.5, 141.8), R, 8, "Anno 1° Imm.:", nullptr},
    {Val, T, 141.8, 110.1, upTo(141.8, kFullEnd), R, 8, "annoPrimaImm", ""},
    {Frame, T, 0.0, 115.1, LW, R, 0, nullptr, nullptr},
    {Frame, T, RX, 115.1, W - RX, R, 0, nullptr, nullptr},
    {Cap, T, 0.8, 115.1, upTo(0.8, 48.9), R, 8, "Targa o contrassegno:", nullptr},
    {Val, T, 48.9, 115.1, upTo(48.9, kLeftEnd), R, 8, "targa", ""},
    {Cap, T, 95.5, 115.1, upTo(95.5, 141.8), R, 8, "N° scarichi:", nullptr},
    {Val, T, 141.8, 115.1, upTo(141.8, kFullEnd), R, 8, "numScarichi", ""},
    {Frame, T, 0.0, 120.1, LW, R, 0, nullptr, nullptr},
    {Frame, T, RX, 120.1, W - RX, R, 0, nullptr, nullptr},
    {Cap, T, 0.8, 120.1, upTo(0.8, 48.9), R, 8, "km al contachilometri:", nullptr},
    {Val, T, 48.9, 120.1, upTo(48.9, kLeftEnd), R, 8, "km", ""},
    {Cap, T, 95.5, 120.1, upTo(95.5, 141.8), R, 8, "N° dei cilindri:", nullptr},
    {Val, T, 141.8, 120.1, upTo(141.8, kFullEnd), R, 8, "numCilindri", ""},
    {Frame, T, 0.0, 125.1, W, R, 0, nullptr, nullptr},
    {Cap, T, 0.8, 125.1, upTo(0.8, 48.9), R, 8, "Cilindrata:", nullptr},
    {Val, T, 48.9, 125.1, upTo(48.9, kFullEnd), R, 8, "cilindrata", ""},

    {Bar, T, 0.0, 137.8, W, B, 9, "Risultati emissioni", nullptr},
    {Frame, T, 0.0, 147.1, W, 33.9, 0, nullptr, nullptr},
    {Frame, T, 0.0, 142.3, LW, R, 0, nullptr, nullptr},
    {Frame, T, RX, 142.3, W - RX, R, 0, nullptr, nullptr},
    {Cap, T, 0.8, 142.3, upTo(0.8, 46.8), R, 8, "1° Picco :", nullptr},
    {Val, T, 46.8, 142.3, upTo(46.8, kLeftEnd), R, 8, "PICCO1", ""},
    {Cap, T, 95.5, 142.3, upTo(95.5, 146.1), R, 8, "Valore Limite:", nullptr},
    {Val, T, 146.1, 142.3, upTo(146.1, kFullEnd), R, 8, "valoreLimite", ""},
    {Frame, T, 0.0, 147.1, LW, R, 0, nullptr, nullptr},
    {Frame, T, RX, 147.1, W - RX, R, 0, nullptr, nullptr},
    {Cap, T, 0.8, 147.1, upTo(0.8, 46.8), R, 8, "2° Picco :", nullptr},
    {Val, T, 46.8, 147.1, upTo(46.8, kLeftEnd), R, 8, "PICCO2", ""},
    {Cap, T, 95.5, 147.1, upTo(95.5, 146.1), R, 8, "Opacita Media:", nullptr},
    {Val, T, 146.1, 147.1, upTo(146.1, kFullEnd), R, 8, "opacitaMedia", ""},
    {Frame, T, 0.0, 151.9, LW, R, 0, nullptr, nullptr},
    {Frame, T, RX, 151.9, W - RX, R, 0, nullptr, nullptr},
    {Cap, T, 0.8, 151.9, upTo(0.8, 46.8), R, 8, "3° Picco :", nullptr},
    {Val, T, 46.8, 151.9, upTo(46.8, kLeftEnd), R, 8, "PICCO3", ""},
    {Frame, T, 0.0, 156.6, LW, R, 0, nullptr, nullptr},
    {Frame, T, RX, 156.6, W - RX, R, 0, nullptr, nullptr},
    {Cap, T, 0.8, 156.6, upTo(0.8, 46.8), R, 8, "4° Picco :", nullptr},
    {Val, T, 46.8, 156.6, upTo(46.8, kLeftEnd), R, 8, "PICCO4", ""},
    {Cap, T, 95.5, 156.6, upTo(95.5, 146.1), R, 8, "Temperatura olio Motore:", nullptr},
    {Val, T, 146.1, 156.6, upTo(146.1, kFullEnd), R, 8, "tempOlio", ""},
    {Frame, T, 0.0, 161.4, LW, R, 0, nullptr, nullptr},
    {Frame, T, RX, 161.4, W - RX, R, 0, nullptr, nullptr},
    {Cap, T, 0.8, 161.4, upTo(0.8, 46.8), R, 8, "5° Picco :", nullptr},
    {Val, T, 46.8, 161.4, upTo(46.8, kLeftEnd), R, 8, "PICCO5", ""},
    {Cap, T, 95.5, 161.4, upTo(95.5, 146.1), R, 8, "Giri motore al minimo:", nullptr},
    {Val, T, 146.1, 161.4, upTo(146.1, kFullEnd), R, 8, "giriMinimo", ""},
    {Frame, T, 0.0, 166.2, LW, R, 0, nullptr, nullptr},
    {Frame, T, RX, 166.2, W - RX, R, 0, nullptr, nullptr},
    {Cap, T, 0.8, 166.2, upTo(0.8, 46.8), R, 8, "6° Picco :", nullptr},
    {Val, T, 46.8, 166.2, upTo(46.8, kLeftEnd), R, 8, "PICCO6", ""},
    {Cap, T, 95.5, 166.2, upTo(95.5, 146.1), R, 8, "Giri motore al massimo:", nullptr},
    {Val, T, 146.1, 166.2, upTo(146.1, kFullEnd), R, 8, "giriMassimo", ""},
    {Frame, T, 0.0, 170.9, LW, R, 0, nullptr, nullptr},
    {Frame, T, RX, 170.9, W - RX, R, 0, nullptr, nullptr},
    {Cap, T, 0.8, 170.9, upTo(0.8, 46.8), R, 8, "7° Picco :", nullptr},
    {Val, T, 46.8, 170.9, upTo(46.8, kLeftEnd), R, 8, "PICCO7", ""},
    {Cap, T, 95.5, 170.9, upTo(95.5, 146.1), R, 8, "Temperatura minima Olio motore:", nullptr},
    {Val, T, 146.1, 170.9, upTo(146.1, kFullEnd), R, 8, "tempMinOlio", ""},
    {Frame, T, 0.0, 175.7, LW, R, 0, nullptr, nullptr},
    {Cap, T, 0.8, 175.7, upTo(0.8, 46.8), R, 8, "8° Picco :", nullptr},
    {Val, T, 46.8, 175.7, upTo(46.8, kLeftEnd), R, 8, "PICCO8", ""},

    {Frame, T, 0.0, 182.6, W, R, 0, nullptr, nullptr},
    {Cap, T, 0.8, 182.6, upTo(0.8, 16.7), R, 8, "Esito Prova:", nullptr},
    {Val, T, 16.7, 182.6, upTo(16.7, kFullEnd), R, 8, "esito", "-"},

    {Bar, T, 0.0, 189.4, W, B, 9, "Condizioni Ambientali", nullptr},
    {Frame, T, 0.0, 193.9, W, R, 0, nullptr, nullptr},
    // Each right-aligned value's box starts where the room of its caption ends.
    {Cap, T, 15.3, 193.9, 17.3, R, 8, "Temperatura:", nullptr},
    {ValR, T, 47.9, 193.9, upTo(15.3 + 17.3, 47.9), R, 8, "tempAmbiente", ""},
    {Cap, T, 48.7, 193.9, upTo(48.7, 70.4), R, 8, "°C", nullptr},
    {Cap, T, 70.4, 193.9, 14.0, R, 8, "Pressione:", nullptr},
    {ValR, T, 103.0, 193.9, upTo(70.4 + 14.0, 103.0), R, 8, "pressione", ""},
    {Cap, T, 103.7, 193.9, upTo(103.7, 140.2), R, 8, "kPa", nullptr},
    {Cap, T, 140.2, 193.9, 11.0, R, 8, "Umidità:", nullptr},
    {ValR, T, 173.3, 193.9, upTo(140.2 + 11.0, 173.3), R, 8, "umidita", ""},
    {Cap, T, 174.4, 193.9, upTo(174.4, kFullEnd), R, 8, "%", nullptr},

    {Frame, F, 0.0, 0.0, W, kFooterBandHeight, 0, nullptr, nullptr},
    {Cap, F, 0.8, 0.5, upTo(0.8, 49.5), 0, 8, "Data e ora termine misura:", nullptr},
    {Val, F, 49.5, 0.5, upTo(49.5, 79.1 - kInset), 0, 8, "dataMisura", ""},
    {Val, F, 79.1, 0.5, upTo(79.1, 131.5), 0, 8, "oraFineMisura", ""},
    {Line, F, 131.5, 24.3, 57.4, 0, 0, nullptr, nullptr},
    {Cap, F, 141.0, 24.6, upTo(141.0, kFullEnd), 0, 8, "Firma del Responsabile Tecnico", nullptr},
};

} // namespace

// The table is built once, at static initialisation, and the caller gets a reference to it. The
// caller draws the items in this order, so a later item paints over an earlier one, which is how
// texts and bars stay on top of the frames they sit in.
const std::vector<Item>& items()
{
    return kItems;
}

double bandTop(Band band)
{
    // The title band starts at the 10 mm margin. The footer starts at 297 - 10 - 29.6 = 257.4, so
    // its bottom edge lands at 287, the lower margin, whatever the title band holds.
    return band == Band::Title ? kMargin : kPage.height() - kMargin - kFooterBandHeight;
}

} // namespace report_layout
