/*
 * Gives the catalogue pages their constructors, which differ in nothing but the key they look up.
 * Each one hands its own class name to pageDef() and passes the resulting PageDef and the parent
 * to DevicePage, where the widgets get built.
 */
#include "DevicePages.h"

#include "PageDef.h"

// The key is a separate string literal: the compiler does not compare it with the class name, so
// renaming a class leaves the old key behind. Class name, literal and table entry have to be
// changed together.
TfrmStratt5::TfrmStratt5(QWidget *parent) : DevicePage(pageDef("TfrmStratt5"), parent) {}
TfrmCorva5::TfrmCorva5(QWidget *parent) : DevicePage(pageDef("TfrmCorva5"), parent) {}
TfrmDualStratt::TfrmDualStratt(QWidget *parent) : DevicePage(pageDef("TfrmDualStratt"), parent) {}
TfrmTertraT::TfrmTertraT(QWidget *parent) : DevicePage(pageDef("TfrmTertraT"), parent) {}
TfrmTertraA::TfrmTertraA(QWidget *parent) : DevicePage(pageDef("TfrmTertraA"), parent) {}
TfrmTertraV::TfrmTertraV(QWidget *parent) : DevicePage(pageDef("TfrmTertraV"), parent) {}
TfrmCorva7::TfrmCorva7(QWidget *parent) : DevicePage(pageDef("TfrmCorva7"), parent) {}
TfrmFPublic::TfrmFPublic(QWidget *parent) : DevicePage(pageDef("TfrmFPublic"), parent) {}
TfrmStratt7::TfrmStratt7(QWidget *parent) : DevicePage(pageDef("TfrmStratt7"), parent) {}
TfrmFPublicNfpa::TfrmFPublicNfpa(QWidget *parent) : DevicePage(pageDef("TfrmFPublicNfpa"), parent) {}
TfrmFPublicNfpa2::TfrmFPublicNfpa2(QWidget *parent) : DevicePage(pageDef("TfrmFPublicNfpa2"), parent) {}
TfrmPublicDouble::TfrmPublicDouble(QWidget *parent) : DevicePage(pageDef("TfrmPublicDouble"), parent) {}
TfrmEUCorva2::TfrmEUCorva2(QWidget *parent) : DevicePage(pageDef("TfrmEUCorva2"), parent) {}
TfrmCorva5X::TfrmCorva5X(QWidget *parent) : DevicePage(pageDef("TfrmCorva5X"), parent) {}
TfrmPublicPADouble::TfrmPublicPADouble(QWidget *parent) : DevicePage(pageDef("TfrmPublicPADouble"), parent) {}
TfrmStratt8::TfrmStratt8(QWidget *parent) : DevicePage(pageDef("TfrmStratt8"), parent) {}
TfrmSolvan::TfrmSolvan(QWidget *parent) : DevicePage(pageDef("TfrmSolvan"), parent) {}
