// Frame analysis as the analyser window and talvex-frame show it: the layer tree, its lines,
// the object table in both orders and the parameter descriptions.
//
// Invariants beyond "no crash":
// - the tree prints one line per node;
// - the object table ends with "Count:" and the number of its other rows, and the table by
//   code holds the codes of the table in frame order, in ascending order (a repeated code
//   shows its first object in both of its rows there);
// - an analysis without error built all three layers.
//
// Input: the first byte is the equipment type (its hex text); the rest is the frame text.

#include "FrameAnalysis.h"
#include "FuzzSupport.h"

#include <algorithm>

namespace
{

qsizetype nodeCount(const std::vector<AnalysisNode> &nodes)
{
    qsizetype n = 0;
    for (const AnalysisNode &node : nodes)
        n += 1 + nodeCount(node.Children);
    return n;
}

} // namespace

const bool fuzzLoadsCatalog = true;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString type = QString::asprintf("%02X", data[0]);
    const QString text = fuzzText(data + 1, size - 1);

    const FrameAnalysis a = AnalyseFrame(fuzzCatalog(), text);
    FUZZ_REQUIRE(AnalysisLines(a.Roots).size() == nodeCount(a.Roots), text);
    if (a.Error.isEmpty())
        FUZZ_REQUIRE(a.Roots.size() == 3, text);

    // The object table of the frame's list and of the text read as an object list itself.
    for (const QString &objects : {a.MapPackageStr, text}) {
        const std::vector<ObjectRow> inOrder = ObjectTable(fuzzCatalog(), objects, type, false);
        const std::vector<ObjectRow> byCode = ObjectTable(fuzzCatalog(), objects, type, true);
        FUZZ_REQUIRE(!inOrder.empty() && inOrder.size() == byCode.size(), objects);
        FUZZ_REQUIRE(inOrder.back().Object == QStringLiteral("Count:") + QString::number(inOrder.size() - 1),
                     objects);
        QStringList a1, b1;
        for (size_t i = 0; i + 1 < inOrder.size(); ++i) {
            a1 << inOrder[i].Code;
            b1 << byCode[i].Code;
            if (i > 0)
                FUZZ_REQUIRE(byCode[i - 1].Code.mid(2).toUInt(nullptr, 16) <=
                                 byCode[i].Code.mid(2).toUInt(nullptr, 16),
                             objects);
        }
        a1.sort();
        b1.sort();
        FUZZ_REQUIRE(a1 == b1, objects);
    }
    DescribeParameter(fuzzCatalog(), text.left(4));
    return 0;
}
