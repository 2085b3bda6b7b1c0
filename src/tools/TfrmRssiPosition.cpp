/*
 * Builds one panel per group of booster types, fills its grid of labels from device answers and
 * marks the best row. prepare must come first, because answers are placed only in the panel it has
 * shown. A Measure click clears its row, stores the row number in QueryTag and sends the query;
 * ResolveParameter then files each answer under that row, and Compare reads the labels back
 * through EvaluateBestPosition. The labels themselves hold the data: object names, tags and tool
 * tips written by buildPanel are the keys the other methods search by, so they must change
 * together.
 */
#include "TfrmRssiPosition.h"

#include "Controls.h"
#include "Dialogs.h"
#include "PublicU.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTime>
#include <algorithm>

namespace
{

constexpr int kCaptionX = 8;
constexpr int kCaptionWidth = 72;
constexpr int kBandWidth = 74;
constexpr int kTimeWidth = 78;
constexpr int kButtonWidth = 64;
constexpr int kRowTop = 76;
constexpr int kRowHeight = 28;
constexpr int kPanelTop = 28;

// Window width by the number of band columns.
int widthFor(int bands)
{
    // These widths have to hold the columns laid out in buildPanel. The Measure buttons end at
    // 370, 444 and 518 for two, three and four bands, inside 393, 457 and 546; wider columns need
    // wider values here.
    return bands <= 2 ? 393 : bands == 3 ? 457 : 546;
}

} // namespace

TfrmRssiPosition::TfrmRssiPosition(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRssiPosition"));
    setWindowTitle(QStringLiteral("Antenna Position Debug Tool"));
    setFixedHeight(kHeight);
    auto *booster = new QLabel(QStringLiteral("Booster:"), this);
    booster->setObjectName(QStringLiteral("lblBooster"));
    booster->setGeometry(10, 4, 60, 20);
    lblEquipmentName = new QLabel(this);
    lblEquipmentName->setObjectName(QStringLiteral("lblEquipmentName"));
    lblEquipmentName->setGeometry(72, 4, 400, 20);

    const Band lteA{QStringLiteral("LTE-A"), QStringLiteral("0542")};
    const Band lteV{QStringLiteral("LTE-V"), QStringLiteral("0552")};
    const Band cellular{QStringLiteral("Cellular"), QStringLiteral("0562")};
    const Band pcs{QStringLiteral("PCS"), QStringLiteral("0572")};
    const Band aws{QStringLiteral("AWS"), QStringLiteral("0582")};
    pnStratt5 = buildPanel(QStringLiteral("pnStratt5"), u'A',
                           {{QStringLiteral("LTE-A\nLTE-V"), QStringLiteral("0542")}, cellular, pcs, aws},
                           QStringLiteral("04420500046205000472050004820500"));
    pnDualStratt =
        buildPanel(QStringLiteral("pnDualStratt"), u'C', {cellular, pcs}, QStringLiteral("0462050004720500"));
    pnTertraT = buildPanel(QStringLiteral("pnTertraT"), u'D', {cellular, pcs, aws},
                           QStringLiteral("046205000472050004820500"));
    pnTertraA = buildPanel(QStringLiteral("pnTertraA"), u'E', {lteA, cellular, pcs},
                           QStringLiteral("044205000462050004720500"));
    pnTertraV = buildPanel(QStringLiteral("pnTertraV"), u'F', {lteV, cellular, pcs},
                           QStringLiteral("045205000462050004720500"));
    pnPublic = buildPanel(QStringLiteral("pnPublic"), u'G',
                          {{QStringLiteral("PS700"), QStringLiteral("0542")},
                           {QStringLiteral("PS800"), QStringLiteral("0552")},
                           {QStringLiteral("SMR900"), QStringLiteral("0562")}},
                          QStringLiteral("044205000452050004620500"));
    setFixedWidth(widthFor(4));
}

// Tags tell the other methods what a label is: 0 for headings, which are never cleared or
// coloured, the position 1 to 5 for values and query times, 10 for the result, and 11 times the
// position for row captions. Caption 33 and value 3 both give 3 modulo 10, so a whole row can be
// found by its last digit, while the result gives 0 and matches no position.
QFrame *TfrmRssiPosition::buildPanel(const QString &name, QChar letter, const QList<Band> &bands,
                                     const QString &query)
{
    const int n = int(bands.size());
    auto *panel = new QFrame(this);
    panel->setObjectName(name);
    setControlTag(panel, 1);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setGeometry(0, kPanelTop, widthFor(n), kHeight - kPanelTop);
    panel->hide();
    // "lbl" and the panel letter make four characters, which is why the readers cut names with
    // mid(4). The letter keeps names apart between panels, as codes such as 0542 occur in several
    // of them.
    const QString l = QStringLiteral("lbl") + letter;
    auto label = [panel](const QString &objectName, const QString &text, int tag, int x, int y, int w) {
        auto *lb = new QLabel(text, panel);
        lb->setObjectName(objectName);
        setControlTag(lb, tag);
        lb->setGeometry(x, y, w, 22);
        return lb;
    };
    const int bandsX = kCaptionX + kCaptionWidth;
    const int timeX = bandsX + n * kBandWidth;
    const int buttonX = timeX + kTimeWidth;
    label(l + QStringLiteral("PositionTitle"), QStringLiteral("Position"), 0, kCaptionX, 30, kCaptionWidth);
    label(l + QStringLiteral("SignalTitle"), QStringLiteral("Outside Signal Strength"), 0, bandsX, 6,
          n * kBandWidth)
        ->setAlignment(Qt::AlignCenter);
    for (int c = 0; c < n; ++c) {
        QLabel *h = label(l + QStringLiteral("Band") + QString::number(c + 1), bands[c].caption, 0,
                          bandsX + c * kBandWidth, 26, kBandWidth);
        h->setAlignment(Qt::AlignCenter);
        // A two-line caption starts higher and gets more height than the 22 pixels that label()
        // gives.
        if (bands[c].caption.contains(u'\n'))
            h->setGeometry(h->x(), 22, kBandWidth, 34);
    }
    label(l + QStringLiteral("TimeTitle"), QStringLiteral("Query Time"), 0, timeX, 30, kTimeWidth);
    label(l + QStringLiteral("OperateTitle"), QStringLiteral("Operate"), 0, buttonX, 30, kButtonWidth);
    for (int p = 1; p <= kPositions; ++p) {
        // Panel coordinates: the rows start at 76 - 28 = 48 and go down by 28, so the fifth lies
        // at 160.
        const int y = kRowTop - kPanelTop + (p - 1) * kRowHeight;
        QLabel *caption =
            label(l + QStringLiteral("Position") + QString::number(p),
                  QStringLiteral("Position") + QString::number(p), 11 * p, kCaptionX, y, kCaptionWidth);
        caption->installEventFilter(this);
        for (int c = 0; c < n; ++c) {
            // The name is prefix, code and position, as in "lblA05421". ResolveParameter looks for
            // its last five characters, and Compare recognises value labels by the total of nine,
            // so a code must keep four characters and a position one digit.
            QLabel *v = label(l + bands[c].code + QString::number(p), QString(), p, bandsX + c * kBandWidth,
                              y, kBandWidth);
            // The tool tip holds the band column counted from 1. ResolveParameter and Compare both
            // read it back.
            v->setToolTip(QString::number(c + 1));
            v->setAlignment(Qt::AlignCenter);
        }
        label(l + QStringLiteral("QueryTime") + QString::number(p), QString(), p, timeX, y, kTimeWidth);
        auto *measure = new QPushButton(QStringLiteral("Measure"), panel);
        measure->setObjectName(QStringLiteral("btn") + letter + QStringLiteral("Query") + QString::number(p));
        setControlTag(measure, p);
        // The tool tip carries the query that btnAQuery1Click sends, so changing it changes what
        // goes to the device.
        measure->setToolTip(query);
        // Push buttons in a QDialog are auto-default unless told otherwise, and the Enter key
        // could then start a measurement.
        measure->setAutoDefault(false);
        measure->setGeometry(buttonX, y - 2, kButtonWidth, 24);
        connect(measure, &QPushButton::clicked, this, [this, measure] { btnAQuery1Click(measure); });
    }
    const int y = kRowTop - kPanelTop + kPositions * kRowHeight + 8;
    auto *compare = new QPushButton(QStringLiteral("Compare"), panel);
    compare->setObjectName(QStringLiteral("btn") + letter + QStringLiteral("Compare"));
    compare->setAutoDefault(false);
    compare->setGeometry(kCaptionX, y, kCaptionWidth, 26);
    connect(compare, &QPushButton::clicked, this, [this, compare] { btnACompareClick(compare); });
    label(l + QStringLiteral("BestPosition"), QString(), 10, bandsX, y + 2, buttonX + kButtonWidth - bandsX);
    return panel;
}

QList<QLabel *> TfrmRssiPosition::panelLabels(QWidget *panel) const
{
    // A null panel gives an empty list, so callers can loop without a check of their own.
    return panel ? panel->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly) : QList<QLabel *>();
}

QFrame *TfrmRssiPosition::panelForType(int t) const
{
    switch (t) {
    case 1:
    case 2:
    case 7:
    case 9:
        return pnStratt5;
    case 3:
        return pnDualStratt;
    case 4:
        return pnTertraT;
    case 5:
        return pnTertraA;
    case 6:
        return pnTertraV;
    case 8:
    case 10:
        return pnPublic;
    default:
        return nullptr;
    }
}

QFrame *TfrmRssiPosition::shownPanel() const
{
    for (QObject *o : children()) {
        auto *f = qobject_cast<QFrame *>(o);
        // QLabel derives from QFrame, so the two labels at the top of the window pass the cast as
        // well; only the tag 1 singles out the panels. isHidden() reports the panel's own state,
        // so the right one is found even before the window itself is visible.
        if (f && controlTag(f) == 1 && !f->isHidden())
            return f;
    }
    return nullptr;
}

void TfrmRssiPosition::prepare(const QString &boosterName, int equipmentType)
{
    for (QFrame *p : {pnStratt5, pnDualStratt, pnTertraT, pnTertraA, pnTertraV, pnPublic})
        p->hide();
    lblEquipmentName->setText(boosterName);
    // A type without a panel leaves all of them hidden and the width as it was; shownPanel then
    // returns nullptr and answers are dropped.
    if (QFrame *p = panelForType(equipmentType)) {
        setFixedWidth(p->width());
        p->show();
        ClearValueText(p, true);
    }
}

void TfrmRssiPosition::ClearValueText(QWidget *control, bool all)
{
    QWidget *panel = control;
    // Climbs to the direct child of this window. A Measure button or caption leads to its panel,
    // and a panel passed in is already the end of the climb.
    while (panel && panel->parentWidget() != this)
        panel = panel->parentWidget();
    // Button 3 and caption 33 both give position 3.
    const int position = controlTag(control) % 10;
    for (QLabel *l : panelLabels(panel)) {
        const int tag = controlTag(l);
        if (tag <= 0)
            continue;
        // The result is emptied even when one row is cleared, since it was worked out from the old
        // values. Captions have tags above 10 and keep their text.
        if ((tag < 10 && (all || tag == position)) || tag == 10)
            l->clear();
        setFontColour(l, FontColour::Normal);
    }
}

void TfrmRssiPosition::btnAQuery1Click(QPushButton *button)
{
    ClearValueText(button, false);
    // Answers name only a parameter, not a position, so this number decides which row they fill.
    QueryTag = controlTag(button);
    if (sendDataToAdd)
        sendDataToAdd(QStringLiteral("02"), button->toolTip());
}

void TfrmRssiPosition::ResolveParameter(const QString &ParamCode, const QString &DestContent)
{
    QFrame *panel = shownPanel();
    if (!panel)
        return;
    // Code 0542 answered for position 2 gives "05422", the end of the name "lblA05422".
    const QString key = ParamCode + QString::number(QueryTag);
    const QList<QLabel *> labels = panelLabels(panel);
    for (QLabel *l : labels) {
        if (controlTag(l) <= 0 || l->objectName().mid(4).trimmed() != key)
            continue;
        l->setText(DestContent + QStringLiteral("dBm"));
        // Only the first band's answer stamps the row's time, so the time is set once for a query
        // that returns several bands.
        if (l->toolTip() == QLatin1String("1")) {
            const QString timeKey = QStringLiteral("QueryTime") + QString::number(QueryTag);
            for (QLabel *t : labels)
                if (t->objectName().mid(4) == timeKey)
                    t->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
        }
        return;
    }
}

// Compares the rows by their sorted strengths, not band by band, and prefers the row whose weakest
// band is strongest. With {-80, -70} and {-85, -66} the first row wins, because -80 beats -85
// whatever the other band shows.
QString TfrmRssiPosition::EvaluateBestPosition(const QList<QStringList> &table, int lastColumn)
{
    const int rows = int(table.size());
    const int columns = lastColumn + 1;
    QList<QList<int>> values(rows, QList<int>(columns, kRejected));
    int measured = 0;
    bool allRejected = true;
    for (int r = 0; r < rows; ++r) {
        ++measured;
        bool rejected = false;
        for (int c = 0; c < columns; ++c) {
            const QString text = c < table[r].size() ? table[r][c].trimmed() : QString();
            if (text.isEmpty()) {
                rejected = true;
                // One empty cell takes the whole row out of the count. A row that is complete but
                // too strong stays counted, which separates "0" from the empty result.
                --measured; // not measured at all
                break;
            }
            const QString number = text.section(QStringLiteral("dBm"), 0, 0).trimmed();
            bool ok = false;
            const int v = number.toInt(&ok);
            if (!ok)
                throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(number));
            values[r][c] = v;
            // The loop goes on after a strong value, so a later cell that is no number still
            // throws.
            if (v >= kStrongLimit)
                rejected = true;
        }
        if (rejected)
            std::fill(values[r].begin(), values[r].end(), kRejected);
        else
            allRejected = false;
    }
    if (measured < 2)
        return QStringLiteral("0");
    if (allRejected)
        return QString();
    // From here a column is a rank, not a band: column 0 holds each row's weakest value and the
    // last column its strongest.
    for (QList<int> &row : values)
        std::sort(row.begin(), row.end());
    QList<int> bestRow(columns, -1);
    QList<int> bestValue(columns, 0);
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            const int v = values[r][c];
            // The strict comparison keeps the upper row on a tie. At least one row is accepted
            // here, so every bestRow entry ends up valid.
            if (v != kRejected && (bestRow[c] < 0 || v > bestValue[c])) {
                bestRow[c] = r;
                bestValue[c] = v;
            }
        }
    }
    // Settles ties from the strongest rank down: a row leading at rank c that also equals the best
    // of rank c - 1 takes over there. For {-80, -75} and {-80, -70} rank 0 first names row 0, then
    // row 1 replaces it and the result is "2,".
    for (int c = columns - 1; c >= 1; --c) {
        if (values[bestRow[c]][c - 1] == bestValue[c - 1])
            bestRow[c - 1] = bestRow[c];
    }
    const int best = bestRow[0];
    QString result = QString::number(best + 1) + QLatin1Char(',');
    for (int r = 0; r < rows; ++r) {
        // Equal sorted rows tie even if the strengths belong to different bands: -70/-80 equals
        // -80/-70.
        if (r != best && values[r] == values[best])
            result += QString::number(r + 1) + QLatin1Char(',');
    }
    return result;
}

QString TfrmRssiPosition::BestPositionText(const QString &result)
{
    if (result.isEmpty())
        return QStringLiteral("Cannot determine best location");
    if (result == QLatin1String("0"))
        return QStringLiteral("No data to compare");
    QStringList names;
    // The list ends in a comma, so empty parts are skipped: "2,4," becomes "Position2,Position4".
    for (const QString &n : result.split(QLatin1Char(','), Qt::SkipEmptyParts))
        names << QStringLiteral("Position") + n;
    return QStringLiteral("The Best Position is ") + names.join(QLatin1Char(','));
}

void TfrmRssiPosition::btnACompareClick(QPushButton *button)
{
    QWidget *panel = button->parentWidget();
    // Cells no label fills stay empty, which EvaluateBestPosition takes as not measured.
    // lastColumn therefore follows the panel's own bands, or a two-band panel would never have a
    // complete row.
    QList<QStringList> table(kPositions, QStringList(kMaxBands));
    int lastColumn = 0;
    QLabel *resultLabel = nullptr;
    const QList<QLabel *> labels = panelLabels(panel);
    for (QLabel *l : labels) {
        const int tag = controlTag(l);
        if (tag == 10)
            resultLabel = l;
        // Query times share the tags 1 to 5 but have longer names. The heading "lblABand1" also
        // has nine characters and is kept out by its tag 0.
        if (tag < 1 || tag > 9 || l->objectName().size() != 9)
            continue;
        const int column = l->toolTip().toInt() - 1;
        if (column < 0 || column >= kMaxBands || tag > kPositions)
            continue;
        table[tag - 1][column] = l->text();
        lastColumn = qMax(lastColumn, column);
    }
    QString result;
    try {
        result = EvaluateBestPosition(table, lastColumn);
    } catch (const EConvertError &e) {
        Dialogs::instance().error(this, e.text());
        return;
    }
    // Colours values, time and caption of each named position. The result "0" matches only tag 10,
    // so the result label itself turns red. Marks stay until ClearValueText resets them.
    for (const QString &n : result.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int position = n.toInt();
        for (QLabel *l : labels)
            if (controlTag(l) > 0 && controlTag(l) % 10 == position)
                setFontColour(l, FontColour::Red);
    }
    if (resultLabel)
        resultLabel->setText(BestPositionText(result));
}

bool TfrmRssiPosition::takesAnswers() const
{
    // An assigned routed decides alone, whether or not the window is shown.
    return routed ? routed() : !isHidden();
}

void TfrmRssiPosition::takeAnswerItem(const TCommPackInfo &item)
{
    ResolveParameter(item.ParamCode(), item.DestContent());
}

bool TfrmRssiPosition::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto *caption = qobject_cast<QLabel *>(watched);
        // The filter sits on the row captions, whose tags start at 11; a double click empties that
        // row. The event is still passed on to the base class.
        if (caption && controlTag(caption) > 10)
            ClearValueText(caption, false);
    }
    return QDialog::eventFilter(watched, event);
}
