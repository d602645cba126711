/*
 * Turns the rows of righeTabelleComandi into the three per-version sets that a link copies.
 * costruisciSet walks the blocks in order and files each one under its version's next TOTCOMANDI.
 * comandoDaRiga makes each row a COMANDI: fields 1 to 3 are type S, and from field 4 on come the
 * fields LettoreCampi reads from the row's text. A slip in that text, a row with too many fields
 * or an unknown version stops the program through qFatal. Carica_Tabelle_Comandi builds the sets
 * once and hands out copies, and primoComando and ultimoComando find a command by name in a filled
 * list.
 */
#include "CommandTables.h"

#include <QtGlobal>
#include <cctype>
#include <cstdlib>

namespace {

// Reads the field notation of RigaComando::campi. The text is our own
// constant data, so a slip in it is a programming error and stops at once.
class LettoreCampi {
public:
    explicit LettoreCampi(const char* testo) : m_testo(testo) {}

    // Reads fields separated by ';' up to the end of the text; an empty text, or "-" alone, gives
    // no field. A ';' at the very end stops with an error, because campo then finds no name.
    std::vector<DETTCOMANDO> campi()
    {
        std::vector<DETTCOMANDO> risultato;
        saltaSpazi();
        if (fine() || (m_testo.at(m_pos) == '-' && m_pos + 1 == m_testo.size()))
            return risultato;
        for (;;) {
            risultato.push_back(campo());
            saltaSpazi();
            if (fine())
                return risultato;
            atteso(';');
        }
    }

private:
    // The parts come in a fixed order: name, optional '*', type letter, quoted format, DIM n, then
    // {values} NUMVAL n. Example: `ESITO* C {"R", "I"} NUMVAL 2` gives CIFRATO, TIPO "C", VALSTR
    // holding the texts R and I, and NUMVAL 2.
    DETTCOMANDO campo()
    {
        DETTCOMANDO d;
        d.NOME = parola();
        if (prossimo('*'))
            d.CIFRATO = true;
        d.TIPO = parola();
        if (d.TIPO.size() != 1 || !QByteArray("SDTNBC").contains(d.TIPO.at(0)))
            errore("type letter expected");
        saltaSpazi();
        if (!fine() && m_testo.at(m_pos) == '"')
            d.FORMATO = testoTraVirgolette();
        if (guarda("DIM")) {
            parola();
            d.DIM = numero();
        }
        if (prossimo('{')) {
            // A comma comes before every value but the first; quoted values are kept as bytes and
            // bare ones as int, as B fields need.
            while (!prossimo('}')) {
                if (!d.VALSTR.isEmpty())
                    atteso(',');
                saltaSpazi();
                if (!fine() && m_testo.at(m_pos) == '"')
                    d.VALSTR.append(testoTraVirgolette());
                else
                    d.VALSTR.append(numero());
            }
            if (parola() != "NUMVAL")
                errore("NUMVAL expected");
            d.NUMVAL = quint8(numero());
        }
        return d;
    }

    QByteArray parola()
    {
        saltaSpazi();
        const int inizio = m_pos;
        // A name is made of letters, digits and '_'; an empty name is an error.
        while (!fine() && (std::isalnum(static_cast<unsigned char>(m_testo.at(m_pos))) || m_testo.at(m_pos) == '_'))
            ++m_pos;
        if (m_pos == inizio)
            errore("name expected");
        return m_testo.mid(inizio, m_pos - inizio);
    }

    int numero()
    {
        saltaSpazi();
        const int inizio = m_pos;
        while (!fine() && std::isdigit(static_cast<unsigned char>(m_testo.at(m_pos))))
            ++m_pos;
        if (m_pos == inizio)
            errore("number expected");
        return m_testo.mid(inizio, m_pos - inizio).toInt();
    }

    QByteArray testoTraVirgolette()
    {
        atteso('"');
        // There are no escapes: the text ends at the next quote.
        const int chiusa = m_testo.indexOf('"', m_pos);
        if (chiusa < 0)
            errore("unterminated text");
        const QByteArray testo = m_testo.mid(m_pos, chiusa - m_pos);
        m_pos = chiusa + 1;
        return testo;
    }

    bool guarda(const char* parolaChiave)
    {
        saltaSpazi();
        return m_testo.mid(m_pos).startsWith(parolaChiave);
    }

    bool prossimo(char c)
    {
        saltaSpazi();
        if (!fine() && m_testo.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    void atteso(char c)
    {
        if (!prossimo(c))
            errore(QByteArray("'") + c + "' expected");
    }

    void saltaSpazi()
    {
        while (!fine() && m_testo.at(m_pos) == ' ')
            ++m_pos;
    }

    bool fine() const { return m_pos >= m_testo.size(); }

    [[noreturn]] void errore(const QByteArray& cosa) const
    {
        qFatal("command table: %s at %d in \"%s\"", cosa.constData(), m_pos, m_testo.constData());
        std::abort();
    }

    QByteArray m_testo;
    int m_pos = 0;
};

COMANDI comandoDaRiga(const RigaComando& riga)
{
    COMANDI c;
    c.NOME = riga.nome;
    c.DIM = quint8(riga.dim);
    c.DIM200 = quint8(riga.dim200);
    c.CIFRATO = riga.cifrato;
    if (c.NOME.isEmpty())
        return c;   // an empty entry describes no field at all
    // The three header fields stay unnamed and are typed S; the row's own fields start at 4.
    for (int k = 1; k <= 3; ++k)
        c.FORMATO[k].TIPO = "S";
    int k = 4;
    // FORMATO has 15 slots, so a row may list at most 12 fields; ID_FON has exactly 12.
    for (DETTCOMANDO& d : LettoreCampi(riga.campi).campi()) {
        if (!c.FORMATO.contains(k))
            qFatal("command table: %s has more than %d fields", riga.nome, c.FORMATO.size());
        c.FORMATO[k++] = std::move(d);
    }
    return c;
}

struct TreSet {
    TTOTLISTACOMANDI set100, set200, set210;
};

TreSet costruisciSet()
{
    TreSet s;
    int usati100 = 0, usati200 = 0, usati210 = 0;
    for (const BloccoComandi& blocco : righeTabelleComandi()) {
        TTOTLISTACOMANDI* set = nullptr;
        int* usati = nullptr;
        switch (blocco.versione) {
        case 100: set = &s.set100; usati = &usati100; break;
        case 200: set = &s.set200; usati = &usati200; break;
        case 210: set = &s.set210; usati = &usati210; break;
        default: qFatal("command table: unknown version %d", blocco.versione); std::abort();
        }
        // A block's entry is its rank among the blocks of its version; NTOTCOMANDI counts empty
        // rows too.
        TOTCOMANDI& tot = (*set)[++*usati];
        tot.APPARECCHIATURA = blocco.apparecchiatura;
        tot.NTOTCOMANDI = quint8(blocco.righe.size());
        int n = 0;
        for (const RigaComando& riga : blocco.righe)
            tot.LISTACOMANDI[++n] = comandoDaRiga(riga);
    }
    return s;
}

}  // namespace

void Carica_Tabelle_Comandi(TTOTLISTACOMANDI& set100, TTOTLISTACOMANDI& set200, TTOTLISTACOMANDI& set210)
{
    // A function-local static, built once even if the first calls come from several threads; every
    // call copies all three sets.
    static const TreSet tabelle = costruisciSet();
    set100 = tabelle.set100;
    set200 = tabelle.set200;
    set210 = tabelle.set210;
}

int primoComando(const TLISTACOMANDI& lista, int num, const QByteArray& nome)
{
    // num is clamped to the list's size; a num of 0 or less returns 0 without a search.
    const int ultimo = qMin(num, TLISTACOMANDI::size());
    for (int i = 1; i <= ultimo; ++i)
        if (lista[i].NOME == nome)
            return i;
    return 0;
}

int ultimoComando(const TLISTACOMANDI& lista, int num, const QByteArray& nome)
{
    // This scans back from the same bound, so a name listed twice gives its later place: TG in
    // version 200 VEL gives 12, where primoComando gives 4.
    for (int i = qMin(num, TLISTACOMANDI::size()); i >= 1; --i)
        if (lista[i].NOME == nome)
            return i;
    return 0;
}
