#pragma once
// Where the client keeps its own files (ClientConfig.ini, RouterFile.txt, loginlogo.*).

#include <QString>

// The program's folder when it can be written, else the per-user configuration folder
// (created when missing). Decided once per run.
QString ClientFilesFolder();
// The same rule for a given program folder.
QString ClientFilesFolderFor(const QString &programFolder);
// A file of the client in that folder.
QString ClientFilePath(const QString &fileName);
