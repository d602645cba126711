#pragma once

// Mounts of a test's own, for folders that must be read-only or full whoever
// runs the test, root included (folder permissions do not bind root).
//
// A program that uses these runs in a mount namespace of its own, entered
// while it loads, before main() and before any thread exists (unshare() moves
// only the calling thread): what it mounts stays inside it and goes with it.

#include <QByteArray>
#include <QString>
#include <memory>

// Why this process has no mounts of its own; empty when it has.
QString mountsRefused();

// A mount over a folder for the scope.
class ScopedMount {
public:
    // A read-only view of the folder; null, with errno set, when it cannot be had.
    static std::unique_ptr<ScopedMount> readOnly(const QString& folder);
    // A small tmpfs of kib KiB in the folder's place; null, with errno set, when it cannot be had.
    static std::unique_ptr<ScopedMount> tmpfs(const QString& folder, int kib);
    ~ScopedMount();
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;

private:
    explicit ScopedMount(QByteArray path);
    QByteArray m_path;
};

// A folder that cannot be written to for the scope, or until makeWritable():
// a read-only mount over it where this process has mounts of its own, else
// its permissions where they bind (not root).
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Empty when a folder can be made read-only here; else why not.
    static QString whyNotHere();
    // Empty when the folder is read-only; else why it could not be made so.
    const QString& whyNot() const { return m_whyNot; }
    void makeWritable();

private:
    QString m_folder;
    QString m_whyNot;
    std::unique_ptr<ScopedMount> m_mount;
    bool m_byPermissions = false;
};
