#pragma once
// The page objects (created once, kept for the run) and the registry lstTypeForm that maps
// equipment type N to entry N-1.

#include <QString>
#include <memory>
#include <vector>

class QWidget;
class Catalog;
class DevicePage;
struct TypeEntryDef;

class PageRegistry
{
public:
    // Creates the eighteen page objects; the pages that list catalog names read catalog.
    explicit PageRegistry(const Catalog &catalog);
    ~PageRegistry();

    // Appends the twenty entries in registry order (once; later calls do nothing).
    void LoadTypeForm();

    // Entry -> page; types 9/11 and 19/20 share one object.
    std::vector<DevicePage *> lstTypeForm;

    // The page of an entry; nullptr outside the registry.
    DevicePage *page(int entry) const;
    // The page of a type (two hexadecimal digits; "00", bad text or a type beyond the registry:
    // nullptr).
    DevicePage *pageOfType(const QString &type) const;
    // The first registered page whose root panel is showing, and its entry (-1 when none).
    DevicePage *showingPage() const;
    int showingEntry() const;
    // Every distinct page object, in registry order.
    const std::vector<std::unique_ptr<DevicePage>> &pages() const { return m_pages; }

    // What the type of an entry asks of its page; nullptr outside the registry.
    static const TypeEntryDef *entryDef(int entry);
    // The entry of the type answered by two pages (its ClassA page), -1 when none.
    static int classPagesEntry();

    // Hides the root panels of all pages.
    void hideAll();

private:
    std::vector<std::unique_ptr<DevicePage>> m_pages;
};

// The type number of a two-digit type text; 0 when it is not hexadecimal.
int TypeNumber(const QString &type);
