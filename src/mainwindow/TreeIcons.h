#pragma once
// The nine 16x16 pictures of the equipment tree, drawn in code.

#include <QIcon>
#include <QList>

// 0 grey mast, 1 grey mast with pointer, 2/3 green, 4/5 red, 6 person, 7 greyed person, 8 folder.
QList<QIcon> DrawTreeIcons();
