#pragma once

#include "CommandTables.h"
#include "LinkCodes.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDate>
#include <functional>

// Validation of an answer's fields against the working command list, as the
// link runs it when VerificaComando is set. The checks raise nothing: every
// failure goes to doErrore and the answer counts as failed.

// What the checks borrow from the link.
struct ContestoVerifica {
    bool VerificaComando = false;
    bool FERRORE = false;                      // the link's flag before the checks
    QByteArray Strumento;
    QByteArray FCOMANDO;                       // command of the request, upper case
    const TLISTACOMANDI* LISTACOMANDI = nullptr;
    int NumComandi = 0;
    QDate oggi;
    std::function<void(const QByteArray& testo, quint8 tipo)> doErrore;   // tipo: a LinkError's number
    std::function<void(const QByteArray& valore)> scriviVettoreIV;       // the VETTOREIV writer
    std::function<QByteArray(const QByteArray& cifrato)> decifraCampo;   // RC4 with VETTOREIV + CHIAVE
};

// Checks the answer (field 1 the instrument, 2 the address, 3 the command).
// Returns FERRORE after the checks: true when the answer failed.
bool Verifica_Risposta(const ContestoVerifica& ctx, const QByteArrayList& campi);

// Each true when the value does NOT conform.
bool Verifica_Formato_Numero(const QByteArray& valore, const QByteArray& maschera);
bool Verifica_Data(const QByteArray& testo);
bool Verifica_Ora(const QByteArray& testo);

// The number the text reads as ("," taken as "."), -1 when it is none.
double Stringa_a_Numero(const QByteArray& testo);

// True when the text holds a control character, or begins or ends with a blank
// or a control character.
bool Carattere_Non_Consentito(const QByteArray& testo);

// Six characters "0" to "9" or "A" to "F": a well-formed initialisation vector.
bool vettoreIVValido(const QByteArray& campo);
