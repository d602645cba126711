// The booking list: what it lists from the two input folders, and the keys
// that confirm or cancel it.
#include "CheckedHelpers.h"
#include "EventHookHub.h"
#include "FormDirVeicoli.h"
#include "LbButton.h"
#include "StationState.h"

#include "intake_support.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// A booking file with the keys the list reads.
QByteArray booking(const QString& plate, const QString& make, const QString& type,
                   const QString& weightClass = QStringLiteral("LEGGERO"),
                   const QString& description = QStringLiteral("AUTOVETTURA"))
{
    // The keys go out in the order TipoVeicolo, Targa, Fabbrica, Tipo, DescrizioneVeicolo, each
    // line ended with CR LF and the whole encoded as Latin-1. The arguments fill them as %1 weight
    // class, %2 plate, %3 make, %4 type and %5 description. So booking("AA111AA", "FIAT", "PUNTO")
    // gives a light car whose list cell reads "FIAT PUNTO".
    return (QStringLiteral("[DatiLibrettoVeicolo]\r\nTipoVeicolo=%1\r\nTarga=%2\r\nFabbrica=%3\r\nTipo=%4\r\n"
                           "DescrizioneVeicolo=%5\r\n")
                .arg(weightClass, plate, make, type, description))
        .toLatin1();
}

// The station's two input folders in a temporary folder.
struct Folders {
    // Members initialise in declaration order, so root must stay first: in and moto are built from
    // root.path() and would otherwise be built before the temporary folder exists.
    QTemporaryDir root;
    QString in = root.path() + QLatin1String("/INPUT/DIR_OPA");
    QString moto = root.path() + QLatin1String("/MOTO");
    // Handed to each form under test; these tests set only its two folder fields and
    // programmaMIRANDEL.
    TStationState state;

    Folders()
    {
        QDir().mkpath(in);
        QDir().mkpath(moto);
        state.MCTC_DIR_IN_OPA = in;
        // Both state folders point at the input folder by default. A test that needs the
        // motorcycle folder read on its own sets MOTO_DIR_IN_OPA to moto itself. With both equal,
        // each booking is still listed once, as aFolderIsNeverListedTwice checks.
        state.MOTO_DIR_IN_OPA = in;
    }
    // Writes a file of the given bytes into dir; the name may carry any extension or case, as the
    // listing tests need.
    void add(const QString& dir, const QString& name, const QByteArray& bytes)
    {
        writeBytes(dir + QLatin1Char('/') + name, bytes);
    }
};

// The list is found by its object name, and findChild gives a null pointer when no table has it.
QTableWidget* grid(TFORMDIRVEICOLI& form)
{
    return form.findChild<QTableWidget*>(QStringLiteral("TABACC"));
}

LbButton* button(TFORMDIRVEICOLI& form, const char* name)
{
    return form.findChild<LbButton*>(QLatin1String(name));
}

// A cell without an item reads as an empty string, so the result always has columnCount entries
// and a whole row can be compared with a literal list.
QStringList rowTexts(QTableWidget* g, int row)
{
    QStringList cells;
    for (int c = 0; c < g->columnCount(); ++c)
        cells << (g->item(row, c) ? g->item(row, c)->text() : QString());
    return cells;
}

// Keys go to the form's window rather than to a chosen widget, so each one reaches whatever the
// form has focused, as an operator's key would.
void press(TFORMDIRVEICOLI& form, Qt::Key key, int times = 1)
{
    for (int i = 0; i < times; ++i)
        QTest::keyClick(form.windowHandle(), key);
}

} // namespace

class TestFormDirVeicoli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsBookingsOfBothFoldersByName();
    void protocolIsTheWholeStem_data();
    void protocolIsTheWholeStem();
    void tagFollowsTheSpecies_data();
    void tagFollowsTheSpecies();
    void aFolderIsNeverListedTwice_data();
    void aFolderIsNeverListedTwice();
    void missingFolderListsNothing();
    void onlyRegularFilesAreRead();
    void aCellTakesTheStartOfALongValue();

    void showsTheListUnderItsHeader();
    void brandColour_data();
    void brandColour();
    void enterReturnsTheChosenBooking();
    void keys_data();
    void keys();
    void f1DoesNothing();
    void emptyListConfirmsNothing();
    void nineCharacterProtocolRoundTripsWhole();
    void noEventReachesOlderHooks();
    void aggiornaRefillsTheList();
    void aggiornaGivesTheListTheKeyboard();
    void columnsInFifteenthsOfTheWidth_data();
    void columnsInFifteenthsOfTheWidth();
};

void TestFormDirVeicoli::listsBookingsOfBothFoldersByName()
{
    Folders f;
    // Points the motorcycle folder away from the input folder so both are read.
    f.state.MOTO_DIR_IN_OPA = f.moto;
    CHECKED(f.add(f.in, QStringLiteral("B0000002.acc"), booking(QStringLiteral("BB222BB"), QStringLiteral("IVECO"),
                                                                QStringLiteral("DAILY"), QStringLiteral("PESANTE"),
                                                                QStringLiteral("AUTOCARRO"))));
    CHECKED(f.add(f.in, QStringLiteral("a0000001.ACC"), booking(QStringLiteral("AA111AA"), QStringLiteral("FIAT"),
                                                                QStringLiteral("PUNTO"))));
    // The text file, the nameless ".ACC" and the folder named like a booking are the three entries
    // the list must skip.
    CHECKED(f.add(f.in, QStringLiteral("NOTE.TXT"), "x"));
    CHECKED(f.add(f.in, QStringLiteral(".ACC"), booking(QStringLiteral("ZZ"), {}, {})));
    QDir(f.in).mkdir(QStringLiteral("FOLDER.ACC"));
    CHECKED(f.add(f.moto, QStringLiteral("C0000003.ACC"), booking(QStringLiteral("CC333CC"), QStringLiteral("VW"),
                                                                  QStringLiteral("GOLF"))));

    const QVector<WaitingBooking> rows = listWaitingBookings(f.state.MCTC_DIR_IN_OPA, f.state.MOTO_DIR_IN_OPA);
    QCOMPARE(rows.size(), 3);
    // The lower-case a0000001 comes before B0000002, so the sort ignores case: by plain character
    // codes 'B' (66) would sort before 'a' (97). The protocol keeps the file name's own case.
    QCOMPARE(rows[0].protocol, QStringLiteral("a0000001"));
    QCOMPARE(rows[0].kind, QStringLiteral("A"));
    QCOMPARE(rows[0].plate, QStringLiteral("AA111AA"));
    // Make and type are joined by one space.
    QCOMPARE(rows[0].makeModel, QStringLiteral("FIAT PUNTO"));
    QCOMPARE(rows[0].folder, f.in);
    QCOMPARE(rows[1].protocol, QStringLiteral("B0000002"));
    QCOMPARE(rows[1].folder, f.in);
    // A car in the motorcycle folder is tagged "M", after the input folder's rows.
    QCOMPARE(rows[2].protocol, QStringLiteral("C0000003"));
    QCOMPARE(rows[2].kind, QStringLiteral("M"));
    QCOMPARE(rows[2].folder, f.moto);
}

void TestFormDirVeicoli::protocolIsTheWholeStem_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("protocol");
    // The protocol is the file name without its extension, whatever its length: nine and four
    // characters come back whole, neither cut nor padded to eight.
    QTest::newRow("eight digits") << "12345678.ACC" << "12345678";
    QTest::newRow("nine digits") << "123456789.ACC" << "123456789";
    QTest::newRow("short name") << "1234.ACC" << "1234";
    // The extension matches in any case.
    QTest::newRow("lower-case extension") << "87654321.acc" << "87654321";
    QTest::newRow("mixed-case extension") << "ABCDEFGH.Acc" << "ABCDEFGH";
}

void TestFormDirVeicoli::protocolIsTheWholeStem()
{
    QFETCH(QString, file);
    QFETCH(QString, protocol);
    Folders f;
    CHECKED(f.add(f.in, file, booking(QStringLiteral("AA111AA"), QStringLiteral("FIAT"), QStringLiteral("PUNTO"))));
    const QVector<WaitingBooking> rows = listWaitingBookings(f.in, f.in);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].protocol, protocol);
}

void TestFormDirVeicoli::tagFollowsTheSpecies_data()
{
    QTest::addColumn<QString>("weightClass");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("tag");
    QTest::newRow("light motorcycle") << "LEGGERO" << "MOTOCICLO" << "M";
    // Whatever the weight class, a description naming a motorcycle, moped or quadricycle gives
    // "M", and the lower-case row shows that case does not matter.
    QTest::newRow("L3e in lower case") << "PESANTE" << "l3e - Motocicli" << "M";
    QTest::newRow("moped") << "LEGGERO" << "CICLOMOTORE" << "M";
    QTest::newRow("quadricycle, heavy class") << "PESANTE" << "QUADRICICLO" << "M";
    QTest::newRow("heavy lorry") << "PESANTE" << "AUTOCARRO" << "A";
    QTest::newRow("car") << "LEGGERO" << "AUTOVETTURA" << "A";
    // An empty TipoVeicolo still lists the booking, as "A".
    QTest::newRow("no species") << "" << "AUTOVETTURA" << "A";
}

void TestFormDirVeicoli::tagFollowsTheSpecies()
{
    QFETCH(QString, weightClass);
    QFETCH(QString, description);
    QFETCH(QString, tag);
    Folders f;
    CHECKED(f.add(f.in, QStringLiteral("12345678.ACC"),
                  booking(QStringLiteral("AA111AA"), QStringLiteral("X"), QStringLiteral("Y"), weightClass,
                          description)));
    // An empty motorcycle folder adds nothing here.
    const QVector<WaitingBooking> rows = listWaitingBookings(f.in, QString());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].kind, tag);
}

void TestFormDirVeicoli::aFolderIsNeverListedTwice_data()
{
    QTest::addColumn<QString>("motoSpelling");
    // Each spelling names the input folder itself: the text unchanged, with a trailing slash, or
    // with "/./" appended.
    QTest::newRow("same text") << "";
    QTest::newRow("trailing slash") << "/";
    QTest::newRow("dot segment") << "/./";
}

void TestFormDirVeicoli::aFolderIsNeverListedTwice()
{
    QFETCH(QString, motoSpelling);
    Folders f;
    CHECKED(f.add(f.in, QStringLiteral("12345678.ACC"), booking(QStringLiteral("AA111AA"), {}, {})));
    // One row tagged "A": the folder is read once, as the input folder, and not again as the
    // motorcycle folder, whose rows would be tagged "M".
    const QVector<WaitingBooking> rows = listWaitingBookings(f.in, f.in + motoSpelling);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].kind, QStringLiteral("A"));
}

void TestFormDirVeicoli::missingFolderListsNothing()
{
    Folders f;
    // A folder that does not exist and an empty path both give an empty list rather than an error.
    QVERIFY(listWaitingBookings(f.root.path() + QLatin1String("/none"), QString()).isEmpty());
    QVERIFY(listWaitingBookings(QString(), QString()).isEmpty());
}

void TestFormDirVeicoli::onlyRegularFilesAreRead()
{
    Folders f;
    CHECKED(f.add(f.in, QStringLiteral("11111111.ACC"), booking(QStringLiteral("AA111AA"), {}, {})));
    // Reading a pipe would wait for a writer for ever.
    QCOMPARE(::mkfifo(QFile::encodeName(f.in + QLatin1String("/22222222.ACC")).constData(), 0600), 0);
    // A directory named like a booking, and next a link to a directory, are skipped as well.
    QDir(f.in).mkdir(QStringLiteral("33333333.ACC"));
    QVERIFY(QFile::link(f.root.path(), f.in + QLatin1String("/44444444.ACC")));
    // A link to a regular file counts as one and is listed under the link's own name, so 55555555
    // appears beside 11111111.
    QVERIFY(QFile::link(f.in + QLatin1String("/11111111.ACC"), f.in + QLatin1String("/55555555.ACC")));
    QStringList protocols;
    // The input folder is passed twice, so this also relies on a folder never being listed twice.
    for (const WaitingBooking& b : listWaitingBookings(f.in, f.in))
        protocols << b.protocol;
    QCOMPARE(protocols, QStringList({"11111111", "55555555"}));
}

// A value of thousands of characters gives the cell its first 256 only (the
// data entry still reads the booking whole).
void TestFormDirVeicoli::aCellTakesTheStartOfALongValue()
{
    Folders f;
    // Five thousand extra characters follow the plate, and three thousand follow the make.
    const QString plate = QStringLiteral("AB123CD") + QString(5000, QLatin1Char('X'));
    const QString make = QStringLiteral("FIAT") + QString(3000, QLatin1Char('Y'));
    CHECKED(f.add(f.in, QStringLiteral("12345678.ACC"), booking(plate, make, QStringLiteral("PUNTO"))));
    TFORMDIRVEICOLI form(f.state);
    QStringList cells;
    runModal(form, [&] { cells = rowTexts(grid(form), 0); });
    // Only the make is cut before the type is joined: the cell is the make's first 256 characters,
    // a space, then PUNTO, 262 characters in all.
    QCOMPARE(cells, QStringList({"A", plate.left(256), "12345678", make.left(256) + " PUNTO"}));
}

void TestFormDirVeicoli::showsTheListUnderItsHeader()
{
    Folders f;
    CHECKED(
        f.add(f.in, QStringLiteral("12345678.ACC"), booking(QStringLiteral("AB123CD"), QStringLiteral("FIAT"), {})));
    CHECKED(f.add(f.in, QStringLiteral("22222222.ACC"), booking(QStringLiteral("EF456GH"), QStringLiteral("PIAGGIO"),
                                                                QStringLiteral("MP3"), QStringLiteral("LEGGERO"),
                                                                QStringLiteral("MOTOCICLO"))));
    TFORMDIRVEICOLI form(f.state);
    QCOMPARE(form.objectName(), QStringLiteral("FORMDIRVEICOLI"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Veicoli in attesa"));
    QCOMPARE(button(form, "AGGIORNABTN")->text(), QStringLiteral("Aggiorna (F1)"));
    // Aggiorna has modal result 0, so a click on it refreshes without closing; Conferma and
    // Annulla close the form with mrOk and mrCancel.
    QCOMPARE(button(form, "AGGIORNABTN")->modalResult(), 0);
    QCOMPARE(button(form, "OKBTN")->text(), QStringLiteral("Conferma (F3)"));
    QCOMPARE(button(form, "OKBTN")->modalResult(), int(mrOk));
    QCOMPARE(button(form, "ANNULLABTN")->text(), QStringLiteral("Annulla (F4)"));
    QCOMPARE(button(form, "ANNULLABTN")->modalResult(), int(mrCancel));
    // The design's grid; the window's scaling starts from it.
    QCOMPARE(grid(form)->font().pixelSize(), 48);
    QCOMPARE(grid(form)->verticalHeader()->defaultSectionSize(), 63);

    QStringList headers;
    QList<QStringList> rows;
    runModal(form, [&] {
        QTableWidget* g = grid(form);
        for (int c = 0; c < g->columnCount(); ++c)
            headers << g->horizontalHeaderItem(c)->text();
        for (int r = 0; r < g->rowCount(); ++r)
            rows << rowTexts(g, r);
        // The first booking is selected as soon as the form is open.
        QCOMPARE(g->currentRow(), 0);
        saveScreenshot(form, QStringLiteral("booking-list-maximised"));
        // The first screenshot is taken at the size the form opened at, the second after resizing
        // to 1280 by 1024.
        QVERIFY(showAtSize(form, 1280, 1024));
        saveScreenshot(form, QStringLiteral("booking-list-design"));
    });
    // The first column, which holds the tag, has a single-space header.
    QCOMPARE(headers, QStringList({" ", "Targa", "Protocollo", "Marca Modello"}));
    QCOMPARE(rows.size(), 2);
    // A missing "Tipo" leaves its part of the cell empty.
    QCOMPARE(rows[0], QStringList({"A", "AB123CD", "12345678", "FIAT "}));
    // The second booking is tagged "M" from its MOTOCICLO description, though it lies in the input
    // folder.
    QCOMPARE(rows[1], QStringList({"M", "EF456GH", "22222222", "PIAGGIO MP3"}));
}

void TestFormDirVeicoli::brandColour_data()
{
    QTest::addColumn<bool>("alternate");
    QTest::addColumn<QColor>("colour");
    // programmaMIRANDEL picks between the two window colours.
    QTest::newRow("default brand") << false << QColor(0, 30, 60);
    QTest::newRow("alternate brand") << true << QColor(0, 128, 64);
}

void TestFormDirVeicoli::brandColour()
{
    QFETCH(bool, alternate);
    QFETCH(QColor, colour);
    Folders f;
    f.state.programmaMIRANDEL = alternate;
    TFORMDIRVEICOLI form(f.state);
    QColor shown;
    runModal(form, [&] { shown = form.palette().color(QPalette::Window); });
    QCOMPARE(shown, colour);
}

void TestFormDirVeicoli::enterReturnsTheChosenBooking()
{
    Folders f;
    f.state.MOTO_DIR_IN_OPA = f.moto;
    CHECKED(f.add(f.in, QStringLiteral("11111111.ACC"), booking(QStringLiteral("AA111AA"), {}, {})));
    CHECKED(f.add(f.in, QStringLiteral("22222222.ACC"), booking(QStringLiteral("BB222BB"), {}, {})));
    CHECKED(f.add(f.moto, QStringLiteral("33333333.ACC"), booking(QStringLiteral("CC333CC"), {}, {})));
    TFORMDIRVEICOLI form(f.state);
    const int result = runModal(form, [&] {
        // Starting from the first row, two Down presses reach the third: the motorcycle folder's
        // booking, listed after the two from the input folder.
        press(form, Qt::Key_Down, 2);
        press(form, Qt::Key_Return);
    });
    QCOMPARE(result, int(mrOk));
    QCOMPARE(form.PROTOCOLLO, QStringLiteral("33333333"));
    // Tagged "M" by its folder, though its description is the default AUTOVETTURA.
    QCOMPARE(form.TIPOVEICOLO, QStringLiteral("M"));
    QCOMPARE(form.DIR_ACC, f.moto);
    QVERIFY(!form.isVisible());
}

void TestFormDirVeicoli::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("protocol");
    QTest::newRow("Enter") << int(Qt::Key_Enter) << int(mrOk) << "11111111";
    QTest::newRow("Return") << int(Qt::Key_Return) << int(mrOk) << "11111111";
    QTest::newRow("F3") << int(Qt::Key_F3) << int(mrOk) << "11111111";
    // The digits 3 and 4 act as F3 and F4. Every confirming key takes the selected row, here the
    // only one.
    QTest::newRow("3") << int(Qt::Key_3) << int(mrOk) << "11111111";
    QTest::newRow("Esc") << int(Qt::Key_Escape) << int(mrCancel) << "";
    QTest::newRow("F4") << int(Qt::Key_F4) << int(mrCancel) << "";
    QTest::newRow("4") << int(Qt::Key_4) << int(mrCancel) << "";
}

void TestFormDirVeicoli::keys()
{
    QFETCH(int, key);
    QFETCH(int, result);
    QFETCH(QString, protocol);
    Folders f;
    CHECKED(f.add(f.in, QStringLiteral("11111111.ACC"), booking(QStringLiteral("AA111AA"), {}, {})));
    TFORMDIRVEICOLI form(f.state);
    QCOMPARE(runModal(form, [&] { press(form, Qt::Key(key)); }), result);
    // A cancelled form leaves PROTOCOLLO empty.
    QCOMPARE(form.PROTOCOLLO, protocol);
}

void TestFormDirVeicoli::f1DoesNothing()
{
    Folders f;
    CHECKED(f.add(f.in, QStringLiteral("11111111.ACC"), booking(QStringLiteral("AA111AA"), {}, {})));
    TFORMDIRVEICOLI form(f.state);
    int rows = 0;
    const int result = runModal(form, [&] {
        // The new booking is written while the form is open, so only a refresh could list it.
        CHECKED(f.add(f.in, QStringLiteral("22222222.ACC"), booking(QStringLiteral("BB222BB"), {}, {})));
        press(form, Qt::Key_F1);
        rows = grid(form)->rowCount();
    });
    // F1 neither closes the form nor reads the folders again: the row count stays 1. Only a click
    // on the Aggiorna button refreshes, as aggiornaRefillsTheList shows.
    QCOMPARE(result, kStillOpen);
    QCOMPARE(rows, 1);
}

void TestFormDirVeicoli::emptyListConfirmsNothing()
{
    Folders f;
    // Both folders point at a path that does not exist.
    f.state.MCTC_DIR_IN_OPA = f.root.path() + QLatin1String("/missing");
    f.state.MOTO_DIR_IN_OPA = f.state.MCTC_DIR_IN_OPA;
    TFORMDIRVEICOLI form(f.state);
    int rows = -1;
    const int result = runModal(form, [&] {
        rows = grid(form)->rowCount();
        press(form, Qt::Key_Return);
    });
    // The empty list still shows one blank row.
    QCOMPARE(rows, 1);
    // Return confirms even so, giving mrOk with an empty PROTOCOLLO, TIPOVEICOLO and DIR_ACC, so a
    // caller must check PROTOCOLLO and not the result alone.
    QCOMPARE(result, int(mrOk));
    QVERIFY(form.PROTOCOLLO.isEmpty());
    QVERIFY(form.TIPOVEICOLO.isEmpty());
    QVERIFY(form.DIR_ACC.isEmpty());
}

void TestFormDirVeicoli::nineCharacterProtocolRoundTripsWhole()
{
    Folders f;
    CHECKED(f.add(f.in, QStringLiteral("12345678.ACC"), booking(QStringLiteral("AA111AA"), {}, {})));
    // 12345678 sorts first, so the nine-character booking is the second row.
    CHECKED(f.add(f.in, QStringLiteral("123456789.ACC"), booking(QStringLiteral("BB222BB"), {}, {})));
    TFORMDIRVEICOLI form(f.state);
    QString plate;
    runModal(form, [&] {
        press(form, Qt::Key_Down);
        // The plate read from the selected row shows that the row and the returned protocol belong
        // to the same booking.
        plate = grid(form)->item(grid(form)->currentRow(), 1)->text();
        press(form, Qt::Key_Return);
    });
    QCOMPARE(plate, QStringLiteral("BB222BB"));
    // All nine characters come back.
    QCOMPARE(form.PROTOCOLLO, QStringLiteral("123456789"));
}

void TestFormDirVeicoli::noEventReachesOlderHooks()
{
    int olderEvents = 0;
    int olderEsc = 0;
    // A hook installed before the form is created; it counts every event it is handed and,
    // separately, each Esc key press.
    ScopedEventHook older([&](QObject*, QEvent* event) {
        ++olderEvents;
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            ++olderEsc;
        return EventHookHub::Continue;
    });
    Folders f;
    int seenWhileOpen = -1;
    {
        TFORMDIRVEICOLI form(f.state);
        // Events from building the form are not counted, only those while it is open.
        olderEvents = 0;
        QCOMPARE(runModal(form, [&] {
                     press(form, Qt::Key_Down);
                     // Zero here means even the Down key never reached the older hook while the
                     // form was open.
                     seenWhileOpen = olderEvents;
                     press(form, Qt::Key_Escape);
                 }),
                 int(mrCancel));
        // Esc closed the form without the older hook seeing it.
        QCOMPARE(olderEsc, 0);
    }
    QCOMPARE(seenWhileOpen, 0);
}

void TestFormDirVeicoli::aggiornaRefillsTheList()
{
    Folders f;
    CHECKED(f.add(f.in, QStringLiteral("11111111.ACC"), booking(QStringLiteral("AA111AA"), {}, {})));
    TFORMDIRVEICOLI form(f.state);
    int before = 0;
    int after = 0;
    runModal(form, [&] {
        before = grid(form)->rowCount();
        CHECKED(f.add(f.in, QStringLiteral("22222222.ACC"), booking(QStringLiteral("BB222BB"), {}, {})));
        // While the form is open, one booking is removed and two are added.
        QFile::remove(f.in + QLatin1String("/11111111.ACC"));
        CHECKED(f.add(f.in, QStringLiteral("33333333.ACC"), booking(QStringLiteral("CC333CC"), {}, {})));
        QTest::mouseClick(button(form, "AGGIORNABTN"), Qt::LeftButton);
        after = grid(form)->rowCount();
    });
    QCOMPARE(before, 1);
    // Two rows, not three: a refresh replaces the rows with what the folders hold now instead of
    // adding to the rows shown.
    QCOMPARE(after, 2);
}

// After a click on "Aggiorna (F1)" the arrows move the list's selection at once.
void TestFormDirVeicoli::aggiornaGivesTheListTheKeyboard()
{
    Folders f;
    for (const char* protocol : {"11111111", "22222222", "33333333"})
        CHECKED(f.add(f.in, QLatin1String(protocol) + QLatin1String(".ACC"), booking(QStringLiteral("AA111AA"), {}, {})));
    TFORMDIRVEICOLI form(f.state);
    int row = -1;
    const int result = runModal(form, [&] {
        LbButton* refresh = button(form, "AGGIORNABTN");
        // The click goes through the window at the button's centre, as a real click would, so it
        // can take focus to the button; the arrows must still move the list afterwards.
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, refresh->mapTo(&form, refresh->rect().center()));
        press(form, Qt::Key_Down, 2);
        row = grid(form)->currentRow();
        press(form, Qt::Key_Return);
    });
    // Two Down presses from the first row end on the third, so the arrows moved the list's
    // selection.
    QCOMPARE(row, 2);
    QCOMPARE(result, int(mrOk));
    QCOMPARE(form.PROTOCOLLO, QStringLiteral("33333333"));
}

void TestFormDirVeicoli::columnsInFifteenthsOfTheWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("columns");
    // The four columns take 1, 3, 4 and 7 fifteenths of the width: at 300 one fifteenth is 20,
    // giving 20, 60, 80 and 140.
    QTest::newRow("300") << 300 << QList<int>{20, 60, 80, 140};
    // At 1024 one fifteenth is 1024 / 15 = 68 in whole numbers, and each column is a multiple of
    // it: 204, 272, 476. Four fifteenths taken straight from 1024 would give 273, so the unit is
    // rounded down before it is multiplied.
    QTest::newRow("1024") << 1024 << QList<int>{68, 204, 272, 476};
}

void TestFormDirVeicoli::columnsInFifteenthsOfTheWidth()
{
    QFETCH(int, width);
    QFETCH(QList<int>, columns);
    Folders f;
    TFORMDIRVEICOLI form(f.state);
    QList<int> widths;
    runModal(form, [&] {
        // The form is shown at the given width and 600 high before the columns are read.
        QVERIFY(showAtSize(form, width, 600));
        for (int c = 0; c < 4; ++c)
            widths << grid(form)->columnWidth(c);
    });
    QCOMPARE(widths, columns);
}

QTEST_MAIN(TestFormDirVeicoli)
#include "tst_FormDirVeicoli.moc"
