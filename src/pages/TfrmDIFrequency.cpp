#include "TfrmDIFrequency.h"

#include "AccessibleNames.h"
#include "Catalog.h"
#include "Controls.h"
#include "Dialogs.h"
#include "PageBinding.h"
#include "PageBuilder.h"
#include "PageDef.h"
#include "PickList.h"
#include "RoundLamp.h"
#include "ValueDisplay.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace PageBuilder;

namespace
{

// One column of a channel block.
struct ChannelColumn {
    const char *heading;
    int base; // 700 MHz code of channel 1
    const char *unit;
    int width;
};
// The rows are indexed by the enum below, so both must keep the same order. A channel's code is
// base plus channel minus 1, plus 0x400 for 800 MHz: the switch of channel 3 is 0x0222 or 0x0622.
const ChannelColumn kChannelColumns[] = {
    {"Center\nFrequency", 0x0200, "MHz", 122},
    {"Switch", 0x0220, "", 58},
    {"Uplink\nATT", 0x0240, "dB", 64},
    {"DownLink\nATT", 0x0260, "dB", 64},
    {"Uplink\nPin", 0x0280, "dBm", 70},
    {"Downlink\nPin", 0x02A0, "dBm", 70},
    {"Bandwidth", 0x02F0, "", 66},
};
enum { kFreq, kSwitch, kUlAtt, kDlAtt, kUlPin, kDlPin, kBandwidth };
constexpr int kChannelCaptionWidth = 50;
// The channel caption plus the seven column widths, 564 in all. The figures are repeated from the
// table, so a changed column width has to be changed here too.
constexpr int kBlockWidth = 50 + 122 + 58 + 64 + 64 + 70 + 70 + 66;
constexpr int kBlockGap = 16;
constexpr int kHeadTop = 4;
constexpr int kRowsTop = 44;
constexpr int kPitch = 28;
// Sixteen channel rows plus one extra row below them, then 60 for the squelch row and margin: 44 +
// 17 * 28 + 60 = 580.
constexpr int kTabHeight = kRowsTop + 17 * kPitch + 60;

const QStringList kSwitchItems{"ON", "OFF"};

int columnX(int col)
{
    // Sums the widths to the left of the column: the uplink ATT column (2) starts at 50 + 122 + 58
    // = 230 within its block.
    int x = kChannelCaptionWidth;
    for (int i = 0; i < col; ++i)
        x += kChannelColumns[i].width;
    return x;
}

} // namespace

TfrmDIFrequency::TfrmDIFrequency(const Catalog &catalog, QWidget *parent)
    : DevicePage(parent), m_catalog(catalog)
{
    setObjectName("TfrmDIFrequency");
    pnParam1 = new DockPanel(this, "pnParam1", 1);
    pnParam1->hide();
    pnGrid = new DockPanel(pnParam1, "pnGrid", 1);
    sbGrid = new ScrollBox(pnGrid, "sbGrid", 1);
    setChildAlign(sbGrid, DockAlign::Client);
    sbGrid->setContentWidth(2 * kBlockWidth + kBlockGap + 24);
    sbGrid->setContentHeight(kTabHeight);

    PageControl1 = new QTabWidget(sbGrid->box());
    PageControl1->setObjectName("PageControl1");
    setControlTag(PageControl1, 1);
    PageControl1->setGeometry(0, 0, 2 * kBlockWidth + kBlockGap + 24, kTabHeight);
    setChildAlign(PageControl1, DockAlign::Client);
    buildBandTab(0);
    buildBandTab(1);
    buildDifStateTab();
    buildRfStateTab();
    PageControl1->setTabVisible(2, false);
    PageControl1->setCurrentIndex(0);

    pnQuerySet = new DockPanel(pnParam1, "pnQuerySet", 3);
    pnQuerySet->setGeometry(0, 0, 400, 44);
    setChildAlign(pnQuerySet, DockAlign::Bottom);
    setChildAlign(pnGrid, DockAlign::Client);
    auto button = [this](const QString &name, const QString &text, int tag, int x) {
        auto *b = new QPushButton(text, pnQuerySet);
        b->setObjectName(name);
        setControlTag(b, tag);
        b->setGeometry(x, 8, 100, 28);
        setPageBarButton(b);
        return b;
    };
    btnQuery2 = button("btnQuery2", "Refresh", kEntry, 8);
    btnSet2 = button("btnSet2", "Set", kEntry, 116);
    btnDefaultValue = button("btnDefaultValue", "Default Value", 0, 224);

    bindHandlers();
    connect(btnDefaultValue, &QPushButton::clicked, this, &TfrmDIFrequency::btnDefaultValueClick);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmDIFrequency::PageControl1Change);
    lblShowDIF->installEventFilter(this);
}

void TfrmDIFrequency::buildBandTab(int band)
{
    const int shift = band * 0x400;
    auto *tab = new QWidget;
    setControlTag(tab, 1);
    const QString mhz = band == 0 ? "700MHz" : "800MHz";
    tab->setObjectName("tab" + mhz);
    PageControl1->addTab(tab, " " + mhz + " ");
    auto *pn = new DockPanel(tab, "pn" + mhz, 1);
    pn->setGeometry(0, 0, 2 * kBlockWidth + kBlockGap + 20, kTabHeight - 30);

    QStringList bandwidths{"12.5K", "25K", "75K"};
    if (band == 0)
        bandwidths << "10M";
    for (int block = 0; block < 2; ++block) {
        const int bx = 4 + block * (kBlockWidth + kBlockGap);
        caption(pn, "Channel", QRect(bx, kHeadTop, kChannelCaptionWidth, 36), Qt::AlignCenter);
        for (int col = 0; col < 7; ++col)
            AccessibleNames::markColumnHeading(
                caption(pn, kChannelColumns[col].heading,
                        QRect(bx + columnX(col), kHeadTop, kChannelColumns[col].width, 36), Qt::AlignCenter));
    }
    auto cell = [&](int col, int code, const QString &suffix, int x, int y, bool readOnly) -> QWidget * {
        const ChannelColumn &c = kChannelColumns[col];
        const int unitW = *c.unit ? 30 : 0;
        const QRect r(x + columnX(col) + 2, y, c.width - 6 - unitW, kLineHeight);
        QWidget *w;
        if (col == kSwitch)
            w = list(pn, "cbo" + codeText(code), r, kSwitchItems, false);
        else if (col == kBandwidth)
            w = list(pn, "cbo" + codeText(code) + suffix, r, bandwidths, true);
        else
            w = edit(pn, "edt" + codeText(code), r, readOnly);
        if (unitW)
            caption(pn, c.unit, QRect(x + columnX(col) + c.width - 4 - unitW, y, unitW, kLineHeight));
        if (col == kFreq)
            w->installEventFilter(this);
        return w;
    };
    for (int ch = 1; ch <= 32; ++ch) {
        const int block = ch <= 16 ? 0 : 1;
        const int bx = 4 + block * (kBlockWidth + kBlockGap);
        const int y = kRowsTop + ((ch - 1) % 16) * kPitch;
        const int i = ch - 1;
        AccessibleNames::markRowHeading(caption(pn, QString::number(ch),
                                                QRect(bx, y, kChannelCaptionWidth, kLineHeight),
                                                Qt::AlignCenter),
                                        mhz + " channel " + QString::number(ch));
        for (int col = kFreq; col <= kDlAtt; ++col)
            cell(col, kChannelColumns[col].base + shift + i, {}, bx, y, false);
        // The 800 MHz uplink pin box takes typing but is never marked, so never sent.
        QWidget *ulPin = cell(kUlPin, 0x0280 + shift + i, {}, bx, y, band == 0);
        if (band == 1)
            setNeverEdited(ulPin);
        cell(kDlPin, 0x02A0 + shift + i, {}, bx, y, true);
        cell(kBandwidth, 0x02F0 + shift, QString::number(0xA0 + i, 16).toUpper(), bx, y, true);
    }

    const int y = kRowsTop + 16 * kPitch + 6;
    const int bx = 4 + kBlockWidth + kBlockGap;
    caption(pn, "Bandwidth", QRect(bx + columnX(kFreq), y, 70, kLineHeight));
    auto *bw = list(pn, "cbo" + codeText(0x02F0 + shift), QRect(bx + columnX(kFreq) + 72, y, 90, kLineHeight),
                    {}, false);
    const QString bwCode = codeText(0x02F0 + shift);
    connect(bw, &PickList::aboutToDropDown, this, [this, bw, bwCode] {
        const QString keep = bw->text();
        QSignalBlocker block(bw);
        bw->clear();
        for (const QString &entry : m_catalog.lstCodeNameParam.value(bwCode))
            bw->addItem(entry.mid(entry.indexOf('#') + 1).trimmed());
        bw->setMaxVisibleItems(qMax(1, bw->count()));
        bw->setText(keep);
    });
    if (band == 0) {
        const int x0 = 4;
        AccessibleNames::markRowHeading(
            caption(pn, "33", QRect(x0, y, kChannelCaptionWidth, kLineHeight), Qt::AlignCenter),
            mhz + " channel 33");
        cell(kFreq, 0x02F1, {}, x0, y, false);
        cell(kSwitch, 0x02F2, {}, x0, y, false);
        cell(kUlAtt, 0x02F3, {}, x0, y, false);
        cell(kDlAtt, 0x02F4, {}, x0, y, false);
        cell(kUlPin, 0x02F5, {}, x0, y, true);
        cell(kDlPin, 0x02F6, {}, x0, y, true);
        auto *fixed =
            list(pn, QString(), QRect(x0 + columnX(kBandwidth) + 2, y, 60, kLineHeight), {"10M"}, true, 0);
        fixed->setText("10M");
    }
    // Holds the band's bandwidth too; never cleared.
    QLineEdit *hold = edit(pn, "edt" + codeText(0x02F0 + shift), QRect(0, y, 0, kLineHeight), false, 11);
    setNeverEdited(hold);
    hold->setAccessibleName(mhz + " bandwidth value");
    hold->setFocusPolicy(Qt::NoFocus);
    const int sy = y + kPitch;
    for (int k = 0; k < 2; ++k) {
        const int code = 0x02E4 + k + shift;
        QLabel *c = caption(
            pn, k == 0 ? "Uplink channelized squelch activation" : "Downlink channelized squelch activation",
            QRect(4 + k * 360, sy, 240, kLineHeight));
        c->hide();
        edit(pn, "edt" + codeText(code), QRect(250 + k * 360, sy, 60, kLineHeight), false)->hide();
    }
}

void TfrmDIFrequency::buildDifStateTab()
{
    auto *tab = new QWidget;
    tab->setObjectName("tabDIFState");
    setControlTag(tab, 1);
    PageControl1->addTab(tab, "DIF State");
    struct Box {
        const char *caption;
        int offset;
        const char *suffix;
        bool unit;
    };
    // Offsets are added to 0x0200 or 0x0600. The two threshold codes already have boxes on the
    // band tabs, so the "a" suffix keeps the names distinct.
    const Box boxes[] = {
        {"Uplink Input ATT", 0xE0, "", true},         {"Downlink Input ATT", 0xE1, "", true},
        {"Uplink Output ATT", 0xE2, "", true},        {"Downlink Output ATT", 0xE3, "", true},
        {"Uplink Sleep Threshold", 0xE4, "a", false}, {"Downlink Sleep Threshold", 0xE5, "a", false}};
    for (int band = 0; band < 2; ++band) {
        const int base = 0x0200 + band * 0x400;
        auto *frame = new QGroupBox(band == 0 ? "700MHz" : "800MHz", tab);
        frame->setObjectName(band == 0 ? "gb700MHz" : "gb800MHz");
        setControlTag(frame, 1);
        frame->setGeometry(8 + band * 380, 8, 360, 250);
        int y = 26;
        for (const Box &b : boxes) {
            caption(frame, b.caption, QRect(10, y, 170, kLineHeight));
            edit(frame, "edt" + codeText(base + b.offset) + b.suffix, QRect(184, y, 80, kLineHeight), false);
            if (b.unit)
                caption(frame, "dB", QRect(268, y, 28, kLineHeight));
            y += 30;
        }
        // After six rows of 30 from y = 26, the alert row lands at 206.
        caption(frame, "DIF Alert", QRect(10, y, 170, kLineHeight));
        lamp(frame, "shp" + codeText(base + 0xE6), QPoint(184, y + 4));
        valueLabel(frame, "lbl" + codeText(base + 0xE6), QRect(206, y, 100, kLineHeight));
    }
}

void TfrmDIFrequency::buildRfStateTab()
{
    auto *tab = new QWidget;
    tab->setObjectName("tabRFState");
    setControlTag(tab, 1);
    PageControl1->addTab(tab, "RF State");
    auto *pn = new DockPanel(tab, "pnRFState", 1);
    const FlatTable t = buildFlatTable(pn, rfStateTable(), 4);
    Label74 = t.label74;
    pnPowerOffset = t.pnPowerOffset;
    // Stacked from the top: the items start 14 below the table, the label sits under them, and the
    // panel is sized last because its height depends on both.
    const int bottom = buildItems(*this, pn, rfStateItems(), QPoint(8, t.bottom + 14), t.mainWidth, false);
    lblShowDIF = new QLabel(pn);
    lblShowDIF->setObjectName("lblShowDIF");
    lblShowDIF->setGeometry(2, bottom + 8, 18, 18);
    pn->setGeometry(0, 0, t.width, bottom + 30);
}

void TfrmDIFrequency::PageControl1Change(int index)
{
    // The defaults exist for the two band tabs. The DIF tab (2) matches neither branch and leaves
    // the button as it was.
    if (index == 0 || index == 1)
        btnDefaultValue->show();
    else if (index == 3)
        btnDefaultValue->hide();
}

void TfrmDIFrequency::lblShowDIFDblClick()
{
    PageControl1->setTabVisible(2, !PageControl1->isTabVisible(2));
}

void TfrmDIFrequency::Label74DblClick()
{
    // Shows or hides the power offset panel, then empties its edit boxes. Boxes that are not shown
    // or have tag 0 keep their text.
    pnPowerOffset->setHidden(!pnPowerOffset->isHidden());
    for (QWidget *w : childControls(pnPowerOffset))
        if (controlShown(w) && controlTag(w) != 0)
            if (auto *e = qobject_cast<QLineEdit *>(w)) {
                e->clear();
                showPlainFont(e, false);
            }
}

QLineEdit *TfrmDIFrequency::editByCode(int code) const
{
    return component<QLineEdit>("edt" + codeText(code));
}

bool TfrmDIFrequency::spacingAllowsSet()
{
    // The state tabs hold no channel frequencies, so they pass unchecked. On a band tab a false
    // result means the operator has been told why and the focus is on the box to correct.
    const int p = PageControl1->currentIndex();
    if (p == 2 || p == 3)
        return true;
    // Tab 0 gives 4 * 0 + 2 = 2 and so "cbo02F0"; tab 1 gives 6 and "cbo06F0".
    auto *bw = component<PickList>(QStringLiteral("cbo0%1F0").arg(4 * p + 2));
    if (!bw)
        return true;
    if (bw->text().isEmpty()) {
        Dialogs::instance().information(pnParam1->window(), "Please Refresh or Set the bandwidth value first",
                                        "hint");
        bw->setFocus();
        return false;
    }
    // Twice the bandwidth, in MHz like the frequencies: 12.5K needs 0.025 and 25K needs 0.05.
    // Anything else is treated as 75K and needs 0.15.
    const double spacing = bw->text() == "12.5K" ? 0.025 : bw->text() == "25K" ? 0.05 : 0.15;

    QWidget *panel = nullptr;
    for (QWidget *w : childControls(PageControl1->widget(p)))
        if (qobject_cast<QFrame *>(w)) {
            panel = w;
            break;
        }
    struct Freq {
        QLineEdit *box;
        double value;
    };
    std::vector<Freq> freqs;
    for (QWidget *w : panel ? childControls(panel) : QList<QWidget *>()) {
        auto *e = qobject_cast<QLineEdit *>(w);
        // Blank boxes take no part in the check, so unused channels cannot fail it.
        if (!e || controlTag(e) != 1 || e->text().isEmpty())
            continue;
        bool ok = false;
        const int code = nameCode(e).toInt(&ok, 16);
        // Keeps the center frequencies of channels 1 to 32 of either band. Channel 33, at 0x02F1,
        // falls outside and is not compared.
        if (!ok || !((code >= 0x0200 && code <= 0x021F) || (code >= 0x0600 && code <= 0x061F)))
            continue;
        const QString text = e->text().left(10);
        const double v = text.toDouble(&ok);
        if (!ok) {
            Dialogs::instance().error(pnParam1->window(),
                                      "'" + text + "' is not a valid floating point value");
            e->setFocus();
            return false;
        }
        freqs.push_back({e, v});
    }
    for (size_t i = 0; i < freqs.size(); ++i) {
        // Starting at i + 1 compares each pair once. Channels need not be in ascending order,
        // since the pair is sorted into lo and hi first; two equal frequencies are refused as
        // well.
        for (size_t j = i + 1; j < freqs.size(); ++j) {
            const Freq &a = freqs[i];
            const Freq &b = freqs[j];
            const Freq &lo = a.value <= b.value ? a : b;
            const Freq &hi = a.value <= b.value ? b : a;
            // A tolerance keeps an exact spacing (769.000 / 769.050 at 25K) from failing by rounding.
            if (hi.value >= lo.value + spacing - 1e-9)
                continue;
            // At 12.5K, 769 and 769.02 end up here, being 0.02 apart where 0.025 is needed. The
            // first such pair ends the check.
            Dialogs::instance().information(
                pnParam1->window(), "each channel interval must 2 times greater than bandwidth", "hint");
            const bool aEdited = isEdited(a.box);
            const bool bEdited = isEdited(b.box);
            // Sends the operator to the box that was changed: the lower frequency if both were
            // edited, otherwise the edited one, and b when neither was.
            QLineEdit *focus = (aEdited && bEdited) ? lo.box : aEdited ? a.box : b.box;
            focus->setFocus();
            focus->setCursorPosition(int(focus->text().size()));
            return false;
        }
    }
    return true;
}

void TfrmDIFrequency::btnSet2Click()
{
    if (spacingAllowsSet())
        DevicePage::btnSet2Click();
}

void TfrmDIFrequency::btnDefaultValueClick()
{
    const int p = PageControl1->currentIndex();
    if (p != 0 && p != 1)
        return;
    const int shift = p * 0x400;
    // Marking the box as edited is what makes the next Set include it, as an apply collects the
    // marked controls. A missing box is skipped.
    auto put = [](QWidget *w, const QString &text) {
        if (!w)
            return;
        setControlText(w, text);
        markEdited(w);
    };
    // For 700 MHz the channels start at 769 and step by 0.187, so channel 32 gets 774.797. For 800
    // MHz they start at 851 and step by 0.312, ending at 860.672. Fifteen significant digits keep
    // binary rounding noise out of the text.
    for (int i = 0; i < 32; ++i)
        put(editByCode(shift + 0x200 + i),
            QString::number((0.125 * p + 0.187) * i + (82 * p + 769), 'g', 15));
    for (int i = 0; i < 32; ++i) {
        auto *sw = component<PickList>("cbo" + codeText(shift + 0x220 + i));
        if (sw)
            sw->setFocus();
        put(sw, "ON");
    }
    // Sixty-four codes in a row cover both attenuations: uplink from 0x240 to 0x25F and downlink
    // from 0x260 to 0x27F.
    for (int i = 0; i < 64; ++i)
        put(editByCode(shift + 0x240 + i), "0");
    // Channel 33 has no 800 MHz counterpart.
    if (p == 0) {
        put(editByCode(0x02F1), "763");
        put(component("cbo02F2"), "ON");
        put(editByCode(0x02F3), "0");
        put(editByCode(0x02F4), "0");
    }
    // The spacing check will then ask for 0.025, which both default steps exceed.
    put(component("cbo" + codeText(shift + 0x2F0)), "12.5K");
    // Takes the focus back from the last switch list visited by the loop above.
    PageControl1->setFocus();
}

bool TfrmDIFrequency::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblShowDIF && event->type() == QEvent::MouseButtonDblClick) {
        lblShowDIFDblClick();
        return true;
    }
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(watched)) {
        // Center frequencies: digits, "." and backspace only.
        auto *k = static_cast<QKeyEvent *>(event);
        const QString t = k->text();
        // Keys without text, such as the arrows, pass through. Delete is let through by its key
        // code because it can carry a control character that the test below would reject.
        if (!t.isEmpty() && k->key() != Qt::Key_Delete) {
            const QChar c = t.at(0);
            if (!(c.isDigit() || c == '.' || c == '\b'))
                return true;
        }
    }
    return DevicePage::eventFilter(watched, event);
}
