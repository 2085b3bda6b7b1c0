// The communication log of the main window.
#include "Dialogs.h"
#include "LogCapture.h"
#include "PublicU.h"
#include "TfrmMain.h"

#include <QFileDialog>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTime>

// Every log line on stderr with QT_LOGGING_RULES="talvex.comm.info=true" (off by default).
Q_LOGGING_CATEGORY(lcComm, "talvex.comm", QtWarningMsg)

namespace
{
// The limit is tested before an entry is added, so the log can stand at 1001 lines. The next entry
// then clears it all and starts again from empty.
constexpr int kMaxLogLines = 1000;
const QColor kNormalOdd(0, 0, 0);
const QColor kNormalEven(0, 0, 255);

// One string per text block, in document order. An empty document still has one block and gives
// one empty string.
QStringList documentLines(const QTextDocument *doc)
{
    QStringList lines;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        lines << b.text();
    return lines;
}

// Holds the single log file, or null while no file is wanted.
std::unique_ptr<CommLogFile> &commLogFile()
{
    static std::unique_ptr<CommLogFile> file;
    return file;
}
} // namespace

void TfrmMain::setCommLogFile(const QString &path)
{
    // An empty path stops the file logging. Any file object held before is destroyed by the
    // assignment.
    commLogFile() = path.isEmpty() ? nullptr : std::make_unique<CommLogFile>(path);
}

// Works on the text shown in the log, so lines cleared from it are not saved.
bool TfrmMain::saveLogAsPcapng(const QString &path, QString *error)
{
    // The shown lines start with a time but no date, so today's date is passed along with them.
    const QStringList lines = documentLines(mmoCommInfo->document());
    QSaveFile file(path);
    // The steps stop at the first failure. QSaveFile replaces an existing file only in commit(),
    // so a failed save leaves the old one as it was.
    const bool ok = file.open(QIODevice::WriteOnly) &&
                    file.write(PcapngOfFrames(FramesOfLog(lines, QDate::currentDate()))) >= 0 &&
                    file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

bool TfrmMain::logHasFrames() const
{
    // Uses the same parse as saveLogAsPcapng, so the menu entry is offered only when there is a
    // frame to write.
    return !FramesOfLog(documentLines(mmoCommInfo->document()), QDate::currentDate()).isEmpty();
}

void TfrmMain::miCommSavePcapngClick()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save as pcapng"), QString(),
                                                      QStringLiteral("Capture files (*.pcapng)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!saveLogAsPcapng(path, &error))
        Dialogs::instance().error(this, error);
}

int TfrmMain::logLineCount() const
{
    const QTextDocument *doc = mmoCommInfo->document();
    // An empty document still counts one block, hence the explicit 0.
    return doc->isEmpty() ? 0 : doc->blockCount();
}

void TfrmMain::CommInfoHint(const QString &text, const QColor &colour)
{
    // The file takes every line, diagnostic mode or not: it is asked for on the command line.
    if (const auto &file = commLogFile())
        file->append(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) +
                     QStringLiteral("->") + QString(text).replace(QLatin1Char('\r'), QLatin1Char(' ')));
    qCInfo(lcComm).noquote() << QString(text).replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (!m_session.DictateTest)
        return;
    // Clear first, then count: the colour and the first line break below depend on the count after
    // clearing.
    if (logLineCount() > kMaxLogLines)
        mmoCommInfo->clear();
    const int lines = logLineCount();
    QColor c = colour;
    // White stands for no colour of its own: such entries alternate by line count. With 0 lines
    // the entry is blue, with 1 line black.
    if (colour == QColor(Qt::white))
        c = lines % 2 == 1 ? kNormalOdd : kNormalEven;

    QTextCharFormat format;
    format.setForeground(c);
    // A cursor of its own writes at the end, so text the user has selected is not replaced.
    QTextCursor cursor(mmoCommInfo->document());
    cursor.movePosition(QTextCursor::End);
    QString line = QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("->") + text;
    // Pairs go before single returns. In the other order "a\r\nb" would give three parts with an
    // empty one between, instead of two.
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    line.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList parts = line.split(QLatin1Char('\n'));
    for (int i = 0; i < parts.size(); ++i) {
        // An empty document already has a block to write in. Only its very first part goes without
        // a new one.
        if (lines > 0 || i > 0)
            cursor.insertBlock();
        cursor.insertText(parts[i], format);
    }
    mmoCommInfo->verticalScrollBar()->setValue(mmoCommInfo->verticalScrollBar()->maximum());
}
