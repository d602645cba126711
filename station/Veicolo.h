#pragma once

#include "DateValue.h"

#include <QString>
#include <QtGlobal>

// The card of the vehicle under test: 120 fields in a fixed order. A plain
// value: a copy is independent of the card it was taken from. A fresh card
// holds empty texts, 0 in every number, false in every flag and the zero date.
//
// Held by the main form (VEICOLOINESAME, the card last confirmed) and by the
// test screen (veicoloinesame, a copy taken when it opens). Only the data-entry
// confirmation writes it, always the main form's card, and only these fields:
// OPERATORE, COGNOME, NOME, INDIRIZZO, CITTA, CAP, PROV, TARGA, TELAIO,
// FABBRICA, TIPO, KM, DIRETTIVAEMISSIONI, ANNOPRIMAIMM and DATAPRIMAIMM (only
// for a valid date), TIPOVEICOLO, DESCRIZIONEVEICOLO, CATEGORIAINT, CATEGORIA,
// NRUOTE, TIPOALIMENT1, VEICOLOCATALITICO, NUMALIM, NSCARICHI and
// LIMITATOREGIRIVEICOLOFERMO. Every other field, LIMITEK included, keeps its
// initial value for the whole run.
// Readers: the test screen (its copy's TIPOALIMENT1), the test sequence (copy:
// TIPOVEICOLO, LIMITATOREGIRIVEICOLOFERMO), the acceleration (copy: CATEGORIA),
// the summary (main card: OPERATORE, TARGA, NSCARICHI, DIRETTIVAEMISSIONI), the
// result file (main card: OPERATORE) and the report (main card: the fields of
// a test without booking, and DIRETTIVAEMISSIONI).

// Type, name and meaning of each field, in the card's order.
#define KESTROVA_VEICOLO_FIELDS(F) \
    F(QString, INTESTATARIO)                        /* registration holder */ \
    F(QString, COGNOME)                             /* owner's surname or company name */ \
    F(QString, NOME)                                /* owner's first name */ \
    F(QString, INDIRIZZO)                           /* owner's street address */ \
    F(QString, CITTA)                               /* owner's town */ \
    F(QString, CAP)                                 /* owner's postal code */ \
    F(QString, PROV)                                /* owner's province */ \
    F(QString, TEL)                                 /* telephone number */ \
    F(QString, EMAIL)                               /* e-mail address */ \
    F(QString, TARGA)                               /* registration plate */ \
    F(QString, NUMOMOLOGAZIONE)                     /* type-approval number */ \
    F(QString, TIPOVEICOLO)                         /* weight class: "LEGGERO" or "PESANTE" */ \
    F(QString, CATEGORIAINT)                        /* international category, e.g. "M1", "L3e" */ \
    F(QString, DESCRIZIONEVEICOLO)                  /* vehicle description, from the lists file */ \
    F(QString, TELAIO)                              /* chassis number */ \
    F(QString, CODICECIC) \
    F(QString, FABBRICA)                            /* make */ \
    F(QString, TIPO)                                /* type (model) */ \
    F(QString, TIPOMOTORE)                          /* engine type */ \
    F(QString, ANNOPRIMAIMM)                        /* year of first registration, in digits */ \
    F(TDateTime, DATAPRIMAIMM)                      /* date of first registration */ \
    F(QString, DATAPRIMAIMMORIG)                    /* first registration as first recorded */ \
    F(QString, DATARILASCIO)                        /* issue date of the registration document */ \
    F(QString, DATAULTIMAREV)                       /* date of the last periodic inspection */ \
    F(QString, TIPOALIMENT1)                        /* fuel, such as "DIESEL TURBO COMPRESSO" */ \
    F(QString, TIPOALIMENT2)                        /* second fuel */ \
    F(QString, KM)                                  /* odometer reading */ \
    F(QString, TARA)                                /* tare mass */ \
    F(double, PORTCOMP) \
    F(double, PORTRIMO) \
    F(qint32, CILINDRATA)                           /* engine displacement */ \
    F(double, POTMAXKW)                             /* maximum power in kW */ \
    F(double, POTFISCALECV)                         /* fiscal horsepower */ \
    F(quint8, DECIBEL)                              /* stationary noise level */ \
    F(quint16, GIRIMOTOREDB)                        /* engine speed of the noise measurement */ \
    F(bool, VEICOLO4WD)                             /* four-wheel drive */ \
    F(bool, IMPIANTOABS)                            /* anti-lock brakes fitted */ \
    F(quint8, NUMTOTPOSTI)                          /* number of seats */ \
    F(QString, FRENOSOCCORSO)                       /* secondary brake */ \
    F(QString, AZIONAMENTOFRENOSTAZ)                /* parking-brake actuation */ \
    F(quint8, NUMASSI)                              /* number of axles */ \
    F(quint8, NSCARICHI)                            /* number of exhaust outlets */ \
    F(bool, DISTANZASCARICHIMAGGIORE30CM)           /* exhaust outlets more than 30 cm apart */ \
    F(QString, DIRETTIVAACUSTICA)                   /* noise directive */ \
    F(QString, DIRETTIVAAVVISATOREACUSTICO)         /* horn directive */ \
    F(QString, DIRETTIVAEMISSIONI)                  /* emission directive, such as "98/69/CEE" */ \
    F(quint8, ALTEZZAANAB)                          /* dipped-beam headlamp height */ \
    F(double, LIMITEK)                              /* opacity limit k */ \
    F(bool, AUTORIZZATOALTRAINO)                    /* authorised to tow */ \
    F(QString, IMPIANTOFRENOSERVIZIO)               /* service-brake system */ \
    F(QString, IMPIANTOFRENOSOCCORSO)               /* secondary-brake system */ \
    F(QString, IMPIANTOFRENOSTAZIONAMENTO)          /* parking-brake system */ \
    F(quint8, NCILINDRI)                            /* number of cylinders */ \
    F(quint8, NTEMPI)                               /* number of engine strokes */ \
    F(QString, TEMPIMOTORE)                         /* engine cycle as text */ \
    F(QString, POSASSISTAZIONAMENTO)                /* position of the parking-brake axle */ \
    F(QString, TIPOCAMBIO)                          /* gearbox type */ \
    F(QString, GENERATOREBATTERIA)                  /* generator and battery */ \
    F(quint8, NUMEROFARI)                           /* number of headlamps */ \
    F(QString, TIPOFAROUNICOSX)                     /* type of the single or left headlamp */ \
    F(QString, TIPOFARODX)                          /* type of the right headlamp */ \
    F(QString, IMPIANTOFRENOMOTO)                   /* brake system of a motorcycle */ \
    F(QString, SCHEMAFRENOSERVIZIO)                 /* service-brake layout */ \
    F(quint8, NUMFRENOASSI)                         /* number of braked axles */ \
    F(QString, FRENOSTAZ)                           /* parking brake */ \
    F(QString, TIPOFRENOSTAZ)                       /* parking-brake type */ \
    F(quint8, NUMALIM)                              /* number of fuels */ \
    F(QString, TIPOALIMENTAZIONE)                   /* fuel system type */ \
    F(QString, CATALITICA)                          /* catalytic converter */ \
    F(QString, NOMEFILE)                            /* file name */ \
    F(QString, OPERATORE)                           /* operator who carries out the test */ \
    F(bool, RIMORCHIO)                              /* trailer */ \
    F(QString, CATEGORIA)                           /* species code "AUTO", "AUTOCARRO", "MOTO" or "" */ \
    F(QString, SPECIEVEICOLO)                       /* vehicle species */ \
    F(quint8, NRAPPORTI)                            /* number of gear ratios */ \
    F(QString, TIPOOMOLOGAZIONE)                    /* approval type */ \
    F(QString, DENOMINAZIONECOMMERCIALE)            /* trade name */ \
    F(double, VELMAXDICHIARATA)                     /* declared maximum speed */ \
    F(bool, CONFORME)                               /* conforming */ \
    F(bool, VEICOLOCATALITICO)                      /* catalysed: third directive of the list chosen */ \
    F(bool, VEICOLO34R)                             /* three- or four-wheel vehicle */ \
    F(quint8, NRUOTE)                               /* number of wheels */ \
    F(QString, FRENOSERVIZIO)                       /* service brake */ \
    F(quint8, ASSERUOTASINGOLA)                     /* axle with a single wheel */ \
    F(bool, TURBO)                                  /* turbocharged */ \
    F(bool, CORRETTOREPRESSIONE)                    /* pressure corrector */ \
    F(QString, POSFRENOSOCCORSO)                    /* position of the secondary brake */ \
    F(QString, SIGLAPNEUMATICO)                     /* tyre designation */ \
    F(QString, NOMEFILEACC)                         /* booking file name */ \
    F(bool, LIMITATOREGIRIVEICOLOFERMO)             /* speed limiter active at a standstill */ \
    F(qint32, NUMGIRIMOTOREMAX)                     /* maximum engine speed */ \
    F(double, PRESSIONEDISTRIBUTORE)                /* distributor pressure */ \
    F(double, CONVERSIONEARIAOLIOANT)               /* air-to-oil conversion, front */ \
    F(double, CONVERSIONEARIAOLIOPOST)              /* air-to-oil conversion, rear */ \
    F(double, REGOLATOREVUOTOCARICO)                /* load-sensing regulator */ \
    F(bool, REGOLATOREVUOTOCARICOANT)               /* load-sensing regulator on the front axle */ \
    F(qint32, SogliaEffServizio)                    /* service-brake efficiency threshold */ \
    F(qint32, SogliaEffFrenoStaz)                   /* parking-brake efficiency threshold */ \
    F(double, SogliaEffSoccorso)                    /* secondary-brake efficiency threshold */ \
    F(qint32, SogliaDissServizio)                   /* service-brake imbalance threshold */ \
    F(qint32, SogliaDissFrenoStaz)                  /* parking-brake imbalance threshold */ \
    F(qint32, SogliaDissSoccorso)                   /* secondary-brake imbalance threshold */ \
    F(qint32, SogliaForzaServizio)                  /* service-brake force threshold */ \
    F(qint32, SogliaForzaStaz)                      /* parking-brake force threshold */ \
    F(qint32, SogliaEffFrenoStazComb)               /* combined parking-brake efficiency */ \
    F(qint32, SogliaEffFrenoAssePosteriore)         /* rear-axle brake efficiency threshold */ \
    F(double, LimiteCOCorrettoMin)                  /* corrected CO limit at idle */ \
    F(double, LimiteCOCorrettoMinAcc)               /* corrected CO limit at fast idle */ \
    F(double, LimiteMinLambdaMinAcc)                /* lowest lambda at fast idle */ \
    F(double, LimiteMaxLambdaMinAcc)                /* highest lambda at fast idle */ \
    F(double, LimiteCO2)                            /* CO2 limit */ \
    F(double, SogliaLivSonoroAvv7m)                 /* horn sound-level threshold at 7 m */ \
    F(double, SogliaLivSonoroAvv30m)                /* horn sound-level threshold at 30 m */ \
    F(qint32, LimiteDecibel)                        /* noise limit */ \
    F(qint32, LimiteMinLuxAnab)                     /* lowest dipped-beam illuminance */ \
    F(qint32, LimiteMaxLuxAnab)                     /* highest dipped-beam illuminance */ \
    F(qint32, LimiteMinLuxAbb)                      /* lowest main-beam illuminance */ \
    F(qint32, LimiteMaxLuxAbb)                      /* highest main-beam illuminance */ \
    F(double, LimiteDecelerazione)                  /* deceleration limit */ \
    F(double, LimiteSpessoreBattistrada)            /* tread-depth limit */

struct VEICOLO {
#define KESTROVA_VEICOLO_MEMBER(type, name) type name{};
    KESTROVA_VEICOLO_FIELDS(KESTROVA_VEICOLO_MEMBER)
#undef KESTROVA_VEICOLO_MEMBER

    // Calls visit(name, field) for every field in the card's order.
    template <class Visitor>
    void forEachField(Visitor&& visit)
    {
        visitFields(*this, visit);
    }
    template <class Visitor>
    void forEachField(Visitor&& visit) const
    {
        visitFields(*this, visit);
    }

    bool operator==(const VEICOLO& other) const;
    bool operator!=(const VEICOLO& other) const { return !(*this == other); }

private:
    template <class Card, class Visitor>
    static void visitFields(Card& card, Visitor& visit)
    {
#define KESTROVA_VEICOLO_VISIT(type, name) visit(#name, card.name);
        KESTROVA_VEICOLO_FIELDS(KESTROVA_VEICOLO_VISIT)
#undef KESTROVA_VEICOLO_VISIT
    }
};
