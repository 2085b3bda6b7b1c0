#pragma once
// The antenna position tool: the outside signal strength of a booster's bands measured at up to
// five trial positions of its outdoor antenna, one row per position, and the best position named
// on request. While it is open it takes every answer of the selected booster.

#include "IAnswerSink.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;

class TfrmRssiPosition : public QDialog, public IAnswerConsumer
{
    Q_OBJECT
public:
    static constexpr int kPositions = 5;
    static constexpr int kMaxBands = 4;
    static constexpr int kHeight = 295;
    // A strength at or above this (dBm) means the antenna is too close to the donor: rejected.
    static constexpr int kStrongLimit = -64;
    static constexpr int kRejected = 999999;

    explicit TfrmRssiPosition(QWidget *parent = nullptr);

    QLabel *lblEquipmentName = nullptr;
    QFrame *pnStratt5 = nullptr;
    QFrame *pnDualStratt = nullptr;
    QFrame *pnTertraT = nullptr;
    QFrame *pnTertraA = nullptr;
    QFrame *pnTertraV = nullptr;
    QFrame *pnPublic = nullptr;
    int QueryTag = 1;

    // SendDataToAdd of the device dispatch.
    std::function<void(const QString &operateFlag, const QString &dictate)> sendDataToAdd;
    // Whether answers come here (the main window's CheckRssiPosition); unset: while shown.
    std::function<bool()> routed;

    // Opening for a booster: its name, and by its type the one panel and width, cleared.
    void prepare(const QString &boosterName, int equipmentType);
    // The panel shown for a type; nullptr for types without one.
    QFrame *panelForType(int equipmentType) const;
    // The visible panel, nullptr when none is.
    QFrame *shownPanel() const;

    void btnAQuery1Click(QPushButton *button);
    void btnACompareClick(QPushButton *button);
    void ResolveParameter(const QString &ParamCode, const QString &DestContent);
    // control's panel: all labels' values (tags 1..9) or those of control's position, always the
    // result, and every red mark.
    void ClearValueText(QWidget *control, bool all);

    // Texts by position row and band column (columns 0..lastColumn): "1," … naming the best
    // position and every position with the same sorted profile; "0" when fewer than two rows
    // were measured; "" when every row is rejected. EConvertError for a value that is not a whole
    // number of dBm.
    static QString EvaluateBestPosition(const QList<QStringList> &table, int lastColumn);
    // The result label's text for an evaluation result.
    static QString BestPositionText(const QString &result);

    // IAnswerConsumer
    bool takesAnswers() const override;
    void takeAnswerItem(const TCommPackInfo &item) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Band {
        QString caption;
        QString code;
    };
    QFrame *buildPanel(const QString &name, QChar letter, const QList<Band> &bands, const QString &query);
    QList<QLabel *> panelLabels(QWidget *panel) const;
};
