/*
 * Gives the test process a mount namespace of its own while it loads, and makes scoped mounts in
 * it: bind mounts remounted read-only, and tmpfs mounts with a size limit, each detached when its
 * ScopedMount is destroyed. The result of entering the namespace is one global string; empty means
 * mounts work, and the factories fail with EPERM otherwise. ReadOnlyFolder uses a read-only mount
 * where mounts work, else owner-only permissions, and records why neither could be had.
 */
#include "PrivateMounts.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString enterPrivateMountNamespace()
{
    if (unshare(CLONE_NEWNS) != 0)
        return QStringLiteral("no mount namespace of our own (%1)").arg(lastError());
    // Making every mount private keeps mounts made later from spreading back to the parent
    // namespace through shared propagation.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("mounts cannot be made private (%1)").arg(lastError());
    return QString();
}

// While the program loads, before any thread exists.
const QString g_mountsRefused = enterPrivateMountNamespace();

} // namespace

QString mountsRefused()
{
    return g_mountsRefused;
}

std::unique_ptr<ScopedMount> ScopedMount::readOnly(const QString& folder)
{
    if (!g_mountsRefused.isEmpty()) {
        errno = EPERM;
        return nullptr;
    }
    const QByteArray path = QFile::encodeName(folder);
    if (mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
        return nullptr;
    // The ScopedMount exists before the remount, so a failed remount returns null and its
    // destructor detaches the bind mount already in place.
    auto scoped = std::unique_ptr<ScopedMount>(new ScopedMount(path));
    // A bind mount takes its own flags only when mounted again.
    if (mount(nullptr, path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return nullptr;
    return scoped;
}

std::unique_ptr<ScopedMount> ScopedMount::tmpfs(const QString& folder, int kib)
{
    if (!g_mountsRefused.isEmpty()) {
        errno = EPERM;
        return nullptr;
    }
    const QByteArray path = QFile::encodeName(folder);
    // For kib = 512 the options are "size=512k".
    const QByteArray options = "size=" + QByteArray::number(kib) + "k";
    if (mount("tmpfs", path.constData(), "tmpfs", 0, options.constData()) != 0)
        return nullptr;
    return std::unique_ptr<ScopedMount>(new ScopedMount(path));
}

ScopedMount::ScopedMount(QByteArray path)
    : m_path(std::move(path))
{
}

ScopedMount::~ScopedMount()
{
    // A lazy detach takes the mount away even while files under it are still open.
    umount2(m_path.constData(), MNT_DETACH);
}

QString ReadOnlyFolder::whyNotHere()
{
    // Only root without mounts of its own gets a reason: a non-root user is bound by permissions.
    if (g_mountsRefused.isEmpty() || geteuid() != 0)
        return QString();
    return g_mountsRefused + QStringLiteral(", and folder permissions do not bind root");
}

ReadOnlyFolder::ReadOnlyFolder(const QString& folder)
    : m_folder(folder)
    , m_whyNot(whyNotHere())
{
    if (!m_whyNot.isEmpty())
        return;
    if (g_mountsRefused.isEmpty()) {
        m_mount = ScopedMount::readOnly(folder);
        if (!m_mount)
            m_whyNot = QStringLiteral("no read-only mount over %1 (%2)").arg(folder, lastError());
    } else {
        // Owner read and execute only, with write removed, so files in the folder can be listed
        // and read but not created.
        m_byPermissions = QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        if (!m_byPermissions)
            m_whyNot = QStringLiteral("the permissions of %1 cannot be changed").arg(folder);
    }
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    makeWritable();
}

void ReadOnlyFolder::makeWritable()
{
    m_mount.reset();
    if (m_byPermissions)
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Cleared so a later call, such as the destructor's after an explicit makeWritable, leaves
    // permissions alone.
    m_byPermissions = false;
}
