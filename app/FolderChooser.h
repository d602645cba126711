#pragma once

#include "ModalForm.h"

#include <QString>
#include <memory>

class QComboBox;
class QFileSystemModel;
class QRadioButton;
class QTreeView;

namespace Ui {
class TFORMSELECTDIRECTORY;
}

// The folder chooser: a tree of folders below the local computer or the
// network, our own so that it behaves the same on every desktop. The caller
// sets Path, shows it modally and, after mrOk, reads SelectedPath().
class TFORMSELECTDIRECTORY : public ModalForm {
    Q_OBJECT
public:
    explicit TFORMSELECTDIRECTORY(QWidget* parent = nullptr);
    ~TFORMSELECTDIRECTORY() override;

    QString Path;   // the folder to start from

    // The folder selected in the tree, as a full path; empty when none is.
    QString SelectedPath() const;
    // Where the network's shares are mounted: KESTROVA_NETWORK_ROOT, else "/mnt".
    static QString networkRoot();
    // A path written the network's way: "\\server\share" or "//server/share".
    static bool isNetworkPath(const QString& path);
    // The folder the tree shows its folders from; empty for the whole computer.
    QString rootPath() const;

    // Handlers.
    void FormShow();
    void RBLOCALEClick();

    QComboBox* ShellComboBox1;
    QRadioButton* RBLOCALE;
    QRadioButton* RBRETE;
    QTreeView* ShellTreeView1;

protected:
    void onShow() override;

private:
    // Selects the folder in the tree and shows it; false when the tree does not hold it.
    bool selectFolder(const QString& folder);
    // Brings the selected folder into view once the tree's rows have settled.
    void revealSelectedLater();
    void fillCombo();

    std::unique_ptr<Ui::TFORMSELECTDIRECTORY> ui;
    QFileSystemModel* m_model;
    // The tree reads and sorts its folders in the background, pushing the
    // start folder out of view: it is kept in view until the operator scrolls.
    bool m_keepSelectedInView = false;
    bool m_revealPending = false;
};
