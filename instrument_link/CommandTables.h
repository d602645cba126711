#pragma once

#include <QByteArray>
#include <QVariant>
#include <array>
#include <vector>

// The MCTC-Net command tables: per instrument kind and protocol version, the
// commands a kind understands and what each answer field may hold.

// An array indexed from 1, as the protocol's tables count fields and entries.
template <typename T, int N>
class OneBased {
public:
    static constexpr int size() { return N; }
    T& operator[](int i) { return m_items.at(std::size_t(i - 1)); }
    const T& operator[](int i) const { return m_items.at(std::size_t(i - 1)); }
    bool contains(int i) const { return i >= 1 && i <= N; }

private:
    std::array<T, N> m_items{};
};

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
