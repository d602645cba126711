#pragma once

#include "EventHookHub.h"
#include "StationState.h"

#include <QWidget>
#include <memory>

class QLabel;
class TDM;
class QFrame;

namespace Ui {
class TFORMINIZIALE;
}

// The main form: the station's menu screen and the holder of its shared state.
// Its start-up runs when it is first shown; an error there reaches the
// general error report and the form stays open.
class TFORMINIZIALE : public QWidget, public TStationState {
    Q_OBJECT
public:
    explicit TFORMINIZIALE(TDM& dm, QWidget* parent = nullptr);
    ~TFORMINIZIALE() override;

    // The start-up: folders, branding, module record, tables, working folders.
    // Throws what fails; the showing reports it.
    void FormShow();

    void Visualizza_Titolo_menu();
    void USCITAClick();
    void USCITASERVICEClick();

    // Components.
    QLabel* LOGOLUMBRA;
    QLabel* LOGOMIRANDEL;
    QFrame* Bevel1;
    QFrame* Bevel2;
    QFrame* Bevel3;
    QLabel* Image2;
    QLabel* TITOLO_MENU;
    QFrame* Panel1;   // main menu
    QFrame* Panel2;   // service menu
    QLabel* TITOLO;
    QLabel* LABELVERSIONE;

Q_SIGNALS:
    void closed();   // the program ends with it

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    EventHookHub::Result ApplicationEvents1Message(QObject* target, QEvent* event);

    void fixFolders();
    void applyBranding();
    void readVersion();
    void writeModuleRecord();
    void upgradeConfigurazione();
    void openTables();
    void loadBackground();
    void setFormColor(const QColor& color);

    TDM& m_dm;
    std::unique_ptr<Ui::TFORMINIZIALE> ui;
    ScopedEventHook m_hook;
    bool m_started = false;
};
