#include "PageRegistry.h"

#include "DevicePages.h"
#include "PageDef.h"
#include "TfrmDIFrequency.h"

#include <QLatin1StringView>

PageRegistry::PageRegistry(const Catalog &catalog)
{
    m_pages.push_back(std::make_unique<TfrmStratt5>());
    m_pages.push_back(std::make_unique<TfrmCorva5>());
    m_pages.push_back(std::make_unique<TfrmDualStratt>());
    m_pages.push_back(std::make_unique<TfrmTertraT>());
    m_pages.push_back(std::make_unique<TfrmTertraA>());
    m_pages.push_back(std::make_unique<TfrmTertraV>());
    m_pages.push_back(std::make_unique<TfrmCorva7>());
    m_pages.push_back(std::make_unique<TfrmFPublic>());
    m_pages.push_back(std::make_unique<TfrmStratt7>());
    m_pages.push_back(std::make_unique<TfrmFPublicNfpa>());
    m_pages.push_back(std::make_unique<TfrmFPublicNfpa2>());
    m_pages.push_back(std::make_unique<TfrmPublicDouble>());
    m_pages.push_back(std::make_unique<TfrmEUCorva2>());
    m_pages.push_back(std::make_unique<TfrmCorva5X>());
    m_pages.push_back(std::make_unique<TfrmPublicPADouble>());
    m_pages.push_back(std::make_unique<TfrmStratt8>());
    m_pages.push_back(std::make_unique<TfrmSolvan>());
    m_pages.push_back(std::make_unique<TfrmDIFrequency>(catalog));
}

// Defined here because unique_ptr needs the complete DevicePage to delete the pages; the header
// only declares it.
PageRegistry::~PageRegistry() = default;

void PageRegistry::LoadTypeForm()
{
    if (!lstTypeForm.empty())
        return;
    for (const TypeEntryDef &entry : typeEntries())
        for (const auto &p : m_pages)
            if (QLatin1StringView(p->metaObject()->className()) == QLatin1StringView(entry.page)) {
                lstTypeForm.push_back(p.get());
                break;
            }
}

const TypeEntryDef *PageRegistry::entryDef(int entry)
{
    const auto &entries = typeEntries();
    return entry >= 0 && entry < int(entries.size()) ? &entries[entry] : nullptr;
}

int PageRegistry::classPagesEntry()
{
    const auto &entries = typeEntries();
    for (int i = 0; i < int(entries.size()); ++i)
        if (entries[i].hasClassPages())
            return i;
    return -1;
}

DevicePage *PageRegistry::page(int entry) const
{
    if (entry < 0 || entry >= int(lstTypeForm.size()))
        return nullptr;
    return lstTypeForm[entry];
}

int TypeNumber(const QString &type)
{
    // Base 16: "0B" gives 11, which is entry 10 and so the TfrmStratt7 object.
    bool ok = false;
    const int n = type.toInt(&ok, 16);
    return ok ? n : 0;
}

DevicePage *PageRegistry::pageOfType(const QString &type) const
{
    const int n = TypeNumber(type);
    return n >= 1 ? page(n - 1) : nullptr;
}

DevicePage *PageRegistry::showingPage() const
{
    const int entry = showingEntry();
    return entry < 0 ? nullptr : lstTypeForm[entry];
}

int PageRegistry::showingEntry() const
{
    // An object shared by two types is found at its lower entry: with type 11 in front the answer
    // is 8, not 10.
    for (int i = 0; i < int(lstTypeForm.size()); ++i)
        if (lstTypeForm[i]->pnParam1 && !lstTypeForm[i]->pnParam1->isHidden())
            return i;
    return -1;
}

void PageRegistry::hideAll()
{
    for (const auto &p : m_pages)
        if (p->pnParam1)
            p->pnParam1->hide();
}
