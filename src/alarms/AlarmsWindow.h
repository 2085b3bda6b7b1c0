#pragma once
// The "Alarms" window: the boosters in alarm, filtered and sorted, acknowledged with a note,
// exported as CSV. A double-click asks the main window to show the booster.

#include "AlarmFilter.h"

#include <QDialog>
#include <functional>

class AlarmBook;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

class AlarmsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit AlarmsWindow(AlarmBook &book, QWidget *parent = nullptr);

    // Who acknowledges (the logged-in operator).
    std::function<QString()> operatorName;
    // Where "Export CSV…" writes; default asks with a save dialog. Empty: cancelled.
    std::function<QString()> exportPath;

    AlarmFilter &filter() { return m_filter; }
    QTableView *table() const { return m_table; }
    // The code of the current row; empty without one.
    QString currentCode() const;
    bool selectCode(const QString &code);
    // Shows only unacknowledged rows (true) or every row (false), and the filter boxes say so.
    void showUnacknowledgedOnly(bool only);

    // Asks for a note and acknowledges the current row; false when there is none or cancelled.
    bool acknowledgeCurrent();
    // The shown rows in their shown order; false when the file cannot be written.
    bool exportCsv(const QString &path);

    QComboBox *cboAccount = nullptr;
    QComboBox *cboType = nullptr;
    QComboBox *cboAcknowledged = nullptr;
    QLineEdit *edtFilter = nullptr;
    QPushButton *btnAcknowledge = nullptr;
    QPushButton *btnExport = nullptr;
    QLabel *lblCount = nullptr;

signals:
    void boosterActivated(const QString &code);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshChoices();
    void updateButtons();

    AlarmBook &m_book;
    AlarmFilter m_filter;
    QTableView *m_table = nullptr;
};
