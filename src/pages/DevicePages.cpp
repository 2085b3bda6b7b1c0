#include "DevicePages.h"

#include "PageSpec.h"

TfrmStratt5::TfrmStratt5(QWidget *parent) : TDevicePage(pageSpec("TfrmStratt5"), parent) {}
TfrmCorva5::TfrmCorva5(QWidget *parent) : TDevicePage(pageSpec("TfrmCorva5"), parent) {}
TfrmDualStratt::TfrmDualStratt(QWidget *parent) : TDevicePage(pageSpec("TfrmDualStratt"), parent) {}
TfrmTertraT::TfrmTertraT(QWidget *parent) : TDevicePage(pageSpec("TfrmTertraT"), parent) {}
TfrmTertraA::TfrmTertraA(QWidget *parent) : TDevicePage(pageSpec("TfrmTertraA"), parent) {}
TfrmTertraV::TfrmTertraV(QWidget *parent) : TDevicePage(pageSpec("TfrmTertraV"), parent) {}
TfrmCorva7::TfrmCorva7(QWidget *parent) : TDevicePage(pageSpec("TfrmCorva7"), parent) {}
TfrmFPublic::TfrmFPublic(QWidget *parent) : TDevicePage(pageSpec("TfrmFPublic"), parent) {}
TfrmStratt7::TfrmStratt7(QWidget *parent) : TDevicePage(pageSpec("TfrmStratt7"), parent) {}
TfrmFPublicNfpa::TfrmFPublicNfpa(QWidget *parent) : TDevicePage(pageSpec("TfrmFPublicNfpa"), parent) {}
TfrmFPublicNfpa2::TfrmFPublicNfpa2(QWidget *parent) : TDevicePage(pageSpec("TfrmFPublicNfpa2"), parent) {}
TfrmPublicDouble::TfrmPublicDouble(QWidget *parent) : TDevicePage(pageSpec("TfrmPublicDouble"), parent) {}
TfrmEUCorva2::TfrmEUCorva2(QWidget *parent) : TDevicePage(pageSpec("TfrmEUCorva2"), parent) {}
TfrmCorva5X::TfrmCorva5X(QWidget *parent) : TDevicePage(pageSpec("TfrmCorva5X"), parent) {}
TfrmPublicPADouble::TfrmPublicPADouble(QWidget *parent) : TDevicePage(pageSpec("TfrmPublicPADouble"), parent)
{
}
TfrmStratt8::TfrmStratt8(QWidget *parent) : TDevicePage(pageSpec("TfrmStratt8"), parent) {}
TfrmSolvan::TfrmSolvan(QWidget *parent) : TDevicePage(pageSpec("TfrmSolvan"), parent) {}
