#pragma once

#include "EventHookHub.h"
#include "ModalForm.h"

#include <memory>

namespace Ui {
class FormInserimentoGiri;
}

// The manual-entry dialog: the operator types one value the instruments could
// not give. showModal() returns mrOk or mrCancel; after mrOk the caller reads
// text() and decides what it means. Any text is accepted.
class TfORMINSERIMENTOGIRI : public ModalForm {
    Q_OBJECT
public:
    explicit TfORMINSERIMENTOGIRI(QWidget* owner = nullptr);
    ~TfORMINSERIMENTOGIRI() override;

    QString text() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Key release in the edit: Enter confirms, Esc cancels. Returns true when it took the key.
    bool EDITNUMEROGIRIKeyUp(int key);
    EventHookHub::Result hook(QObject* target, QEvent* event);

    std::unique_ptr<Ui::FormInserimentoGiri> ui;
    ScopedEventHook m_hook;
};
