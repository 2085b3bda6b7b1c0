#include "AlarmsWindow.h"

#include "AlarmBook.h"
#include "Csv.h"
#include "Dialogs.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>

AlarmsWindow::AlarmsWindow(AlarmBook &book, QWidget *parent) : QDialog(parent), m_book(book)
{
    setObjectName(QStringLiteral("frmAlarms"));
    setWindowTitle(QStringLiteral("Alarms"));
    resize(1180, 440);
    m_filter.setSourceModel(&book);

    auto *top = new QHBoxLayout;
    auto named = [this](auto *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    cboAccount = named(new QComboBox(this), "cboAccount");
    cboType = named(new QComboBox(this), "cboType");
    cboAcknowledged = named(new QComboBox(this), "cboAcknowledged");
    cboAcknowledged->setAccessibleName(QStringLiteral("Acknowledgement"));
    cboAcknowledged->addItems(
        {QStringLiteral("All"), QStringLiteral("Not acknowledged"), QStringLiteral("Acknowledged")});
    edtFilter = named(new QLineEdit(this), "edtFilter");
    edtFilter->setPlaceholderText(QStringLiteral("Filter"));
    edtFilter->setAccessibleName(QStringLiteral("Alarm filter"));
    edtFilter->setClearButtonEnabled(true);
    top->addWidget(new QLabel(QStringLiteral("Account:"), this));
    top->addWidget(cboAccount);
    top->addWidget(new QLabel(QStringLiteral("Type:"), this));
    top->addWidget(cboType);
    top->addWidget(cboAcknowledged);
    top->addWidget(edtFilter, 1);

    m_table = named(new QTableView(this), "tblAlarms");
    m_table->setAccessibleName(QStringLiteral("Alarm list"));
    m_table->setTabKeyNavigation(false); // arrows move in the list, Tab leaves it
    m_table->setModel(&m_filter);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(AlarmBook::ColFirstSeen, Qt::DescendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Columns fit their texts on opening; a storm of rows measures only the first ones.
    m_table->horizontalHeader()->setResizeContentsPrecision(64);
    m_table->setAlternatingRowColors(true);

    auto *bottom = new QHBoxLayout;
    lblCount = named(new QLabel(this), "lblCount");
    btnAcknowledge = named(new QPushButton(QStringLiteral("Acknowledge…"), this), "btnAcknowledge");
    btnExport = named(new QPushButton(QStringLiteral("Export CSV…"), this), "btnExport");
    auto *close = named(new QPushButton(QStringLiteral("Close"), this), "btnClose");
    bottom->addWidget(lblCount, 1);
    bottom->addWidget(btnAcknowledge);
    bottom->addWidget(btnExport);
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_table, 1);
    layout->addLayout(bottom);

    connect(cboAccount, &QComboBox::currentIndexChanged, this,
            [this](int i) { m_filter.setAccount(i <= 0 ? QString() : cboAccount->itemText(i)); });
    connect(cboType, &QComboBox::currentIndexChanged, this,
            [this](int i) { m_filter.setType(i <= 0 ? QString() : cboType->itemText(i)); });
    connect(cboAcknowledged, &QComboBox::currentIndexChanged, this,
            [this](int i) { m_filter.setAck(AlarmFilter::Ack(std::clamp(i, 0, 2))); });
    connect(edtFilter, &QLineEdit::textChanged, &m_filter, &AlarmFilter::setText);
    connect(btnAcknowledge, &QPushButton::clicked, this, [this] { acknowledgeCurrent(); });
    connect(btnExport, &QPushButton::clicked, this, [this] {
        const QString path = exportPath ? exportPath()
                                        : QFileDialog::getSaveFileName(this, QStringLiteral("Export"),
                                                                       QStringLiteral("alarms.csv"),
                                                                       QStringLiteral("CSV (*.csv)"));
        if (!path.isEmpty() && !exportCsv(path))
            Dialogs::instance().error(this, QStringLiteral("Cannot write %1").arg(path));
    });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        const QString code = index.data(AlarmBook::CodeRole).toString();
        if (!code.isEmpty())
            emit boosterActivated(code);
    });
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &AlarmsWindow::updateButtons);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&m_filter, signal, this, [this] { updateButtons(); });
    connect(&m_filter, &QAbstractItemModel::modelReset, this, &AlarmsWindow::updateButtons);
    connect(&m_filter, &QAbstractItemModel::layoutChanged, this, &AlarmsWindow::updateButtons);
    connect(&book, &AlarmBook::countsChanged, this, &AlarmsWindow::refreshChoices);
    connect(&book, &AlarmBook::countsChanged, this, &AlarmsWindow::updateButtons);
    refreshChoices();
    updateButtons();
}

void AlarmsWindow::refreshChoices()
{
    // The boxes offer what the book holds; a chosen value stays while rows of it remain.
    auto fill = [](QComboBox *box, const QSet<QString> &values) {
        // Entry 0 is "All", so it is remembered as no choice.
        const QString current = box->currentIndex() > 0 ? box->currentText() : QString();
        QStringList sorted(values.cbegin(), values.cend());
        sorted.sort(Qt::CaseInsensitive);
        QStringList items{QStringLiteral("All")};
        items += sorted;
        QStringList now;
        for (int i = 0; i < box->count(); ++i)
            now << box->itemText(i);
        // An unchanged list is left alone, so alarms that bring no new account or type do not
        // disturb the box.
        if (now == items)
            return;
        // clear() and addItems() both move the current index, and each move would otherwise reach
        // the filter as if the user had chosen.
        const QSignalBlocker block(box);
        box->clear();
        box->addItems(items);
        // A value that is gone gives -1 from indexOf(), which becomes 0, the "All" entry.
        box->setCurrentIndex(std::max(0, int(items.indexOf(current))));
        if (box->currentIndex() == 0 && !current.isEmpty())
            emit box->currentIndexChanged(0);
    };
    QSet<QString> accounts, types;
    // Reads the book and not the filtered rows; otherwise choosing one account would remove the
    // others from the box. Empty values are left out because the filter reads an empty string as
    // any.
    for (const AlarmRow &r : m_book.rows()) {
        if (!r.account.isEmpty())
            accounts.insert(r.account);
        if (!r.type.isEmpty())
            types.insert(r.type);
    }
    fill(cboAccount, accounts);
    fill(cboType, types);
}

void AlarmsWindow::updateButtons()
{
    // Without a current row there is no code, and so nothing to acknowledge.
    btnAcknowledge->setEnabled(!currentCode().isEmpty());
    lblCount->setText(QStringLiteral("%1 shown, %2 in alarm, %3 not acknowledged")
                          .arg(m_filter.rowCount())
                          .arg(m_book.inAlarmCount())
                          .arg(m_book.unacknowledgedCount()));
}

QString AlarmsWindow::currentCode() const
{
    const QModelIndex current = m_table->currentIndex();
    return current.isValid() ? current.data(AlarmBook::CodeRole).toString() : QString();
}

bool AlarmsWindow::selectCode(const QString &code)
{
    // Looks only through the rows that pass the filter, so a booster that is in alarm but hidden
    // gives false.
    for (int r = 0; r < m_filter.rowCount(); ++r) {
        const QModelIndex i = m_filter.index(r, 0);
        if (i.data(AlarmBook::CodeRole).toString() == code) {
            // The current index is what currentCode() reads, so it is set along with the visible
            // selection.
            m_table->setCurrentIndex(i);
            m_table->selectRow(r);
            return true;
        }
    }
    return false;
}

void AlarmsWindow::showUnacknowledgedOnly(bool only)
{
    // Works through the controls, whose change signals update the filter, so the window displays
    // the conditions it applies.
    cboAccount->setCurrentIndex(0);
    cboType->setCurrentIndex(0);
    edtFilter->clear();
    cboAcknowledged->setCurrentIndex(only ? 1 : 0);
}

bool AlarmsWindow::acknowledgeCurrent()
{
    const QString code = currentCode();
    // The row is used only until the prompt opens. Alarms can change while the prompt is waiting,
    // which could leave this pointer dangling, so only the code is used afterwards.
    const AlarmRow *row = m_book.find(code);
    if (!row)
        return false;
    // Starts from the present note, so acknowledging again lets the operator edit it.
    QString note = row->ackNote;
    if (!Dialogs::instance().textInput(this, QStringLiteral("Acknowledge"),
                                       QStringLiteral("Note for the alarm of %1:").arg(row->name), note))
        return false;
    const QString who = operatorName ? operatorName() : QString();
    // Looks the code up again and gives false if the alarm cleared while the note was being typed.
    // An empty operator name is recorded as "?".
    return m_book.acknowledge(code, who, note.trimmed());
}

bool AlarmsWindow::exportCsv(const QString &path)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // export leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QString text = Csv::line(AlarmBook::csvHeader());
    // Exports what the table shows, in its present order and with hidden rows left out.
    for (int r = 0; r < m_filter.rowCount(); ++r) {
        // The filter's row number must be mapped back first: after sorting, row 0 of the table may
        // be row 5 of the book.
        const QModelIndex source = m_filter.mapToSource(m_filter.index(r, 0));
        text += Csv::line(AlarmBook::csvFields(m_book.rows().at(source.row())));
    }
    // A byte-order mark, so spreadsheets read the names as UTF-8.
    file.write("\xEF\xBB\xBF");
    file.write(text.toUtf8());
    // commit() also fails if an earlier write failed, so the result of each write() need not be
    // tested.
    return file.commit();
}

void AlarmsWindow::showEvent(QShowEvent *event)
{
    // Runs at every show, so column widths set by hand last only until the window is opened again.
    m_table->resizeColumnsToContents();
    QDialog::showEvent(event);
}
