/*
 * A modal folder chooser that shows only directories, in a one-column tree over a
 * QFileSystemModel. The two radio buttons set the tree's root to either the whole computer or
 * networkRoot(). Moving the tree's current row refills the combo with the folders from the root
 * down to that row, and choosing a combo entry selects that folder back in the tree. FormShow
 * selects Path and arms m_keepSelectedInView, so that rows loaded later scroll the selection back
 * into view until the operator scrolls.
 */
#include "FolderChooser.h"

#include "ErrorGuard.h"
#include "LbButton.h"
#include "Looks.h"

#include "ui_FolderChooser.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <utility>

TFORMSELECTDIRECTORY::TFORMSELECTDIRECTORY(QWidget* parent)
    : ModalForm(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , ui(std::make_unique<Ui::TFORMSELECTDIRECTORY>())
    , m_model(new QFileSystemModel(this))
{
    ui->setupUi(this);
    ShellComboBox1 = ui->ShellComboBox1;
    RBLOCALE = ui->RBLOCALE;
    RBRETE = ui->RBRETE;
    ShellTreeView1 = ui->ShellTreeView1;
    // The size comes from the form file after setupUi, then is frozen.
    setFixedSize(size());
    setWindowTitle(QStringLiteral(" "));   // a caption of one blank, which the form file cannot hold

    setFont(looks::pixelFont(looks::verdana, 12));
    ui->Label1->setFont(looks::pixelFont(looks::verdana, 14, true));

    // Folders only, read once: no watching for changes.
    m_model->setOptions(QFileSystemModel::DontWatchForChanges);
    m_model->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    m_model->setRootPath(QString());
    ShellTreeView1->setModel(m_model);
    // Only the name column stays; the model's other columns (size, type, date) are hidden.
    for (int column = 1; column < m_model->columnCount(); ++column)
        ShellTreeView1->hideColumn(column);
    ShellTreeView1->setSelectionMode(QAbstractItemView::SingleSelection);

    connect(RBLOCALE, &QRadioButton::toggled, this, guard([this](bool on) {
                if (on)
                    RBLOCALEClick();
            }));
    // toggled fires for the button going off as well as the one going on, so acting only on "on"
    // runs RBLOCALEClick once per switch.
    connect(RBRETE, &QRadioButton::toggled, this, guard([this](bool on) {
                if (on)
                    RBLOCALEClick();
            }));
    connect(ShellTreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            guard([this] { fillCombo(); }));
    connect(ShellComboBox1, qOverload<int>(&QComboBox::activated), this, guard([this](int index) {
                selectFolder(ShellComboBox1->itemData(index).toString());
            }));
    connect(m_model, &QAbstractItemModel::rowsInserted, this, guard([this] { revealSelectedLater(); }));
    connect(m_model, &QAbstractItemModel::layoutChanged, this, guard([this] { revealSelectedLater(); }));
    // Only the operator's use of the scroll bar emits actionTriggered; scrollTo does not, so it
    // never cancels the reveal.
    connect(ShellTreeView1->verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this] { m_keepSelectedInView = false; });
}

TFORMSELECTDIRECTORY::~TFORMSELECTDIRECTORY() = default;

QString TFORMSELECTDIRECTORY::networkRoot()
{
    const QString root = qEnvironmentVariable("KESTROVA_NETWORK_ROOT");
    // cleanPath drops a trailing separator so the path matches the model's index, e.g. "/net/"
    // becomes "/net".
    return root.isEmpty() ? QStringLiteral("/mnt") : QDir::cleanPath(root);
}

bool TFORMSELECTDIRECTORY::isNetworkPath(const QString& path)
{
    // The literals are two backslashes and two slashes; the backslash form counts anywhere in the
    // path, the slash form only at its start.
    return path.contains(QLatin1String("\\\\")) || path.startsWith(QLatin1String("//"));
}

QString TFORMSELECTDIRECTORY::rootPath() const
{
    return m_model->filePath(ShellTreeView1->rootIndex());
}

QString TFORMSELECTDIRECTORY::SelectedPath() const
{
    const QModelIndex current = ShellTreeView1->currentIndex();
    return current.isValid() ? m_model->filePath(current) : QString();
}

void TFORMSELECTDIRECTORY::onShow()
{
    FormShow();
}

void TFORMSELECTDIRECTORY::FormShow()
{
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    // The root must already be the network's before selectFolder checks that the folder lies below
    // it.
    if (isNetworkPath(Path))
        RBRETE->setChecked(true);   // runs RBLOCALEClick
    const QFileInfo start(Path);
    if (Path.isEmpty() || !start.isDir() || !selectFolder(start.absoluteFilePath()))
        selectFolder(QDir::rootPath());
    // Armed after selecting, so the later rowsInserted and layoutChanged signals bring the
    // selection back into view.
    m_keepSelectedInView = true;
    ShellTreeView1->setFocus();
}

// Either radio button: the tree shows the local computer or the network.
void TFORMSELECTDIRECTORY::RBLOCALEClick()
{
    const QModelIndex root = RBLOCALE->isChecked() ? QModelIndex() : m_model->index(networkRoot());
    ShellTreeView1->setRootIndex(root);
    // Clearing fires currentChanged only when a row was current, so fillCombo is also called
    // directly.
    ShellTreeView1->setCurrentIndex(QModelIndex());
    fillCombo();
}

bool TFORMSELECTDIRECTORY::selectFolder(const QString& folder)
{
    const QModelIndex index = m_model->index(QDir::cleanPath(folder));
    if (!index.isValid())
        return false;
    // Only a folder below the tree's root can be shown.
    const QModelIndex root = ShellTreeView1->rootIndex();
    QModelIndex parent = index.parent();
    // Example: with root "/mnt", folder "/home/x" climbs to an invalid parent, which differs from
    // root, so it is refused. With the local root (invalid), every folder passes.
    while (parent.isValid() && parent != root)
        parent = parent.parent();
    if (parent != root)
        return false;
    for (QModelIndex p = index.parent(); p.isValid() && p != root; p = p.parent())
        ShellTreeView1->expand(p);
    ShellTreeView1->setCurrentIndex(index);
    ShellTreeView1->scrollTo(index);
    return true;
}

void TFORMSELECTDIRECTORY::revealSelectedLater()
{
    // std::exchange marks a reveal as pending and returns the earlier mark, so a burst of model
    // signals queues a single timer.
    if (!m_keepSelectedInView || std::exchange(m_revealPending, true))
        return;
    QTimer::singleShot(0, this, guard([this] {
        m_revealPending = false;
        const QModelIndex current = ShellTreeView1->currentIndex();
        if (m_keepSelectedInView && current.isValid())
            ShellTreeView1->scrollTo(current);
    }));
}

// The combo lists the folders from the tree's root down to the selected one.
void TFORMSELECTDIRECTORY::fillCombo()
{
    ShellComboBox1->clear();
    QStringList chain;
    const QModelIndex root = ShellTreeView1->rootIndex();
    QModelIndex index = ShellTreeView1->currentIndex();
    // Example: root "/mnt" and current "/mnt/a/b" give "/mnt", "/mnt/a", "/mnt/a/b"; the local
    // root is invalid and adds no entry.
    for (; index.isValid() && index != root; index = index.parent())
        chain.prepend(m_model->filePath(index));
    if (root.isValid())
        chain.prepend(m_model->filePath(root));
    for (const QString& path : chain)
        ShellComboBox1->addItem(QDir::toNativeSeparators(path), path);
    // The last entry is the selected folder; an empty combo gets -1, which shows nothing.
    ShellComboBox1->setCurrentIndex(ShellComboBox1->count() - 1);
}
