#pragma once
// Recognises the statement texts (request 05) and exchange conditions (request 06) that the
// client composes, and nothing else. What a peer sends is never run as SQL: the recognised
// operation and its quoted values are all that is taken from it.

#include <QString>
#include <QStringList>
#include <optional>

namespace SafeStatements
{

enum class Kind {
    SetFolder,      // move a booster out of its folder (empty folder) or into one
    ClearRecycle,   // delete the account's recycle row of a booster
    CopyToRecycle,  // copy the booster's row into the recycle bin with its deletion time
    DeleteBooster,  // delete the booster's row
    DeleteFolder,   // delete the rows filed under a folder
    RestoreBooster, // copy the recycle row back into the equipment rows
};

struct Statement {
    Kind kind = Kind::SetFolder;
    QString user;
    QString code;    // booster kinds
    QString folder;  // SetFolder, DeleteFolder
    QString delTime; // CopyToRecycle
};

enum class Pair { TwoBoosters, BoosterAndFolder, TwoFolders };

struct Exchange {
    Pair pair = Pair::TwoBoosters;
    QString user;
    // Booster or folder names; for BoosterAndFolder the booster comes first.
    QString first;
    QString second;
};

// One statement of a 05 body; nothing when it is not one of the client's shapes.
std::optional<Statement> parseStatement(const QString &text);
// The body of a 06 request; nothing when it is not one of the client's three conditions.
std::optional<Exchange> parseExchange(const QString &text);

} // namespace SafeStatements
