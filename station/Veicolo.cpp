/*
 * Two cards are equal when every listed field compares equal.
 */
#include "Veicolo.h"

bool VEICOLO::operator==(const VEICOLO& other) const
{
#define KESTROVA_VEICOLO_SAME(type, name) &&name == other.name
    return true KESTROVA_VEICOLO_FIELDS(KESTROVA_VEICOLO_SAME);
#undef KESTROVA_VEICOLO_SAME
}
