#pragma once
// The logo pictures of the login window: built-in artwork, the installation's logo file and
// the stored geometry.

#include <QObject>
#include <QString>

class ClientSettings;
class QLabel;
class QPixmap;

// Every byte of the logo file is stored combined with this value.
inline constexpr unsigned char LogoFileKey = 0xA5;

// The built-in artwork of logo picture 1 or 2.
QPixmap BuiltInLogo(int which);

// Loads the logo file of folder ("loginlogo." + jpg/png/bmp/ico) into picture and sets fileExt to
// its extension (".png", ...); a file that is not one of these or does not decode is deleted and
// the picture keeps what it shows. Then applies geometry ("width height top left") when it is
// not empty.
void LoadLogoPic(QLabel *picture, const QString &folder, const QString &geometry, QString &fileExt);

// "width height top left" of the picture.
QString LogoPositionText(const QLabel *picture);
// False (and nothing changed) unless the text holds four integers.
bool ApplyLogoPosition(QLabel *picture, const QString &geometry);
// True when the picture shows something.
bool LogoHoldsPicture(const QLabel *picture);

// The picture-file dialog's filter of the logo choice.
inline const QString LogoFileFilter = QStringLiteral("All (*.jpg *.png *.bmp *.ico)");

// Stores chosenFile as the logo file of folder ("loginlogo" + its extension, every byte combined
// with LogoFileKey), after deleting the logo file of fileExt (the one in use), and shows the
// chosen file in picture; fileExt becomes the new extension. False when the file cannot be read
// or written; the picture is left alone then.
bool StoreLogoFile(QLabel *picture, const QString &folder, const QString &chosenFile, QString &fileExt);

// The installation key of the verification password ("LogoKey" of section "Set"); a new one is
// generated and stored the first time.
QByteArray LogoKeySetting(ClientSettings &settings);
// True when typed is today's verification password.
bool LogoPasswordMatches(ClientSettings &settings, const QString &typed);

// Passes double-clicks and mouse presses on the logo pictures on to the login window.
class LogoEvents : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void doubleClicked(QLabel *logo);
    void pressed(QLabel *logo);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
