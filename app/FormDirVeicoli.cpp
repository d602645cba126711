/*
 * Lists the booking files (".ACC") waiting in the station's input folder and in its motorcycle
 * input folder, and shows them in a four-column grid. The first column holds a painted vehicle
 * picture. listWaitingBookings builds one row per file through appendFolder, which it calls once
 * for each folder, and the form refills its grid from those rows on showing and on "Aggiorna".
 * When OK is clicked, the current row's protocol, tag and source folder are copied into the form's
 * public fields. An application-wide hook sends Esc and Enter to the cancel and OK buttons while
 * the form exists.
 */
#include "FormDirVeicoli.h"

#include "ErrorGuard.h"
#include "FormScaler.h"
#include "IniFile.h"
#include "Looks.h"
#include "MctcNetParse.h"
#include "ScreenLayout.h"
#include "StationState.h"
#include "WholeTexts.h"

#include "ui_FormDirVeicoli.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace {

// Matched without case; a name must be longer than this, so a file called just ".ACC" is skipped.
const QLatin1String kExtension(".ACC");
const QString kSection = QStringLiteral("DatiLibrettoVeicolo");
// The protocol item carries the folder its file came from under this role, so OK can tell the two
// folders' bookings apart.
constexpr int kFolderRole = Qt::UserRole;

// The order fixes both where appendFolder's values land and which share of the width
// setColumnWidths gives each column; ColumnCount, as the last enumerator, is 4.
enum Column { ColKind, ColPlate, ColProtocol, ColMakeModel, ColumnCount };

// Pictures of the image list, drawn on a 34 x 19 box.
enum VehicleImage { ImageMotorcycle = 0, ImageLorry = 1, ImageCar = 2 };

// The pen is left as the caller set it (NoPen in paintVehicle). The hub radius is radius / 2.5,
// e.g. 3.5 gives a hub of 1.4.
void drawWheel(QPainter& p, QPointF centre, qreal radius)
{
    p.setBrush(QColor(40, 40, 40));
    p.drawEllipse(centre, radius, radius);
    p.setBrush(QColor(190, 190, 190));
    p.drawEllipse(centre, radius / 2.5, radius / 2.5);
}

// The picture stretched over the whole rectangle, as the grid draws it.
void paintVehicle(QPainter& p, const QRectF& rect, VehicleImage image)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(rect.topLeft());
    // Maps the 34 x 19 design box onto the rectangle, so a 68 x 38 cell doubles every coordinate;
    // save/restore leave the caller's painter untouched.
    p.scale(rect.width() / 34.0, rect.height() / 19.0);
    p.setPen(Qt::NoPen);
    switch (image) {
    case ImageCar: {
        QPainterPath body;
        body.moveTo(1, 13);
        body.lineTo(1, 9.5);
        body.lineTo(8, 8);
        body.lineTo(12, 4);
        body.lineTo(23, 4);
        body.lineTo(28, 8);
        body.lineTo(33, 9.5);
        body.lineTo(33, 13);
        body.closeSubpath();
        p.setBrush(QColor(0, 64, 128));
        p.drawPath(body);
        p.setBrush(QColor(166, 202, 240));
        p.drawPolygon(QPolygonF({{13, 5}, {17, 5}, {17, 8}, {10, 8}}));
        p.drawPolygon(QPolygonF({{18.5, 5}, {22.5, 5}, {26, 8}, {18.5, 8}}));
        drawWheel(p, {8, 13.5}, 3.5);
        drawWheel(p, {26, 13.5}, 3.5);
        break;
    }
    // Drawn with outlined strokes rather than fills; the pen is set back to NoPen before the tank
    // is filled.
    case ImageMotorcycle: {
        p.setPen(QPen(QColor(40, 40, 40), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(7, 13), 4.5, 4.5);
        p.drawEllipse(QPointF(27, 13), 4.5, 4.5);
        p.setPen(QPen(QColor(160, 0, 0), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({{7, 13}, {13, 9}, {21, 9}, {27, 13}}));
        p.drawLine(QPointF(21, 9), QPointF(24, 3));
        p.drawLine(QPointF(22, 3), QPointF(26, 3));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 0, 0));
        p.drawRoundedRect(QRectF(12, 5.5, 10, 3.5), 1.5, 1.5);
        break;
    }
    case ImageLorry:
        p.setBrush(QColor(120, 120, 120));
        p.drawRect(QRectF(1, 2, 22, 10));
        p.setBrush(QColor(0, 64, 128));
        p.drawPolygon(QPolygonF({{24, 12}, {24, 4}, {30, 4}, {33, 8}, {33, 12}}));
        p.setBrush(QColor(166, 202, 240));
        p.drawPolygon(QPolygonF({{26, 5}, {29.5, 5}, {31.5, 8}, {26, 8}}));
        drawWheel(p, {7, 14}, 3.2);
        drawWheel(p, {15, 14}, 3.2);
        drawWheel(p, {28, 14}, 3.2);
        break;
    }
    p.restore();
}

// The grid's cells: the tag column as a picture on white, and a line under every row.
class BookingCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // The base paint draws the selection and text first. The kind column is then covered with
        // white, so the tag letter never shows there. A tag of "M" gets the motorcycle; any other
        // non-empty tag gets the car.
        QStyledItemDelegate::paint(painter, option, index);
        const QString tag = index.data().toString();
        if (index.column() == ColKind && !tag.isEmpty()) {
            painter->fillRect(option.rect, Qt::white);
            paintVehicle(*painter, option.rect, tag == QLatin1String("M") ? ImageMotorcycle : ImageCar);
        }
        // Drawn in every column, including the empty placeholder row.
        painter->save();
        painter->setPen(QColor(192, 192, 192));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
};

// The folder as the system knows it, so that two spellings of one folder compare equal.
QString canonicalFolder(const QString& dir)
{
    const QFileInfo info(dir);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist; the cleaned absolute path then
    // keeps the comparison working on the text alone.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

void appendFolder(QVector<WaitingBooking>& rows, const QString& dir, bool motorcycleFolder)
{
    // An empty name would make QDir open the current folder.
    if (dir.isEmpty())
        return;
    // Hidden files are included. The list is sorted by name without case, and it is empty for a
    // missing folder.
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        // For example "12345.acc" passes and yields protocol "12345"; a folder named "X.ACC" fails
        // isFile.
        if (!entry.isFile() || name.size() <= kExtension.size()
            || !name.endsWith(kExtension, Qt::CaseInsensitive))
            continue;
        const IniFile booking(entry.filePath());
        // Every shown value goes through shownPart; missing keys still give a row.
        auto cell = [&](const char* key) { return shownPart(booking.value(kSection, QLatin1String(key))); };
        WaitingBooking row;
        row.protocol = name.left(name.size() - kExtension.size());
        row.folder = dir;
        row.plate = cell("Targa");
        row.makeModel = cell("Fabbrica") + QLatin1Char(' ') + cell("Tipo");
        // Every file in the motorcycle folder is tagged "M" without being read for its type.
        // Elsewhere, only a species whose sigla is "MOTO" gives "M", and everything else gives
        // "A".
        if (motorcycleFolder) {
            row.kind = QStringLiteral("M");
        } else {
            const QString species = SPECIE_DA_TIPO(booking.value(kSection, QStringLiteral("TipoVeicolo")),
                                                   booking.value(kSection, QStringLiteral("DescrizioneVeicolo")));
            row.kind = SIGLA_SPECIE(species) == QLatin1String("MOTO") ? QStringLiteral("M") : QStringLiteral("A");
        }
        rows << row;
    }
}

} // namespace

QVector<WaitingBooking> listWaitingBookings(const QString& inDir, const QString& motoDir)
{
    QVector<WaitingBooking> rows;
    appendFolder(rows, inDir, false);
    // Skips motoDir when it is empty or names the same folder as inDir, so one folder is never
    // listed twice with different tags; "C:/in" and "C:/in/." compare equal after
    // canonicalisation.
    if (!motoDir.isEmpty() && (inDir.isEmpty() || canonicalFolder(motoDir) != canonicalFolder(inDir)))
        appendFolder(rows, motoDir, true);
    return rows;
}

TFORMDIRVEICOLI::TFORMDIRVEICOLI(TStationState& state, QWidget* parent)
    : ModalForm(parent)
    , m_state(state)
    , ui(std::make_unique<Ui::TFORMDIRVEICOLI>())
    , m_hook([this](QObject* target, QEvent* event) { return ApplicationEvents1Message(target, event); })
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAutoFillBackground(true);

    ui->LbStaticText1->setFont(looks::pixelFont(looks::verdana, 40, true));
    ui->LbStaticText1->setFontColor(looks::titleOrange);
    for (LbButton* button : {ui->AGGIORNABTN, ui->OKBTN, ui->ANNULLABTN})
        button->setFont(looks::pixelFont(looks::verdana, 28, true));

    QTableWidget* grid = ui->TABACC;
    grid->setColumnCount(ColumnCount);
    // One row before any data, so the header and the placeholder row exist at the design size.
    grid->setRowCount(1);
    grid->setFont(looks::pixelFont(looks::verdana, 48, false));
    // Widths are not left to the header; setColumnWidths sets them from the form's width.
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setMinimumSectionSize(1);   // the widths follow the form, however narrow
    grid->horizontalHeader()->setHighlightSections(false);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The design row height; fitHeaderToRows copies it to the header.
    grid->verticalHeader()->setDefaultSectionSize(63);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setShowGrid(false);
    grid->setFrameShape(QFrame::NoFrame);
    grid->setWordWrap(false);
    grid->setItemDelegate(new BookingCellDelegate(grid));
    QPalette white = grid->palette();
    white.setColor(QPalette::Base, Qt::white);
    grid->setPalette(white);

    Action1 = new QAction(this);
    // F3 or 3 confirms and F4 or 4 cancels, by clicking the buttons, so keys and mouse take the
    // same path.
    Action1->setShortcuts({QKeySequence(Qt::Key_F3), QKeySequence(Qt::Key_3)});
    Action2 = new QAction(this);
    Action2->setShortcuts({QKeySequence(Qt::Key_F4), QKeySequence(Qt::Key_4)});
    addAction(Action1);
    addAction(Action2);
    connect(Action1, &QAction::triggered, this, guard([this] { ui->OKBTN->click(); }));
    connect(Action2, &QAction::triggered, this, guard([this] { ui->ANNULLABTN->click(); }));

    connect(ui->AGGIORNABTN, &LbButton::clicked, this, guard([this] { Aggiorna_Veicoli(); }));
    connect(ui->OKBTN, &LbButton::clicked, this, guard([this] { OKBTNClick(); }));

    // The header is matched to the rows before the scaler records the design layout.
    fitHeaderToRows();
    // Made at the design size; the maximised showing is its first scaling.
    new FormScaler(this, bookingListLayout(m_state));
    setWindowState(Qt::WindowMaximized);
}

TFORMDIRVEICOLI::~TFORMDIRVEICOLI() = default;

void TFORMDIRVEICOLI::onShow()
{
    // The first column's label is a blank, since that column shows only pictures.
    ui->TABACC->setHorizontalHeaderLabels({QStringLiteral(" "), QStringLiteral("Targa"),
                                           QStringLiteral("Protocollo"), QStringLiteral("Marca Modello")});
    // The colour depends on the branding flag kept in the station state.
    const QColor color = looks::brandFormColor(m_state.programmaMIRANDEL);
    looks::setBackground(this, color);
    ui->LbStaticText1->setColor(color);
    // The grid is refilled before the widths are set, so the new rows take the current widths.
    Aggiorna_Veicoli();
    setColumnWidths();
}

void TFORMDIRVEICOLI::Aggiorna_Veicoli()
{
    const QVector<WaitingBooking> bookings =
        listWaitingBookings(m_state.MCTC_DIR_IN_OPA, m_state.MOTO_DIR_IN_OPA);
    QTableWidget* grid = ui->TABACC;
    // clearContents deletes the items but keeps the header labels; the row count is then at least
    // 1.
    grid->clearContents();
    // No booking: one empty row under the header.
    grid->setRowCount(qMax(1, int(bookings.size())));
    for (int row = 0; row < bookings.size(); ++row) {
        const WaitingBooking& b = bookings[row];
        grid->setItem(row, ColKind, new QTableWidgetItem(b.kind));
        grid->setItem(row, ColPlate, new QTableWidgetItem(b.plate));
        auto* protocol = new QTableWidgetItem(b.protocol);
        protocol->setData(kFolderRole, b.folder);
        grid->setItem(row, ColProtocol, protocol);
        grid->setItem(row, ColMakeModel, new QTableWidgetItem(b.makeModel));
    }
    // Row 0 is made current even when it is the empty placeholder.
    grid->setCurrentCell(0, ColKind);
    // The arrows and Enter go to the list again, also after a click on "Aggiorna (F1)".
    grid->setFocus();
}

void TFORMDIRVEICOLI::OKBTNClick()
{
    const QTableWidget* grid = ui->TABACC;
    // On the placeholder row, or with no current row (-1), item() gives null, so all three results
    // come out empty.
    const int row = grid->currentRow();
    auto cell = [&](int column) {
        const QTableWidgetItem* item = grid->item(row, column);
        return item ? item->text() : QString();
    };
    PROTOCOLLO = cell(ColProtocol);
    TIPOVEICOLO = cell(ColKind);
    const QTableWidgetItem* protocol = grid->item(row, ColProtocol);
    // The folder comes from the stored role, not from any visible text.
    DIR_ACC = protocol ? protocol->data(kFolderRole).toString() : QString();
}

// The form's scaler has run by now: the grid has its new font and row height.
void TFORMDIRVEICOLI::resizeEvent(QResizeEvent* event)
{
    ModalForm::resizeEvent(event);
    // Header first, then widths, both from the sizes the scaler has just set.
    fitHeaderToRows();
    setColumnWidths();
}

// The header is the grid's fixed row: the grid's font and row height.
void TFORMDIRVEICOLI::fitHeaderToRows()
{
    QTableWidget* grid = ui->TABACC;
    grid->horizontalHeader()->setFont(grid->font());
    grid->horizontalHeader()->setFixedHeight(grid->verticalHeader()->defaultSectionSize());
}

// Columns in fifteenths of the form's width: 1, 3, 4 and 7 of them.
void TFORMDIRVEICOLI::setColumnWidths()
{
    // Integer division leaves a remainder uncovered: a width of 1280 gives a unit of 85 and
    // columns of 85, 255, 340 and 595, totalling 1275.
    const int unit = width() / 15;
    const int parts[ColumnCount] = {1, 3, 4, 7};
    for (int column = 0; column < ColumnCount; ++column)
        ui->TABACC->setColumnWidth(column, unit * parts[column]);
}

// Esc cancels and Enter confirms, wherever the focus is; no older screen sees
// any event while the list exists.
EventHookHub::Result TFORMDIRVEICOLI::ApplicationEvents1Message(QObject*, QEvent* event)
{
    // ShortcutOverride is checked as well, so Esc and Enter are seen before any shortcut handling;
    // both event types are QKeyEvents, which makes the cast valid.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape)
            ui->ANNULLABTN->click();
        else if (key == Qt::Key_Return || key == Qt::Key_Enter)
            ui->OKBTN->click();
    }
    return EventHookHub::EndDispatch;
}
