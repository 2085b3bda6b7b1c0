// The communication log of the main window.
#include "PublicU.h"
#include "TfrmMain.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTime>

namespace
{
constexpr int kMaxLogLines = 1000;
const QColor kNormalOdd(0, 0, 0);
const QColor kNormalEven(0, 0, 255);
} // namespace

int TfrmMain::logLineCount() const
{
    const QTextDocument *doc = mmoCommInfo->document();
    return doc->isEmpty() ? 0 : doc->blockCount();
}

void TfrmMain::CommInfoHint(const QString &text, const QColor &colour)
{
    if (!DictateTest)
        return;
    if (logLineCount() > kMaxLogLines)
        mmoCommInfo->clear();
    const int lines = logLineCount();
    QColor c = colour;
    if (colour == QColor(Qt::white))
        c = lines % 2 == 1 ? kNormalOdd : kNormalEven;

    QTextCharFormat format;
    format.setForeground(c);
    QTextCursor cursor(mmoCommInfo->document());
    cursor.movePosition(QTextCursor::End);
    QString line = QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("->") + text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    line.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList parts = line.split(QLatin1Char('\n'));
    for (int i = 0; i < parts.size(); ++i) {
        if (lines > 0 || i > 0)
            cursor.insertBlock();
        cursor.insertText(parts[i], format);
    }
    mmoCommInfo->verticalScrollBar()->setValue(mmoCommInfo->verticalScrollBar()->maximum());
}
