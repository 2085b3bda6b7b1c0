/*
 * Picks one folder for the client's own files by trying to write in the program's folder and
 * falling back to the user's configuration folder.
 */
#include "ClientPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace
{

// Asking the file system beats permission bits: ACLs, read-only mounts and root all answer right.
bool canWriteIn(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    // Opening creates a real file, which QTemporaryFile deletes again when probe goes out of
    // scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".talvex-write-probe-XXXXXX")));
    return probe.open();
}

} // namespace

QString ClientFilesFolderFor(const QString &programFolder)
{
    if (canWriteIn(programFolder))
        return QDir::cleanPath(programFolder);
    const QString user = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(user);
    return QDir::cleanPath(user);
}

QString ClientFilesFolder()
{
    // The first call must come after QCoreApplication exists, as applicationDirPath needs it.
    static const QString folder = ClientFilesFolderFor(QCoreApplication::applicationDirPath());
    return folder;
}

QString ClientFilePath(const QString &fileName)
{
    return QDir(ClientFilesFolder()).filePath(fileName);
}
