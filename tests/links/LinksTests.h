#pragma once
// Shared pieces of the links tests: the class registry, the shipped catalog and a frame builder
// for booster frames.

#include "ShippedCatalog.h"
#include "TestRegistry.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

// A true booster frame (flags, fields, CRC). site: eight hex digits as they stand in the frame.
struct FrameFields {
    QString cmd = QStringLiteral("02");
    QString objects;
    int serial = 1;
    QString np = QStringLiteral("00");
    QString response = QStringLiteral("00");
    QString site = QStringLiteral("78563412");
    QString equipment = QStringLiteral("01");
    QString protocol = QStringLiteral("03");
};
QString MakeTrueFrame(const FrameFields &fields);
// The same frame escaped for the wire, as hex text.
QString MakeWireFrame(const FrameFields &fields);

// While it lives, the messages of one logging category are kept in lines ("W:" marks
// warnings) instead of being printed; other messages go on as before.
class CategoryMessages
{
public:
    explicit CategoryMessages(const char *category);
    ~CategoryMessages();
    CategoryMessages(const CategoryMessages &) = delete;
    CategoryMessages &operator=(const CategoryMessages &) = delete;

    QStringList lines;

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    const char *m_category;
    QtMessageHandler m_previous;
};
