#pragma once
// Layer analysis of one frame, the object table of its data body and the description of a
// parameter: plain data that the analyser window and talvex-frame both display.

#include <QString>
#include <QStringList>
#include <vector>

class Catalog;

struct AnalysisNode {
    QString Text;
    bool Expanded = false;
    std::vector<AnalysisNode> Children;
};

struct FrameAnalysis {
    std::vector<AnalysisNode> Roots; // the three layers, as far as they were built
    QString Error;                   // message to show; empty when the frame resolved
    QString MapPackageStr;           // object list of the frame
    bool Unescaped = false;          // the text was the escaped form of a sound frame
};

// Takes the trimmed text as a true frame. Only when its check unit fails and the text is the
// escaped form of a frame whose check unit holds is that frame analysed instead; the check
// unit's node then says so.
FrameAnalysis AnalyseFrame(const Catalog &catalog, const QString &text);

// Lines of the tree, two blanks of indent per level.
QStringList AnalysisLines(const std::vector<AnalysisNode> &roots);

// One row of the data body grid, columns 1 to 5.
struct ObjectRow {
    QString Object;
    QString Length;
    QString Code;
    QString Name;
    QString Content;
};

// Rows for the objects in frame order (byCode false) or sorted by code; the last row holds
// "Count:" + the number of items in its first column.
std::vector<ObjectRow> ObjectTable(const Catalog &catalog, const QString &objHex,
                                   const QString &equipmentType, bool byCode);

// The description text of a catalog parameter; empty when the catalog lacks the code.
QString DescribeParameter(const Catalog &catalog, const QString &code);
