/*
 * Takes one frame out of pasted log text, shows its analysis as a tree and passes its object list
 * on to a second window. btnResolvePackClick runs the path: frameOfLogText picks the frame,
 * AnalyseFrame turns it into nodes, and addNodes and applyExpansion turn those into tree items.
 * MapPackageStr links the two buttons: it is filled only by an analysis without error, and
 * btnMapPackClick hands it to the data body window.
 */
#include "TfrmResolve.h"

#include "Dialogs.h"
#include "FocusOrder.h"
#include "FrameAnalysis.h"
#include "TfrmMapDataResolve.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace
{
const QString kTruly = QStringLiteral("(Truly ");

// "hh:mm:ss->", as the log begins an entry.
qsizetype timeStampLength(const QString &line)
{
    // Anchored at the start, so only a leading stamp counts: "12:34:56->7E01" gives 10, a line
    // without a stamp gives 0.
    static const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d->"));
    const QRegularExpressionMatch m = stamp.match(line);
    return m.hasMatch() ? m.capturedLength() : 0;
}

// Builds the whole subtree before it enters the tree. Each parent item owns its children; the
// returned item belongs to nobody until the caller adds it.
QTreeWidgetItem *addNodes(const AnalysisNode &node)
{
    auto *item = new QTreeWidgetItem(QStringList{node.Text});
    for (const AnalysisNode &c : node.Children)
        item->addChild(addNodes(c));
    return item;
}

// Expansion needs the items inside the tree.
void applyExpansion(QTreeWidgetItem *item, const AnalysisNode &node)
{
    if (node.Expanded)
        item->setExpanded(true);
    // addNodes added the children in the order of node.Children, so equal indexes mean the same
    // node. The double bound keeps the index valid in both.
    for (int i = 0; i < item->childCount() && i < int(node.Children.size()); ++i)
        applyExpansion(item->child(i), node.Children[size_t(i)]);
}
} // namespace

// The first line that qualifies decides, and later frames in the text are ignored.
QString frameOfLogText(const QString &text)
{
    // The log pane hands over its line breaks as paragraph separators.
    static const QRegularExpression lineBreak(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]"));
    for (QString line : text.split(lineBreak)) {
        line = line.trimmed();
        line.remove(0, timeStampLength(line));
        // Tested after the stamp is cut off, so that a stamped frame also starts with 7E. The
        // comparison is case-sensitive.
        if (!line.startsWith(QLatin1String("7E")) && !line.startsWith(kTruly))
            continue;
        // Sent and received frames that needed escaping are logged as escaped(Truly true).
        const qsizetype truly = line.indexOf(kTruly);
        if (truly >= 0) {
            const qsizetype from = truly + kTruly.size();
            const qsizetype close = line.indexOf(QLatin1Char(')'), from);
            // "7EAB(Truly 7ECD) x" gives "7ECD". When the closing bracket is missing, the length
            // -1 makes mid take the rest of the line.
            return line.mid(from, close < 0 ? -1 : close - from).trimmed();
        }
        // The log may follow the frame with a blank and an error text.
        const auto blank = std::find_if(line.cbegin(), line.cend(), [](QChar c) { return c.isSpace(); });
        // "7E0102 timeout" gives "7E0102"; with no blank in the line the search stops at the end
        // and the whole line is kept.
        return line.left(blank - line.cbegin());
    }
    // No line looked like a frame, so the whole text goes back, with any inner line breaks, and
    // the analysis judges it.
    return text.trimmed();
}

// The session is not stored here but only passed on to the data body window, which decodes with
// it.
TfrmResolve::TfrmResolve(const SessionState &session, const Catalog &catalog, QWidget *parent)
    : EscDialog(parent), m_catalog(catalog)
{
    setObjectName(QStringLiteral("frmResolve"));
    setWindowTitle(QStringLiteral("解析协议包"));
    setModal(true);
    resize(640, 520);

    mmoResolvePack = new QPlainTextEdit(this);
    mmoResolvePack->setObjectName(QStringLiteral("mmoResolvePack"));
    mmoResolvePack->setAccessibleName(QStringLiteral("Frame to analyse"));
    mmoResolvePack->setMaximumHeight(90);
    mmoResolvePack->setTabChangesFocus(true);
    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setAccessibleName(QStringLiteral("Frame analysis"));
    TreeView->header()->hide();
    btnResolvePack = new QPushButton(QStringLiteral("解析协议包"), this);
    btnResolvePack->setObjectName(QStringLiteral("btnResolvePack"));
    btnMapPack = new QPushButton(QStringLiteral("解析MAP层"), this);
    btnMapPack->setObjectName(QStringLiteral("btnMapPack"));
    btnMapPack->setEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnResolvePack);
    buttons->addWidget(btnMapPack);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mmoResolvePack);
    layout->addLayout(buttons);
    layout->addWidget(TreeView, 1);
    // The buttons sit between the box and the result: Tab goes the same way.
    FocusOrder::chain({mmoResolvePack, btnResolvePack, btnMapPack, TreeView});

    // Created once as a child and reused for each opening; it is destroyed with this window.
    frmMapDataResolve = new TfrmMapDataResolve(session, catalog, this);

    connect(btnResolvePack, &QPushButton::clicked, this, &TfrmResolve::btnResolvePackClick);
    connect(btnMapPack, &QPushButton::clicked, this, &TfrmResolve::btnMapPackClick);
    watchEsc({mmoResolvePack, TreeView, btnResolvePack, btnMapPack});
}

// Drops the earlier result but keeps the text in the box, so the last frame can be analysed again.
void TfrmResolve::showEvent(QShowEvent *event)
{
    setWindowTitle(QStringLiteral("Agreements Analyzing"));
    btnResolvePack->setText(QStringLiteral("Analysis"));
    btnMapPack->setText(QStringLiteral("DataBody"));
    TreeView->clear();
    btnMapPack->setEnabled(false);
    QDialog::showEvent(event);
}

void TfrmResolve::btnResolvePackClick()
{
    TreeView->clear();
    // A failed resolve leaves no earlier data body behind the DataBody button.
    MapPackageStr.clear();
    btnMapPack->setEnabled(false);
    const FrameAnalysis a = AnalyseFrame(m_catalog, frameOfLogText(mmoResolvePack->toPlainText()));
    if (a.Roots.empty() && !a.Error.isEmpty()) {
        Dialogs::instance().error(this, a.Error); // not a frame: nothing to show
        return;
    }
    for (const AnalysisNode &root : a.Roots) {
        QTreeWidgetItem *item = addNodes(root);
        TreeView->addTopLevelItem(item);
        applyExpansion(item, root);
    }
    // An analysis can yield nodes and an error together. The tree then shows what was decoded, but
    // the object list is not taken over and the DataBody button stays disabled.
    if (!a.Error.isEmpty()) {
        Dialogs::instance().error(this, a.Error);
        return;
    }
    MapPackageStr = a.MapPackageStr;
    // A frame may resolve without an object list; the button then has nothing to open.
    btnMapPack->setEnabled(!MapPackageStr.isEmpty());
}

void TfrmResolve::btnMapPackClick()
{
    if (MapPackageStr.isEmpty())
        return;
    // Set before each exec, because the window empties its box when it hides. It opens with a
    // blank grid, and its own button starts the decoding.
    frmMapDataResolve->mmoMapPack->setPlainText(MapPackageStr);
    frmMapDataResolve->exec();
}
