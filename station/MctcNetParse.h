#pragma once

#include "DateValue.h"

#include <QString>

// The station's vocabulary for vehicles and the eight-digit dates "ddmmyyyy"
// of the exchange files and instrument answers.

// Exactly eight digits day, month, year; anything else gives the zero date.
TDateTime DATA_DA_STRINGA(const QString& text);
QString STRINGA_DA_DATA(TDateTime date);

QString SIGLA_SPECIE(const QString& specie);
QString SPECIE_DA_TIPO(const QString& peso, const QString& tipo);
QString SPECIE_DA_CATEGORIA(const QString& peso, const QString& categoria);
quint8 NUMERO_RUOTE(const QString& categoria);
