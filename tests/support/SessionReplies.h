#pragma once
// The login, equipment list and site state replies a bare link receives, kept for the tests that
// log in to talvex-sim without the main window. Needs talvex_links.

#include "ServerLink.h"
#include "ServerMessages.h"

#include <QList>
#include <QStringList>
#include <optional>

struct SessionReplies {
    QStringList logins;                               // every 09 body, in order
    QList<ServerMessages::EquipmentRow> rows;         // of the last 10
    std::optional<ServerMessages::SiteStates> states; // of the last 12

    // Handles 09, 10 and 12 on link from now on; the object must outlive the handlers.
    void record(ServerLink &link)
    {
        link.registerHandler(0x09, [this](const QString &p) { logins << p; });
        link.registerHandler(0x10,
                             [this](const QString &p) { rows = ServerMessages::ParseEquipmentRows(p); });
        link.registerHandler(0x12,
                             [this](const QString &p) { states = ServerMessages::ParseSiteStates(p).value; });
    }
    static void stopRecording(ServerLink &link)
    {
        link.unregisterHandler(0x09);
        link.unregisterHandler(0x10);
        link.unregisterHandler(0x12);
    }
};
