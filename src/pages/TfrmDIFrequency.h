#pragma once
// The frequency page of types 19 and 20: one tab per band with 32 filter channels, the hidden
// DIF State tab and the RF State tab with the usual status table.

#include "DevicePage.h"

class Catalog;
class QLineEdit;
class QPushButton;

class TfrmDIFrequency : public DevicePage
{
    Q_OBJECT
public:
    static constexpr int kEntry = 18;

    explicit TfrmDIFrequency(const Catalog &catalog, QWidget *parent = nullptr);

    QPushButton *btnDefaultValue = nullptr;
    QLabel *lblShowDIF = nullptr; // the small double-click target of the RF State tab

    // The channel spacing check, then the apply of the tab in front.
    void btnSet2Click() override;
    // The RF State heading target: toggles the offset column and empties its boxes.
    void Label74DblClick() override;
    void btnDefaultValueClick();
    void lblShowDIFDblClick();
    void PageControl1Change(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildBandTab(int band);
    void buildDifStateTab();
    void buildRfStateTab();
    QLineEdit *editByCode(int code) const;
    bool spacingAllowsSet();

    const Catalog &m_catalog;
};
