#include "DevicePages.h"

#include "PageSpec.h"

TfrmStratt5::TfrmStratt5(QWidget *parent) : DevicePage(pageSpec("TfrmStratt5"), parent) {}
TfrmCorva5::TfrmCorva5(QWidget *parent) : DevicePage(pageSpec("TfrmCorva5"), parent) {}
TfrmDualStratt::TfrmDualStratt(QWidget *parent) : DevicePage(pageSpec("TfrmDualStratt"), parent) {}
TfrmTertraT::TfrmTertraT(QWidget *parent) : DevicePage(pageSpec("TfrmTertraT"), parent) {}
TfrmTertraA::TfrmTertraA(QWidget *parent) : DevicePage(pageSpec("TfrmTertraA"), parent) {}
TfrmTertraV::TfrmTertraV(QWidget *parent) : DevicePage(pageSpec("TfrmTertraV"), parent) {}
TfrmCorva7::TfrmCorva7(QWidget *parent) : DevicePage(pageSpec("TfrmCorva7"), parent) {}
TfrmFPublic::TfrmFPublic(QWidget *parent) : DevicePage(pageSpec("TfrmFPublic"), parent) {}
TfrmStratt7::TfrmStratt7(QWidget *parent) : DevicePage(pageSpec("TfrmStratt7"), parent) {}
TfrmFPublicNfpa::TfrmFPublicNfpa(QWidget *parent) : DevicePage(pageSpec("TfrmFPublicNfpa"), parent) {}
TfrmFPublicNfpa2::TfrmFPublicNfpa2(QWidget *parent) : DevicePage(pageSpec("TfrmFPublicNfpa2"), parent) {}
TfrmPublicDouble::TfrmPublicDouble(QWidget *parent) : DevicePage(pageSpec("TfrmPublicDouble"), parent) {}
TfrmEUCorva2::TfrmEUCorva2(QWidget *parent) : DevicePage(pageSpec("TfrmEUCorva2"), parent) {}
TfrmCorva5X::TfrmCorva5X(QWidget *parent) : DevicePage(pageSpec("TfrmCorva5X"), parent) {}
TfrmPublicPADouble::TfrmPublicPADouble(QWidget *parent) : DevicePage(pageSpec("TfrmPublicPADouble"), parent)
{
}
TfrmStratt8::TfrmStratt8(QWidget *parent) : DevicePage(pageSpec("TfrmStratt8"), parent) {}
TfrmSolvan::TfrmSolvan(QWidget *parent) : DevicePage(pageSpec("TfrmSolvan"), parent) {}
