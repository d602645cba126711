#pragma once

#include "OneBased.h"

#include <QByteArray>
#include <QVariant>
#include <vector>

// The MCTC-Net command tables: per instrument kind and protocol version, the
// commands a kind understands and what each answer field may hold.

// One field of an answer.
struct DETTCOMANDO {
    QByteArray NOME;       // empty for the header fields 1 to 3
    QByteArray TIPO;       // "S", "D", "T", "N", "B" or "C"
    int DIM = 0;           // maximum length of an S field; 0 when not set
    QByteArray FORMATO;    // mask or format; empty when not set
    quint8 NUMVAL = 0;     // leading entries of VALSTR that are allowed values
    QVariantList VALSTR;   // int for B fields, QByteArray for C fields
    bool CIFRATO = false;  // the field travels encrypted
};

// One command.
struct COMANDI {
    QByteArray NOME;
    quint8 DIM = 0;        // fields of a valid answer, header included
    quint8 DIM200 = 0;     // kept as the tables give it; nothing reads it
    OneBased<DETTCOMANDO, 15> FORMATO;
    bool CIFRATO = false;  // field 4 is VETTOREIV, the last field CRC32
};

using TLISTACOMANDI = OneBased<COMANDI, 20>;

// The table of one kind.
struct TOTCOMANDI {
    QByteArray APPARECCHIATURA;
    quint8 NTOTCOMANDI = 0;
    TLISTACOMANDI LISTACOMANDI;
};

// The tables of one protocol version: entries 1 to 6 hold "GAS", "OPA", "RPM",
// "FON", "FAR", "VEL"; 7 to 9 stay empty.
using TTOTLISTACOMANDI = OneBased<TOTCOMANDI, 9>;

// The tables as written in CommandTablesData.cpp: one row per command, the
// answer fields from field 4 on in the protocol's own notation
//   NOME[*] TIPO ["FORMATO"] [DIM n] [{values} NUMVAL n]
// separated by ";" ("*" = CIFRATO); "-" when the answer has only the header.
struct RigaComando {
    const char* nome;
    int dim;
    int dim200;
    bool cifrato;
    const char* campi;
};

struct BloccoComandi {
    int versione;                     // 100, 200 or 210
    const char* apparecchiatura;
    std::vector<RigaComando> righe;   // NTOTCOMANDI rows, empty entries included
};

const std::vector<BloccoComandi>& righeTabelleComandi();   // 18 blocks

// Fills the three sets of the protocol versions 100, 200 and 210, as every
// link does when it is created. The data is parsed once and shared; each call
// hands out fresh copies.
void Carica_Tabelle_Comandi(TTOTLISTACOMANDI& set100, TTOTLISTACOMANDI& set200, TTOTLISTACOMANDI& set210);

// Lookups by command name among entries 1..num of a working list (exact,
// case-sensitive). Both give the 1-based position, 0 when no entry matches.
int primoComando(const TLISTACOMANDI& lista, int num, const QByteArray& nome);   // first match
int ultimoComando(const TLISTACOMANDI& lista, int num, const QByteArray& nome);  // last match
