/*
 * Draws the built-in logos, loads and stores the installation's own logo file, and converts the
 * picture's geometry to and from text. Loading and storing combine each byte with LogoFileKey by
 * exclusive or; the operation undoes itself, so both directions use the same step.
 * LogoPasswordMatches guards the change of logo with a password computed from a stored key and the
 * current date. LogoEvents reports the mouse events that start such a change or a move.
 */
#include "LoginLogo.h"

#include "ClientSettings.h"
#include "LogoPassword.h"

#include <QDate>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSaveFile>

QPixmap BuiltInLogo(int which)
{
    QPixmap pix(171, 47);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor deep = which == 2 ? QColor(0x0b, 0x5d, 0x3b) : QColor(0x0a, 0x3d, 0x7a);
    const QColor light = which == 2 ? QColor(0x3f, 0xb5, 0x6f) : QColor(0x2f, 0x8f, 0xe0);

    // A mast with three signal arcs, then the name.
    p.setPen(QPen(deep, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(22, 40), QPointF(22, 16));
    p.drawLine(QPointF(14, 40), QPointF(22, 24));
    p.drawLine(QPointF(30, 40), QPointF(22, 24));
    // Each pass draws a circle's arc around (22, 14) with radius 6 * i: 6, 12 and 18. drawArc
    // counts in sixteenths of a degree, so the arc starts at 30 degrees and spans 120, up to 150.
    for (int i = 1; i <= 3; ++i) {
        p.setPen(QPen(i == 3 ? light : deep, 2, Qt::SolidLine, Qt::RoundCap));
        const QRectF r(22 - 6.0 * i, 14 - 6.0 * i, 12.0 * i, 12.0 * i);
        p.drawArc(r, 30 * 16, 120 * 16);
    }
    QLinearGradient fill(0, 8, 0, 40);
    fill.setColorAt(0, light);
    fill.setColorAt(1, deep);
    QFont font(QStringLiteral("Sans Serif"));
    font.setBold(true);
    font.setPixelSize(which == 2 ? 22 : 24);
    QPainterPath text;
    text.addText(QPointF(44, 32), font, QStringLiteral("NORVANE"));
    p.fillPath(text, fill);
    p.setPen(QPen(light, 2));
    p.drawLine(QPointF(44, 38), QPointF(which == 2 ? 150 : 164, 38));
    return pix;
}

bool LogoHoldsPicture(const QLabel *picture)
{
    return picture && !picture->pixmap().isNull();
}

QString LogoPositionText(const QLabel *picture)
{
    // The top comes before the left edge: a picture at x 27, y 18 of size 171 by 47 gives "171 47
    // 18 27". ApplyLogoPosition relies on this order. The pointer must not be null.
    return QStringLiteral("%1 %2 %3 %4")
        .arg(picture->width())
        .arg(picture->height())
        .arg(picture->y())
        .arg(picture->x());
}

bool ApplyLogoPosition(QLabel *picture, const QString &geometry)
{
    // Repeated blanks are skipped, and parts after the fourth are ignored.
    const QStringList parts = geometry.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < 4)
        return false;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].toInt(&ok);
        if (!ok)
            return false;
    }
    // Reached only when all four numbers parsed, so a bad text never moves the picture halfway.
    picture->setGeometry(v[3], v[2], v[0], v[1]);
    return true;
}

void LoadLogoPic(QLabel *picture, const QString &folder, const QString &geometry, QString &fileExt)
{
    const QDir dir(folder);
    // Exact case on purpose: only "loginlogo." names the logo file.
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (!info.fileName().startsWith(QLatin1String("loginlogo."), Qt::CaseSensitive))
            continue;
        // The suffix is what follows the last dot, in lower case: "loginlogo.PNG" gives ".png",
        // which is how the format table spells it.
        fileExt = QLatin1Char('.') + info.suffix().toLower();
        QFile file(info.filePath());
        QByteArray data;
        if (file.open(QIODevice::ReadOnly)) {
            data = file.readAll();
            file.close();
        }
        // Restores the picture's bytes: 0x42 is stored as 0xE7, and 0xE7 ^ 0xA5 is 0x42 again.
        for (char &c : data)
            c = static_cast<char>(static_cast<unsigned char>(c) ^ LogoFileKey);
        static const QHash<QString, const char *> formats{{QStringLiteral(".jpg"), "JPG"},
                                                          {QStringLiteral(".png"), "PNG"},
                                                          {QStringLiteral(".bmp"), "BMP"},
                                                          {QStringLiteral(".ico"), "ICO"}};
        QPixmap pix;
        const auto format = formats.constFind(fileExt);
        if (format != formats.constEnd() && pix.loadFromData(data, format.value()))
            picture->setPixmap(pix);
        else
            QFile::remove(info.filePath());
        // One file decides: the first match in name order.
        break;
    }
    if (!geometry.isEmpty())
        ApplyLogoPosition(picture, geometry);
}

bool StoreLogoFile(QLabel *picture, const QString &folder, const QString &chosenFile, QString &fileExt)
{
    QFile source(chosenFile);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QDir dir(folder);
    if (!fileExt.isEmpty())
        QFile::remove(dir.filePath(QStringLiteral("loginlogo") + fileExt));
    fileExt = QLatin1Char('.') + QFileInfo(chosenFile).suffix().toLower();
    // QSaveFile replaces the target only at commit, so a return before that leaves no half-written
    // logo.
    QSaveFile target(dir.filePath(QStringLiteral("loginlogo") + fileExt));
    if (!target.open(QIODevice::WriteOnly))
        return false;
    QByteArray block;
    // Reads until a block comes back empty: 2500 bytes arrive as 1024, 1024 and 452.
    while (!(block = source.read(1024)).isEmpty()) {
        for (char &c : block)
            c = static_cast<char>(static_cast<unsigned char>(c) ^ LogoFileKey);
        if (target.write(block) != block.size())
            return false;
    }
    if (!target.commit())
        return false;
    picture->clear();
    // Shown from the chosen file, since the stored copy has its bytes changed and QPixmap could
    // not decode it.
    picture->setPixmap(QPixmap(chosenFile));
    return true;
}

QByteArray LogoKeySetting(ClientSettings &settings)
{
    QByteArray key = settings.read(QStringLiteral("LogoKey"), QString()).toUtf8();
    if (key.isEmpty()) {
        key = NewLogoKey();
        settings.write(QStringLiteral("LogoKey"), QString::fromLatin1(key));
    }
    return key;
}

bool LogoPasswordMatches(ClientSettings &settings, const QString &typed)
{
    // Computed anew at each call; the first call may also write a new key to the settings.
    return SameSecret(typed, LogoPassword(LogoKeySetting(settings), QDate::currentDate()));
}

bool LogoEvents::eventFilter(QObject *watched, QEvent *event)
{
    auto *logo = qobject_cast<QLabel *>(watched);
    if (logo && event->type() == QEvent::MouseButtonDblClick)
        emit doubleClicked(logo);
    else if (logo && event->type() == QEvent::MouseButtonPress)
        emit pressed(logo);
    // The events are only reported, not consumed. Qt sends a press for the first click and a
    // double-click event in place of the second press, so one double-click emits pressed and then
    // doubleClicked.
    return QObject::eventFilter(watched, event);
}
