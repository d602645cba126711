// The MCTC-Net command tables, one block per protocol version and instrument
// kind, in the protocol's own order. Columns: command, DIM, DIM200, CIFRATO,
// answer fields from field 4 on (fields 1 to 3 are the header, TIPO "S").
// Empty entries count in NTOTCOMANDI and have no name.

#include "CommandTables.h"

namespace {
// no and yes fill the CIFRATO column of the rows below. A yes row's answer has VETTOREIV as field
// 4 and CRC32 as its last field, as COMANDI::CIFRATO describes, and each yes row here lists them
// that way. Its other fields carry '*', so their DETTCOMANDO::CIFRATO marks them as travelling
// encrypted. Example: version 200 OPA's ST gives VETTOREIV at 4, STATO1 at 5 (encrypted) and CRC32
// at 6, so DIM is 6.
constexpr bool no = false;
// yes rows appear only from version 200 on; version 100 has none, so no version 100 answer is read
// with a VETTOREIV or encrypted fields. In 200 and 210 the ID, IC, TG, EH and header-only commands
// stay no.
constexpr bool yes = true;
// An entry with no name and no fields. comandoDaRiga returns at once for an empty name, so its
// campi is never parsed and FORMATO keeps its defaults. It still takes its place: version 100 GAS
// has 13 rows, 10 of them named, so NTOTCOMANDI is 13 and entries 11 to 13 are empty. A search for
// a real name never stops there, while a search for "" gives 11.
const RigaComando vuoto{"", 0, 0, no, ""};

// The ID answer, used by every ID row except FON's in versions 200 and 210, and by RPM's VI. It
// has seven fields at positions 4 to 10, so those rows give DIM 10: the three header fields plus
// seven. DATASCAD is its only D field, and none of its fields is encrypted.
const char* const ID = R"(MARCA S; MODELLO S; NUMOMOLOG S; NUMSERIE S; DATASCAD D; NUMVER S; VERMCTCNET S)";
// The IC answer carries the first six ID fields, up to NUMVER, without VERMCTCNET: fields 4 to 9,
// hence DIM 9 on each IC row, all of them GAS, OPA and FON rows of versions 200 and 210. Its D
// field DATASCAD sits at field 8, as in ID.
const char* const IC = R"(MARCA S; MODELLO S; NUMOMOLOG S; NUMSERIE S; DATASCAD D; NUMVER S)";
// FON's ID answer in versions 200 and 210 has ID's seven fields, then MARCAL, MODCAL, NUMSERCAL,
// CLASSECAL and DATASCACAL: twelve in all, at positions 4 to 15. That fills FORMATO up to its last
// slot, 15, so those rows give DIM 15; one more field would stop comandoDaRiga. CLASSECAL is a C
// field with a single listed value, "1", and NUMVAL 1 makes it the only allowed one.
const char* const ID_FON = R"(MARCA S; MODELLO S; NUMOMOLOG S; NUMSERIE S; DATASCAD D; NUMVER S; VERMCTCNET S; MARCAL S; MODCAL S; NUMSERCAL S; CLASSECAL C {"1"} NUMVAL 1; DATASCACAL D)";
// The TG answer of every version 210 block has five fields at 4 to 8, so its rows give DIM 8,
// where the version 200 TG rows list four fields and give DIM 7. DATACHIAVE is a D field with the
// format "GGMMYYYY". MODULOCHIAVE is an S field whose DIM 250 is its maximum length. IDCHIAVE's
// "00000" is a format, not a length.
const char* const TG_210 = R"(IDCHIAVE S "00000"; DATACHIAVE D "GGMMYYYY"; NUMOMOLOG S; MODULOCHIAVE S DIM 250; ESPONENTECHIAVE S)";
}  // namespace

// There are eighteen blocks, six per version, each version in the order GAS, OPA, RPM, FON, FAR,
// VEL. costruisciSet numbers a version's blocks in this order, so the order is what puts GAS at
// entry 1 and VEL at entry 6 of each set. Within a block, a row's place is its command's index in
// LISTACOMANDI, so inserting a row moves every command after it. A "-" text means an answer of the
// header alone, and every such row has DIM 3.
const std::vector<BloccoComandi>& righeTabelleComandi()
{
    // A function-local static, built on the first call and kept for the program's life; its const
    // char* members point at string literals. A name may occur twice in a block: version 200 VEL
    // has TG at rows 4 and 12, so primoComando and ultimoComando give 4 and 12 for it. The longest
    // block, version 210 FON, has 16 rows, within TLISTACOMANDI's 20. Outside ID, IC and TG, DIM
    // is likewise 3 plus the fields listed, e.g. version 200 GAS VA has twelve fields and DIM 15.
    static const std::vector<BloccoComandi> blocchi = {

        // ---------------------------------------------------------------- version 100

        {100, "GAS", {
            {"ID", 10, 0, no, ID},
            {"SB", 3, 0, no, "-"},
            {"AZ", 3, 0, no, "-"},
            {"SC", 3, 0, no, "-"},
            {"HC", 3, 0, no, "-"},
            {"EH", 4, 0, no, R"(ESITO C {"R", "I", "E"} NUMVAL 3)"},
            {"TT", 3, 0, no, "-"},
            {"ET", 6, 0, no, R"(ESITO C {"R", "I", "E"} NUMVAL 3; DATA D; ORA T)"},
            {"ST", 5, 0, no, R"(STATO1 B {129, 130, 132, 136} NUMVAL 4; STATO2 B {129, 130, 132} NUMVAL 4)"},
            {"VA", 11, 15, no, R"(CO N "0.000"; COCORR N "0.000"; CO2 N "00.00"; HC N "00000"; O2 N "00.00"; LAMBDA N "0.000"; TOLIO N "000.0"; GIRIMOT N "0000")"},
            vuoto,
            vuoto,
            vuoto,
        }},

        {100, "OPA", {
            {"ID", 10, 0, no, ID},
            {"SB", 3, 0, no, "-"},
            {"AZ", 3, 0, no, "-"},
            {"AP", 3, 0, no, "-"},
            {"ST", 4, 0, no, R"(STATO1 B {129, 130, 132, 136} NUMVAL 4)"},
            {"VA", 8, 0, no, R"(MISURA N "00.00"; GIRIMOT N "0000"; PICCOMISURA N "00.00"; PICCOGIRI N "0000"; TOLIO N "00.00")"},
        }},

        {100, "RPM", {
            {"ID", 10, 0, no, ID},
            {"VA", 4, 6, no, R"(MISURA N "0000")"},
            {"RU", 3, 0, no, "-"},
            {"ST", 3, 0, no, "-"},
            {"CI", 3, 0, no, "-"},
            {"TE", 3, 0, no, "-"},
            {"MO", 3, 0, no, "-"},
            {"VE", 5, 0, no, R"(MISURA N "0000"; TOLIO N "00.0")"},
            {"TG", 7, 7, no, R"(IDCHIAVE S "00000"; DATACHIAVE D "GGMMYYYY"; NUMOMOLOG S; HASH S DIM 40)"},
            {"TO", 4, 0, no, R"(TOLIO N "000")"},
            {"TP", 4, 0, no, R"(TOLIO N "000")"},
        }},

        {100, "FON", {
            {"ID", 10, 0, no, ID},
            {"FS", 3, 0, no, "-"},
            {"RN", 3, 0, no, "-"},
            {"ST", 3, 0, no, "-"},
            {"RS", 3, 0, no, "-"},
            {"PA", 3, 0, no, "-"},
            {"PB", 3, 0, no, "-"},
            {"MF", 3, 0, no, "-"},
            {"MS", 3, 0, no, "-"},
            {"VA", 5, 0, no, R"(MISURA N "000.0"; OVERLOAD C {"R", "I"} NUMVAL 2)"},
            {"CO", 8, 0, no, R"(STATO C {"RUN", "STOP", "RESET"} NUMVAL 3; TIPOMIS C {"FAST", "SLOW"} NUMVAL 2; TIPOPES C {"A", "B", "C"} NUMVAL 3; SCALAMIN N "000.0"; SCALAMAX N "000.0")"},
        }},

        {100, "FAR", {
            {"ID", 10, 0, no, ID},
            {"VA", 4, 0, no, R"(STATO C {"RUN", "STOP", "RESET"} NUMVAL 3)"},
            {"RN", 5, 0, no, R"(FARO C {"ANAB", "ABB"} NUMVAL 2; LATO C {"SX", "DX"} NUMVAL 2)"},
            {"ST", 3, 0, no, "-"},
            {"RS", 3, 0, no, "-"},
            {"LX", 4, 0, no, R"(LUX S)"},
            {"TR", 4, 0, no, R"(PENDENZA S)"},
            vuoto,
            vuoto,
        }},

        {100, "VEL", {
            {"ID", 10, 0, no, ID},
            {"VE", 6, 0, no, R"(SPEED N; SPAZIO N; CURVA N)"},
            {"SCC", 4, 0, no, R"(CURVA N)"},
        }},

        // ---------------------------------------------------------------- version 200

        {200, "GAS", {
            {"ID", 10, 0, no, ID},
            {"SB", 3, 0, no, "-"},
            {"AZ", 3, 0, no, "-"},
            {"SC", 3, 0, no, "-"},
            {"HC", 3, 0, no, "-"},
            {"EH", 4, 0, no, R"(ESITO C {"R", "I", "E"} NUMVAL 3)"},
            {"TT", 3, 0, no, "-"},
            {"ET", 8, 0, yes, R"(VETTOREIV S "000000"; ESITO* C {"R", "I", "E"} NUMVAL 3; DATA* D; ORA* T; CRC32* S "EEEEEEEE")"},
            {"ST", 7, 0, yes, R"(VETTOREIV S "000000"; STATO1* B {129, 130, 132, 136} NUMVAL 4; STATO2* B {129, 130, 132} NUMVAL 4; CRC32* S)"},
            {"VA", 15, 0, yes, R"(VETTOREIV S "000000"; CO* N "0.000"; COCORR* N "0.000"; CO2* N "00.00"; HC* N "00000"; O2* N "00.00"; LAMBDA* N "0.000"; TOLIO* N "000.0"; GIRIMOT* N "0000"; NCIL* N "00"; NTEMPI* C {"2T", "4T", "DIS"} NUMVAL 3; CRC32* S "EEEEEEEE")"},
            {"IC", 9, 0, no, IC},
            {"CC", 3, 0, no, "-"},
            {"TG", 7, 0, no, R"(IDCHIAVE S "00000" DIM 5; DATACHIAVE D "ddmmyyyy"; NUMOMOLOG S; HASH S DIM 40)"},
        }},

        {200, "OPA", {
            {"ID", 10, 0, no, ID},
            {"IC", 9, 0, no, IC},
            {"CC", 3, 0, no, "-"},
            {"SB", 3, 0, no, "-"},
            {"AZ", 3, 0, no, "-"},
            {"AP", 3, 0, no, "-"},
            {"ST", 6, 0, yes, R"(VETTOREIV S "000000"; STATO1* B {129, 130, 132, 136, 144} NUMVAL 5; CRC32* S "EEEEEEEE")"},
            {"VA", 12, 0, yes, R"(VETTOREIV S "000000"; MISURA* N "00.00"; GIRIMOT* N "0000"; PICCOMISURA* N "00.00"; PICCOGIRI* N "0000"; TOLIO* N "000.0"; NCIL* N "00"; NTEMPI* C {"2T", "4T", "DIS"} NUMVAL 3; CRC32* S "EEEEEEEE")"},
            {"TG", 7, 0, no, R"(IDCHIAVE S "00000"; DATACHIAVE D "ddmmyyyy"; NUMOMOLOG S; HASH S DIM 40)"},
        }},

        {200, "RPM", {
            {"ID", 10, 0, no, ID},
            {"VA", 6, 0, yes, R"(VETTOREIV S "000000"; MISURA* N "0000"; CRC32* S)"},
            {"VI", 10, 0, no, ID},
            {"CI", 3, 0, no, "-"},
            {"TE", 3, 0, no, "-"},
            {"MO", 3, 0, no, "-"},
            {"TG", 7, 0, no, R"(IDCHIAVE S "00000"; DATACHIAVE D "ddmmyyyy"; NUMOMOLOG S; HASH S DIM 40)"},
            {"VX", 11, 0, yes, R"(VETTOREIV S "000000"; MISURA* N "0000"; TEMPOLIO* N "000.0"; ST* B {129, 130, 132} NUMVAL 3; MODO* C {"A", "B", "I", "N", "O", "V", "P", "D"} NUMVAL 8; NCIL* N "00"; NTEMPI* C {"2T", "4T", "DIS", ""} NUMVAL 3; CRC32* S)"},
        }},

        {200, "FON", {
            {"ID", 15, 0, no, ID_FON},
            {"FS", 3, 0, no, "-"},
            {"RN", 3, 0, no, "-"},
            {"ST", 3, 0, no, "-"},
            {"RS", 3, 0, no, "-"},
            {"PA", 3, 0, no, "-"},
            {"PB", 3, 0, no, "-"},
            {"MF", 3, 0, no, "-"},
            {"MS", 3, 0, no, "-"},
            {"VA", 10, 0, yes, R"(VETTOREIV S "000000"; MISURA* N "000.0"; OVERLOAD* C {"R", "I"} NUMVAL 2; GIRIMOT* N "0000"; NCIL* N "00"; NTEMPI* C {"2T", "4T", "DIS", ""} NUMVAL 4; CRC32* S)"},
            {"CO", 10, 0, yes, R"(VETTOREIV S "000000"; STATO* C {"RUN", "STOP", "RESET"} NUMVAL 3; TIPOMIS* C {"FAST", "SLOW"} NUMVAL 2; TIPOPES* C {"A", "B"} NUMVAL 2; SCALAMIN* N "000.0"; SCALAMAX* N "000.0"; CRC32* S)"},
            {"IC", 9, 0, no, IC},
            {"TG", 7, 0, no, R"(IDCHIAVE S "00000"; DATACHIAVE D "ddmmyyyy"; NUMOMOLOG S; HASH S)"},
            {"CC", 3, 0, no, "-"},
            {"VG", 8, 0, yes, R"(VETTOREIV S "000000"; GIRIMOT* N "0000"; NCIL* N; NTEMPI* C {"2T", "4T", "DIS"} NUMVAL 3; CRC32* S)"},
        }},

        {200, "FAR", {
            {"ID", 10, 0, no, ID},
            {"VA", 11, 0, yes, R"(VETTOREIV S "000000"; STATO* C {"ANAB", "ABB"} NUMVAL 5; LATO* C {"SX", "DX"} NUMVAL 2; VERT* C {"R", "I", "#R", "#I"} NUMVAL 4; ORIZZ* C {"R", "I", "#R", "#I"} NUMVAL 4; ILLUMLUX* N "000000"; TIPO* C {"A", "S"} NUMVAL 2; CRC32* S)"},
            {"RN", 3, 0, no, "-"},
            {"ST", 3, 0, no, "-"},
            {"RS", 3, 0, no, "-"},
            {"TG", 7, 0, no, R"(IDCHIAVE S "00000"; DATACHIAVE D "ddmmyyyy"; NUMOMOLOG S; HASH S)"},
        }},

        {200, "VEL", {
            {"ID", 10, 0, no, ID},
            {"VE", 8, 0, yes, R"(VETTOREIV S "000000"; SPEED* N "00.0"; SPAZIO* N "0000"; CURVA* C {"2", "3", "4"} NUMVAL 3; CRC32* S)"},
            {"SCC", 3, 0, no, "-"},
            {"TG", 7, 0, no, R"(IDCHIAVE S "00000"; DATACHIAVE D "GGMMYYYY"; NUMOMOLOG S; HASH S)"},
            {"BR", 3, 0, no, "-"},
            {"SR", 3, 0, no, "-"},
            {"CM", 3, 0, no, "-"},
            {"AM", 3, 0, no, "-"},
            {"AV", 3, 0, no, "-"},
            {"SV", 3, 0, no, "-"},
            {"ST", 6, 0, yes, R"(VETTOREIV S "000000"; STATO1* B "10######"; CRC32* S)"},
            {"TG", 7, 0, no, R"(IDCHIAVE S "00000"; DATACHIAVE D "ddmmyyyy"; NUMOMOLOG S; HASH S)"},
        }},

        // ---------------------------------------------------------------- version 210

        {210, "GAS", {
            {"ID", 10, 0, no, ID},
            {"SB", 3, 0, no, "-"},
            {"AZ", 3, 0, no, "-"},
            {"SC", 3, 0, no, "-"},
            {"HC", 3, 0, no, "-"},
            {"EH", 4, 0, no, R"(ESITO C {"R", "I", "E"} NUMVAL 3)"},
            {"TT", 3, 0, no, "-"},
            {"ET", 8, 0, yes, R"(VETTOREIV S "000000"; ESITO* C {"R", "I", "E"} NUMVAL 3; DATA* D; ORA* T; CRC32* S)"},
            {"ST", 7, 0, yes, R"(VETTOREIV S "000000"; STATO1* B {129, 130, 132, 136} NUMVAL 4; STATO2* B {129, 130, 132} NUMVAL 4; CRC32* S "EEEEEEEE")"},
            {"VA", 15, 0, yes, R"(VETTOREIV S "000000"; CO* N "0.000"; COCORR* N "0.000"; CO2* N "00.00"; HC* N "00000"; O2* N "00.00"; LAMBDA* N "0.000"; TOLIO* N "000.0"; GIRIMOT* N "0000"; NCIL* N "00"; NTEMPI* C {"2T", "4T", "DIS"} NUMVAL 3; CRC32* S)"},
            {"IC", 9, 0, no, IC},
            {"CC", 3, 0, no, "-"},
            {"TG", 8, 0, no, TG_210},
            {"PW", 3, 0, no, "-"},
        }},

        {210, "OPA", {
            {"ID", 10, 0, no, ID},
            {"IC", 9, 0, no, IC},
            {"CC", 3, 0, no, "-"},
            {"SB", 3, 0, no, "-"},
            {"AZ", 3, 0, no, "-"},
            {"AP", 3, 0, no, "-"},
            {"ST", 6, 0, yes, R"(VETTOREIV S "000000"; STATO1* B {129, 130, 132, 136, 144} NUMVAL 5; CRC32* S)"},
            {"VA", 12, 0, yes, R"(VETTOREIV S "000000"; MISURA* N "00.00"; GIRIMOT* N "0000"; PICCOMISURA* N "00.00"; PICCOGIRI* N "0000"; TOLIO* N "000.0"; NCIL* N "00"; NTEMPI* N {"2T", "4T", "DIS"} NUMVAL 0; CRC32* S)"},
            {"TG", 8, 0, no, TG_210},
            {"PW", 3, 0, no, "-"},
        }},

        {210, "RPM", {
            {"ID", 10, 0, no, ID},
            {"VA", 6, 0, yes, R"(VETTOREIV S "000000"; MISURA* N "0000"; CRC32* S)"},
            {"VI", 10, 0, no, ID},
            {"CI", 3, 0, no, "-"},
            {"TE", 3, 0, no, "-"},
            {"MO", 3, 0, no, "-"},
            {"TG", 8, 0, no, TG_210},
            {"VX", 11, 0, yes, R"(VETTOREIV S "000000"; MISURA* N "0000"; TEMPOLIO* N "000.0"; ST* B {129, 130, 132} NUMVAL 3; MODO* C {"A", "B", "I", "N", "O", "V", "P", "D"} NUMVAL 8; NCIL* N "00"; NTEMPI* C {"2T", "4T", "DIS"} NUMVAL 3; CRC32* S)"},
            {"PW", 3, 0, no, "-"},
        }},

        {210, "FON", {
            {"ID", 15, 0, no, ID_FON},
            {"FS", 3, 0, no, "-"},
            {"RN", 3, 0, no, "-"},
            {"ST", 3, 0, no, "-"},
            {"RS", 3, 0, no, "-"},
            {"PA", 3, 0, no, "-"},
            {"PB", 3, 0, no, "-"},
            {"MF", 3, 0, no, "-"},
            {"MS", 3, 0, no, "-"},
            {"VA", 10, 0, yes, R"(VETTOREIV S "000000"; MISURA* N "000.0"; OVERLOAD* C {"R", "I"} NUMVAL 2; GIRIMOT* N "0000"; NCIL* N "00"; NTEMPI* C {"2T", "4T", "DIS", ""} NUMVAL 4; CRC32* S)"},
            {"CO", 10, 0, yes, R"(VETTOREIV S "000000"; STATO* C {"RUN", "STOP", "RESET"} NUMVAL 3; TIPOMIS* C {"FAST", "SLOW"} NUMVAL 2; TIPOPES* C {"A", "B"} NUMVAL 3; SCALAMIN* N "000.0"; SCALAMAX* N "000.0"; CRC32* N)"},
            {"IC", 9, 0, no, IC},
            {"TG", 8, 0, no, TG_210},
            {"CC", 3, 0, no, "-"},
            {"PW", 3, 0, no, "-"},
            {"VG", 8, 0, yes, R"(VETTOREIV S "000000"; GIRIMOT* N "0000"; NCIL* N; NTEMPI* C {"2T", "4T", "DIS"} NUMVAL 3; CRC32* S)"},
        }},

        {210, "FAR", {
            {"ID", 10, 0, no, ID},
            {"VA", 11, 0, yes, R"(VETTOREIV S "000000"; STATO* C {"ANAB", "ABB"} NUMVAL 2; LATO* C {"SX", "DX"} NUMVAL 2; VERT* C {"R", "I", "#R", "#I"} NUMVAL 4; ORIZZ* C {"R", "I", "#R", "#I"} NUMVAL 4; ILLUMLUX* N "000000"; TIPO* C {"A", "S"} NUMVAL 2; CRC32* S)"},
            {"RN", 3, 0, no, "-"},
            {"ST", 3, 0, no, "-"},
            {"RS", 3, 0, no, "-"},
            {"TG", 8, 0, no, TG_210},
            {"PW", 3, 0, no, "-"},
        }},

        {210, "VEL", {
            {"ID", 10, 0, no, ID},
            {"VE", 8, 0, yes, R"(VETTOREIV S "000000"; SPEED* N "00.0"; SPAZIO* N "0000"; CURVA* C {"2", "3", "4"} NUMVAL 3; CRC32* S)"},
            {"SCC", 3, 0, no, "-"},
            {"TG", 8, 0, no, TG_210},
            {"BR", 3, 0, no, "-"},
            {"SR", 3, 0, no, "-"},
            {"CM", 3, 0, no, "-"},
            {"AM", 3, 0, no, "-"},
            {"AV", 3, 0, no, "-"},
            {"SV", 3, 0, no, "-"},
            {"ST", 6, 0, yes, R"(VETTOREIV S "000000"; STATO1* B "10######"; CRC32* S)"},
            {"PW", 3, 0, no, "-"},
        }},
    };
    // Every call returns the same vector, so callers may keep the reference. DIM200 is set only in
    // three version 100 rows, GAS VA (15), RPM VA (6) and RPM TG (7), and is 0 everywhere else. In
    // the values lists, B fields give ints such as 129 and C fields give quoted texts.
    return blocchi;
}
