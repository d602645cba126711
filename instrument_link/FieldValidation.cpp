/*
 * Checks each field of an instrument's answer against the command-table entry picked by the
 * request's command, sending every failure to the context's doErrore and returning the accumulated
 * failure flag. Verifica_Risposta checks the instrument type and a NAK marker, finds the command,
 * then either treats a field count other than DIM as a headlamp state answer or walks the fields
 * in order. Each field may first have its initialisation vector stored and be decrypted, then
 * verificaCampo dispatches on its TIPO and, for texts and dates, on its NOME. Checking goes on
 * after a failure, so one answer can raise several errors.
 */
#include "FieldValidation.h"

#include "MctcDate.h"

#include <charconv>
#include <optional>

namespace {

// The 64 Base64 symbols plus '=', the only bytes accepted in the two key fields; '=' is accepted
// at any position, not only at the end.
const QByteArray kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
// Earliest DATACHIAVE date accepted; verificaData rejects anything before it.
const QDate kInizioChiavi(2009, 8, 11);

// Reads a byte as unsigned, so bytes from 128 up compare as large values and never count as blanks
// or control characters in bordoSpazio or Carattere_Non_Consentito.
uchar codice(char c) { return static_cast<uchar>(c); }

bool isCifra(char c) { return c >= '0' && c <= '9'; }
bool isEsadecimaleMaiuscola(char c) { return isCifra(c) || (c >= 'A' && c <= 'F'); }

// True for an empty value, since no byte can fail the test.
bool tuttiIn(const QByteArray& v, bool (*ammesso)(char))
{
    for (char c : v)
        if (!ammesso(c))
            return false;
    return true;
}

// True when the first or last byte is a blank or a control character (code 32 or less); an empty
// value has no border and gives false.
bool bordoSpazio(const QByteArray& v)
{
    return !v.isEmpty() && (codice(v.front()) <= 32 || codice(v.back()) <= 32);
}

// How a field ended: passed, or failed with its own text (empty: the generic one).
struct Esito {
    bool fallito = false;
    QByteArray testo;
    static Esito ok() { return {}; }
    static Esito no(QByteArray t = {}) { return {true, std::move(t)}; }
};

// Turns a does-not-conform test into an Esito with no text, so the caller falls back to the
// generic message.
Esito seCondizione(bool fallisce) { return fallisce ? Esito::no() : Esito::ok(); }

// Compares with the first NUMVAL entries of VALSTR, capped at VALSTR's size so a larger NUMVAL
// reads nothing past the end; NUMVAL 0 or less matches nothing. Comparison is QVariant equality,
// so for B fields the caller passes an int, e.g. the byte 'A' as 65.
bool traIPrimi(const DETTCOMANDO& d, const QVariant& valore)
{
    const int quanti = qMin(int(d.NUMVAL), int(d.VALSTR.size()));
    for (int i = 0; i < quanti; ++i)
        if (d.VALSTR.at(i) == valore)
            return true;
    return false;
}

// Position by position: '0' needs a digit, 'A' a digit or upper-case letter, 'E' an upper-case hex
// digit, and any other mask character accepts anything. Mask "00AE" accepts "12ZF" but not "12zF",
// and "12Z" fails on length.
Esito verificaMaschera(const QByteArray& v, const QByteArray& maschera)
{
    if (v.size() != maschera.size())
        return Esito::no();
    for (int i = 0; i < maschera.size(); ++i) {
        const char m = maschera.at(i), c = v.at(i);
        const bool ok = m == '0'   ? isCifra(c)
                        : m == 'A' ? isCifra(c) || (c >= 'A' && c <= 'Z')
                        : m == 'E' ? isEsadecimaleMaiuscola(c)
                                   : true;
        if (!ok)
            return Esito::no();
    }
    return Esito::ok();
}

// A length mismatch gets the generic message; a byte outside kBase64 gets a message naming the
// field.
Esito verificaChiaveBase64(const QByteArray& nome, const QByteArray& v, int lunghezza)
{
    if (v.size() != lunghezza)
        return Esito::no();
    for (char c : v)
        if (!kBase64.contains(c))
            return Esito::no("(" + nome + ") Trovato carattere non valido");
    return Esito::ok();
}

// Names are tested before FORMATO, so HASH, the two key fields, VERMCTCNET, NUMOMOLOG, CRC32 and
// VETTOREIV ignore any mask the table gives them.
Esito verificaTesto(const DETTCOMANDO& d, const QByteArray& v)
{
    if (d.NOME == "HASH") {
        // HASH must be exactly 40 upper-case hex digits; a wrong length gets the generic message,
        // a wrong character its own.
        if (v.size() != 40)
            return Esito::no();
        return tuttiIn(v, isEsadecimaleMaiuscola) ? Esito::ok() : Esito::no("(HASH) Trovato carattere non consentito");
    }
    if (d.NOME == "MODULOCHIAVE")
        return verificaChiaveBase64(d.NOME, v, 172);
    if (d.NOME == "ESPONENTECHIAVE")
        return verificaChiaveBase64(d.NOME, v, 4);
    if (d.NOME == "VERMCTCNET") {
        if (v == "100" || v == "200" || v == "210")
            return Esito::ok();
        return Esito::no("VERSIONE MCTCNET ERRATA (" + v + ")");
    }
    if (d.NOME == "NUMOMOLOG") {
        if (v.size() > 50)
            return Esito::no();
        // Split at the first dash and each side checked for border blanks: "AB-CD" passes, "AB
        // -CD" fails on the left part "AB ", and an empty side passes.
        const int trattino = int(v.indexOf('-'));
        if (trattino < 0)
            return Esito::ok();
        return seCondizione(Carattere_Non_Consentito(v.left(trattino))
                            || Carattere_Non_Consentito(v.mid(trattino + 1)));
    }
    // No further test here for these two.
    if (d.NOME == "CRC32" || d.NOME == "VETTOREIV")
        return Esito::ok();
    // Otherwise the mask decides, and without one the length limit is DIM, or 50 when DIM is 0 or
    // less.
    if (!d.FORMATO.isEmpty())
        return verificaMaschera(v, d.FORMATO);
    return seCondizione(v.size() > (d.DIM > 0 ? d.DIM : 50));
}

Esito verificaData(const DETTCOMANDO& d, const QByteArray& v, const QDate& oggi)
{
    // A value that leggiDataMctc cannot read fails with the generic message whatever the field's
    // name.
    const std::optional<QDate> data = leggiDataMctc(v);
    if (!data)
        return Esito::no();
    const bool strumento = d.NOME == "DATASCAD";
    if (strumento || d.NOME == "DATASCACAL") {
        // Expiry dates count as valid to the end of their month: a date on the 10th still passes
        // on that month's last day and fails the day after, and the message shows that month end.
        const QDate fineMese(data->year(), data->month(), data->daysInMonth());
        if (oggi > fineMese) {
            const QByteArray e = dataFormatoBreve(fineMese);
            return Esito::no(strumento ? "Strumento scaduto (" + e + ")" : "Calibratore Scaduto (" + e + ")");
        }
        // The upper bound uses the date as given, not its month end: it fails when later than the
        // same day one year after today.
        if (*data > oggi.addYears(1))
            return Esito::no(strumento ? "Data scadenza superiore all'anno solare."
                                       : "Data scadenza calibratore superiore all'anno solare.");
        return Esito::ok();
    }
    // A key date must lie between kInizioChiavi and today, both included; other date fields only
    // need to parse.
    if (d.NOME == "DATACHIAVE")
        return seCondizione(*data > oggi || *data < kInizioChiavi);
    return Esito::ok();
}

// Field steps 3 and 4 on the (decrypted) value.
Esito verificaCampo(const DETTCOMANDO& d, const QByteArray& v, const QDate& oggi)
{
    // CRC32 skips both tests and reaches the type checks as received. The blank test runs first so
    // a value with border blanks gets the message naming the field, not the control-character one
    // that would also catch it.
    if (d.NOME != "CRC32") {
        if (bordoSpazio(v))
            return Esito::no("(" + d.NOME + ") PRESENZA SPAZIO NEL VALORE (" + v + ")");
        if (Carattere_Non_Consentito(v))
            return Esito::no("PRESENZA CARATTERE NON CONSENTITO");
    }
    if (d.TIPO == "N")
        return seCondizione(!d.FORMATO.isEmpty() && Verifica_Formato_Numero(v, d.FORMATO));
    if (d.TIPO == "B") {
        // Only the first byte of a B value is looked up, by its code; an empty value or one with a
        // FORMATO passes.
        if (v.isEmpty() || !d.FORMATO.isEmpty())
            return Esito::ok();
        return seCondizione(!traIPrimi(d, QVariant(int(codice(v.front())))));
    }
    // NUMVAL 0 allows any value; otherwise the whole text must equal one of the first NUMVAL
    // entries.
    if (d.TIPO == "C")
        return seCondizione(d.NUMVAL != 0 && !traIPrimi(d, QVariant(v)));
    if (d.TIPO == "D")
        return verificaData(d, v, oggi);
    if (d.TIPO == "T")
        return seCondizione(Verifica_Ora(v));
    if (d.TIPO == "S")
        return verificaTesto(d, v);
    // A TIPO not listed above passes.
    return Esito::ok();
}

QByteArray messaggioGenerico(const DETTCOMANDO& d, const QByteArray& v)
{
    // A B value is shown as the number of its first byte, e.g. "A" as 65.
    const QByteArray mostrato =
        d.TIPO == "B" && !v.isEmpty() ? QByteArray::number(codice(v.front())) : v;
    return "Campo (" + d.NOME + ") non conforme (" + mostrato + ")";
}

QByteArray decifraSeCifrato(const ContestoVerifica& ctx, const DETTCOMANDO& d, const QByteArray& v)
{
    // Decrypts only fields flagged CIFRATO and only when a decrypter is set; otherwise the raw
    // field is checked.
    return d.CIFRATO && ctx.decifraCampo ? ctx.decifraCampo(v) : v;
}

// A six-field "VA" answer of a headlamp tester: the state answer.
void verificaStatoFaro(const ContestoVerifica& ctx, const COMANDI& comando, const QByteArrayList& campi,
                       const std::function<void(const QByteArray&)>& errore)
{
    // campi.value gives an empty array for a missing index, so a short answer fails the vector
    // check instead of reading out of range. The vector is field 4 and the state field 5 (FORMATO
    // index 5, list index 4).
    const QByteArray vettore = campi.value(3);
    if (!vettoreIVValido(vettore)) {
        errore("(VETTOREIV) VAL./DIM. NON VALIDA(" + vettore + ")");
        return;
    }
    // The vector is stored before field 5 is decrypted, the same order the main loop keeps for
    // VETTOREIV.
    if (ctx.scriviVettoreIV)
        ctx.scriviVettoreIV(vettore);
    const QByteArray stato = decifraSeCifrato(ctx, comando.FORMATO[5], campi.value(4));
    // Only the exact upper-case texts RUN, RESET and STOP pass.
    if (stato != "RUN" && stato != "RESET" && stato != "STOP")
        errore("(STATO) Valore non conforme :" + stato);
}

bool tipoConosciuto(const QByteArray& strumento)
{
    // Exact, case-sensitive match against the ten codes listed.
    for (const char* k : {"PFR", "PES", "SOS", "DER", "GAS", "OPA", "FON", "FAR", "RPM", "VEL"})
        if (strumento == k)
            return true;
    return false;
}

}  // namespace

bool Verifica_Risposta(const ContestoVerifica& ctx, const QByteArrayList& campi)
{
    // With checking off the link's flag comes back unchanged and nothing is reported.
    if (!ctx.VerificaComando)
        return ctx.FERRORE;

    // Starts from the link's flag, so an answer already failed stays failed; segnala only ever
    // sets it.
    bool ferrore = ctx.FERRORE;
    auto segnala = [&](const QByteArray& testo, LinkError tipo) {
        ferrore = true;
        if (ctx.doErrore)
            ctx.doErrore(testo, quint8(tipo));
    };
    auto errore = [&](const QByteArray& testo) { segnala(testo, LinkError::Validation); };

    if (!tipoConosciuto(ctx.Strumento))
        errore("Tipo di apparecchiatura sconosciuto");
    // A fourth field holding the single byte 0x15, with at least five fields, raises two reports
    // in this order: a Validation error, then a Refused one. An unknown instrument above is
    // reported but does not stop the checks.
    if (campi.size() >= 5 && campi.at(3) == QByteArray(1, '\x15')) {
        errore("Comando NAK dimensione errata");
        segnala("NAK", LinkError::Refused);
    }
    // Without a command list only the two checks above apply.
    if (ctx.NumComandi == 0 || !ctx.LISTACOMANDI)
        return ferrore;

    // The result indexes the list directly, and 0 is taken as no match.
    const int indice = primoComando(*ctx.LISTACOMANDI, ctx.NumComandi, ctx.FCOMANDO);
    if (indice == 0) {
        errore("Comando non conforme (" + ctx.FCOMANDO + ")");
        return ferrore;
    }
    const COMANDI& comando = (*ctx.LISTACOMANDI)[indice];
    // Any field count other than DIM goes to the headlamp state check and the per-field loop is
    // skipped.
    if (campi.size() != comando.DIM) {
        verificaStatoFaro(ctx, comando, campi, errore);
        return ferrore;
    }

    // The count equals DIM, which the table keeps within FORMATO.
    const int ultimo = qMin(int(comando.DIM), comando.FORMATO.size());
    // FORMATO is indexed from 1 and the fields from 0, so entry j describes campi[j - 1].
    for (int j = 1; j <= ultimo; ++j) {
        const DETTCOMANDO& d = comando.FORMATO[j];
        QByteArray v = campi.at(j - 1);
        // In an encrypted command the VETTOREIV field is stored as received, before it or any
        // later field is decrypted.
        if (comando.CIFRATO && d.NOME == "VETTOREIV" && ctx.scriviVettoreIV)
            ctx.scriviVettoreIV(v);
        v = decifraSeCifrato(ctx, d, v);
        const Esito esito = verificaCampo(d, v, ctx.oggi);
        // A failure is reported and the loop continues with the next field.
        if (esito.fallito)
            errore(esito.testo.isEmpty() ? messaggioGenerico(d, v) : esito.testo);
    }
    return ferrore;
}

// Checks a plain decimal by length and point position; p and q are the 1-based positions of the
// last '.' in mask and value. With mask "000.00" (n 6, p 4, two decimals), "12.50" passes, "12.5"
// fails on decimals, ".5" fails because q is 1, and "05.00" on its leading zero. Only the mask's
// length and point matter, not its characters.
bool Verifica_Formato_Numero(const QByteArray& valore, const QByteArray& maschera)
{
    const int n = int(maschera.size());
    const int p = int(maschera.lastIndexOf('.')) + 1;   // 1-based, 0 when none
    const int decimali = n - p;
    // An empty value is read as "0", which passes a mask without a point and fails one with a
    // point.
    const QByteArray v = valore.isEmpty() ? QByteArray("0") : valore;

    // Stringa_a_Numero gives -1 for non-numbers, so this rejects non-numbers and negatives alike,
    // as well as values longer than the mask.
    if (Stringa_a_Numero(v) < 0 || v.contains('-') || v.size() > n)
        return true;
    const int q = int(v.lastIndexOf('.')) + 1;
    // A comma fails here even though Stringa_a_Numero reads it as a point.
    if (v.contains(','))
        return true;
    if (p > 0 && q == 0)
        return true;
    if (q > 0 && v.size() - q != decimali)
        return true;
    if (q == 1)
        return true;
    const QByteArray interi = q > 0 ? v.left(q - 1) : v;
    // An integer part of two or more digits must not begin with 0; a lone "0" is allowed.
    return interi.size() > 1 && interi.startsWith('0');
}

// Accepts leading blanks, an optional sign, digits with at most one point, an optional exponent
// and nothing after: " -3,5" gives -3.5, while "1e", "." and "3 " give -1. A negative result
// cannot be told from the -1 of a non-number, so callers that treat below 0 as failure also reject
// negatives.
double Stringa_a_Numero(const QByteArray& testo)
{
    QByteArray t = testo;
    t.replace(',', '.');
    int i = 0;
    const int n = int(t.size());
    while (i < n && t.at(i) == ' ')
        ++i;
    bool negativo = false;
    if (i < n && (t.at(i) == '+' || t.at(i) == '-'))
        negativo = t.at(i++) == '-';
    const int inizio = i;
    int cifre = 0;
    while (i < n && isCifra(t.at(i)))
        ++i, ++cifre;
    if (i < n && t.at(i) == '.') {
        ++i;
        while (i < n && isCifra(t.at(i)))
            ++i, ++cifre;
    }
    // At least one digit on either side of the point is enough, so "5." and ".5" are numbers.
    if (cifre == 0)
        return -1;
    if (i < n && (t.at(i) == 'E' || t.at(i) == 'e')) {
        ++i;
        if (i < n && (t.at(i) == '+' || t.at(i) == '-'))
            ++i;
        int cifreEsponente = 0;
        while (i < n && isCifra(t.at(i)))
            ++i, ++cifreEsponente;
        if (cifreEsponente == 0)
            return -1;
    }
    if (i != n)
        return -1;
    const QByteArray corpo = t.mid(inizio);   // checked above; from_chars takes no leading sign
    double valore = 0;
    const auto [fine, ec] = std::from_chars(corpo.constData(), corpo.constData() + corpo.size(), valore);
    // from_chars must consume the whole body without error; an out-of-range value gives -1.
    if (ec != std::errc() || fine != corpo.constData() + corpo.size())
        return -1;
    return negativo ? -valore : valore;
}

bool Verifica_Data(const QByteArray& testo)
{
    return !leggiDataMctc(testo).has_value();
}

bool Verifica_Ora(const QByteArray& testo)
{
    // Only the first four bytes are read as hours and minutes, so anything after them is ignored;
    // fewer than four bytes fail.
    if (testo.size() < 4)
        return true;
    const auto ore = leggiInteroMctc(testo.mid(0, 2));
    const auto minuti = leggiInteroMctc(testo.mid(2, 2));
    return !ore || !minuti || *ore < 0 || *ore > 23 || *minuti < 0 || *minuti > 60;
}

bool Carattere_Non_Consentito(const QByteArray& testo)
{
    // An empty text holds no forbidden byte.
    if (testo.isEmpty())
        return false;
    if (bordoSpazio(testo))
        return true;
    // Inside the text only codes below 32 count; a blank is forbidden only at the borders, tested
    // above.
    for (char c : testo)
        if (codice(c) < 32)
            return true;
    return false;
}

bool vettoreIVValido(const QByteArray& campo)
{
    return campo.size() == 6 && tuttiIn(campo, isEsadecimaleMaiuscola);
}
