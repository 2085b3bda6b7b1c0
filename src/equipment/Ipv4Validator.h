#pragma once
// Dotted IPv4 text as the operator types it into a plain line edit: four parts of one to three
// digits, each 0 to 255. Parts may stand empty while typing, so a part can be cleared and typed
// again without the others moving.

#include <QValidator>

class Ipv4Validator : public QValidator
{
    Q_OBJECT
public:
    using QValidator::QValidator;
    // Acceptable: four parts, none empty. Intermediate: at most four parts, some still empty.
    // Invalid: anything but digits and dots, a fifth part, a part over three digits or 255.
    State validate(QString &input, int &pos) const override;
};
