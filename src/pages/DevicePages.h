/*
 * Declares one DevicePage subclass per catalogue entry, so that a page type can be created by its
 * class. The subclasses add no state and override nothing; what sets one apart is the PageDef its
 * constructor fetches. Handlers, named parts and signals are inherited, so shared behaviour is
 * changed in DevicePage and a page's rows or columns in its definition.
 */
#pragma once
// The device-type pages built from the catalogue tables (the frequency page has its own file).

#include "DevicePage.h"

// Q_OBJECT gives the class its own meta-object, so className() and qobject_cast can tell this page
// from its siblings although their members are the same.
class TfrmStratt5 : public DevicePage
{
    Q_OBJECT
public:
    // The parent is handed on unchanged; explicit keeps a QWidget pointer from turning into a page
    // by itself.
    explicit TfrmStratt5(QWidget *parent = nullptr);
};

class TfrmCorva5 : public DevicePage
{
    Q_OBJECT
public:
    explicit TfrmCorva5(QWidget *parent = nullptr);
};

class TfrmDualStratt : public DevicePage
{
    Q_OBJECT
public:
    explicit TfrmDualStratt(QWidget *parent = nullptr);
};

class TfrmTertraT : public DevicePage
{
    Q_OBJECT
public:
    explicit TfrmTertraT(QWidget *parent = nullptr);
};

class TfrmTertraA : public DevicePage
{
    Q_OBJECT
public:
    explicit TfrmTertraA(QWidget *parent = nullptr);
};

class TfrmTertraV : public DevicePage
{
    Q_OBJECT
public:
    explicit TfrmTertraV(QWidget *parent = nullptr);
};

class TfrmCorva7 : public DevicePage
{
    Q_OBJECT
public:
    explicit TfrmCorva7(QWidget *parent = nullptr);
};

class TfrmFPublic : public DevicePage
{
    Q_OBJECT
public:
    explicit TfrmFPublic(QWidget *parent = nullptr);
};

class TfrmStratt7 : public DevicePage
{
    Q_OBJECT
public:
    explicit TfrmStratt7(QWidget *parent = nullptr);
};

class TfrmFPublicNfpa : public DevicePage
{
    Q_OBJECT
public:
    explicit TfrmFPublicNfpa(QWidget *parent = nullptr);
};

class TfrmFPublicNfpa2 : public DevicePage
{
    Q_OBJECT
public:
    explicit TfrmFPublicNfpa2(QWidget *parent = nullptr);
};

class TfrmPublicDouble : public DevicePage
{
    Q_OBJECT
public:
    explicit TfrmPublicDouble(QWidget *parent = nullptr);
};

class TfrmEUCorva2 : public DevicePage
{
    Q_OBJECT
public:
    explicit TfrmEUCorva2(QWidget *parent = nullptr);
};

class TfrmCorva5X : public DevicePage
{
    Q_OBJECT
public:
    explicit TfrmCorva5X(QWidget *parent = nullptr);
};

class TfrmPublicPADouble : public DevicePage
{
    Q_OBJECT
public:
    explicit TfrmPublicPADouble(QWidget *parent = nullptr);
};

class TfrmStratt8 : public DevicePage
{
    Q_OBJECT
public:
    explicit TfrmStratt8(QWidget *parent = nullptr);
};

class TfrmSolvan : public DevicePage
{
    Q_OBJECT
public:
    explicit TfrmSolvan(QWidget *parent = nullptr);
};
