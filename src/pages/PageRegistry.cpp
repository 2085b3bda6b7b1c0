/*
 * Owns the page objects and finds them by equipment type, by registry entry or by which root panel
 * is showing. A type text becomes a number, the number less one an entry, and the entry a pointer
 * into the owned list. LoadTypeForm has to run first: until then the entry list is empty and the
 * lookups find no page.
 */
#include "PageRegistry.h"

#include "DevicePages.h"
#include "TfrmDIFrequency.h"

PageRegistry::PageRegistry()
{
    // kObjectOfEntry picks objects by their position here, so a page inserted in the middle would
    // shift the later types to the wrong object.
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
    m_pages.push_back(std::make_unique<TfrmDIFrequency>());
}

// Defined here because unique_ptr needs the complete DevicePage to delete the pages; the header
// only declares it.
PageRegistry::~PageRegistry() = default;

void PageRegistry::LoadTypeForm()
{
    if (!lstTypeForm.empty())
        return;
    // Page objects by position in m_pages: types 9 and 11 share TfrmStratt7 (8), types 19 and
    // 20 TfrmDIFrequency (17).
    static const int kObjectOfEntry[kEntries] = {0, 1,  2,  3,  4,  5,  6,  7,  8,  9,
                                                 8, 10, 11, 12, 13, 14, 15, 16, 17, 17};
    for (int object : kObjectOfEntry)
        lstTypeForm.push_back(m_pages[object].get());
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
