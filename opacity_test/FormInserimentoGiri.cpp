/*
 * A small fixed-size dialog with one edit box where the operator types a value; Enter in the box
 * clicks OK and Esc clicks Cancel. The dialog's own event filter handles those key releases. A
 * hook held by ScopedEventHook swallows every Esc event aimed at this dialog's widgets or window,
 * so the screens behind it never react. When shown, the dialog centres itself on its screen and
 * selects the edit text so typing overwrites it.
 */
#include "FormInserimentoGiri.h"

#include "Looks.h"

#include "ui_FormInserimentoGiri.h"

#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

namespace {

// Esc can arrive as a shortcut override, a press or a release; all three are matched so none of
// them gets past the hook.
bool isEscKey(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    default:
        return false;
    }
}

} // namespace

TfORMINSERIMENTOGIRI::TfORMINSERIMENTOGIRI(QWidget* owner)
    : ModalForm(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , ui(std::make_unique<Ui::FormInserimentoGiri>())
    , m_hook([this](QObject* target, QEvent* event) { return hook(target, event); })
{
    ui->setupUi(this);
    setFixedSize(424, 142);

    looks::setBackground(this, looks::clBtnFace);

    setFont(looks::pixelFont(looks::tahoma, 11));
    ui->EDITNUMEROGIRI->setFont(looks::pixelFont(looks::verdana, 91));
    ui->OKBUTTON->setFont(looks::pixelFont(looks::tahoma, 19));
    ui->ANNULLABUTTON->setFont(looks::pixelFont(looks::tahoma, 19));

    ui->EDITNUMEROGIRI->installEventFilter(this);
}

TfORMINSERIMENTOGIRI::~TfORMINSERIMENTOGIRI() = default;

QString TfORMINSERIMENTOGIRI::text() const
{
    return ui->EDITNUMEROGIRI->text();
}

void TfORMINSERIMENTOGIRI::showEvent(QShowEvent* event)
{
    ModalForm::showEvent(event);
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    // Typing replaces the "0".
    ui->EDITNUMEROGIRI->setFocus();
    ui->EDITNUMEROGIRI->selectAll();
}

bool TfORMINSERIMENTOGIRI::eventFilter(QObject* watched, QEvent* event)
{
    // Only key releases are handled, and auto-repeated ones are skipped, so holding a key down
    // clicks a button just once.
    if (watched == ui->EDITNUMEROGIRI && event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat() && EDITNUMEROGIRIKeyUp(key->key()))
            return true;
    }
    return ModalForm::eventFilter(watched, event);
}

bool TfORMINSERIMENTOGIRI::EDITNUMEROGIRIKeyUp(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        ui->OKBUTTON->click();
        return true;
    }
    if (key == Qt::Key_Escape) {
        ui->ANNULLABUTTON->click();
        return true;
    }
    return false;
}

// Esc pressed here cancels this dialog only: the screens behind must not see it.
EventHookHub::Result TfORMINSERIMENTOGIRI::hook(QObject* target, QEvent* event)
{
    if (!isEscKey(event))
        return EventHookHub::Continue;
    // A key climbs from the focus widget to its window: both count as ours.
    auto* widget = qobject_cast<QWidget*>(target);
    // A widget counts as ours when its top-level window is this dialog; any other target counts
    // only when it is this dialog's window handle.
    const bool ours = widget ? widget->window() == this : target == windowHandle();
    if (ours)
        return EventHookHub::EndDispatch;
    return EventHookHub::Continue;
}
