#pragma once
// Forming the object lists of a refresh (every shown bound control) and of an apply (the
// controls carrying the edited mark).

#include <QString>

class Catalog;
class QWidget;

// The query object of one code: length byte, low and high code byte, Len - 3 zero bytes;
// empty when the catalog does not know the code.
QString QueryObject(const Catalog &catalog, const QString &code);
// The set object of one code and its typed text; empty when the catalog does not know the
// code. Raises EConvertError when the text does not convert.
QString SetObject(const Catalog &catalog, const QString &code, const QString &text);

// Appends the query objects of the shown bound controls under container.
void EParameterSum(const Catalog &catalog, QWidget *container, QString &dictate);

// Appends the set objects of the edited controls under container. False (nothing may be sent)
// when a range rule for equipmentType (two hex digits) refuses a value: the box gets the focus
// and the rule's hint is shown. Raises EConvertError when an edited value does not convert.
bool BParameterSum(const Catalog &catalog, QWidget *container, const QString &equipmentType, QString &dictate);
