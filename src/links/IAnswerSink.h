#pragma once
// Where decoded answers of the selected booster go. The windows implement these and register
// with the device dispatch; the dispatch knows no window.

#include "PublicU.h"

#include <QString>

// A window that, while open or showing, takes every answer item before the pages do: the
// antenna-position window, the edit-booster window, the test panel.
class IAnswerConsumer
{
public:
    virtual ~IAnswerConsumer() = default;
    // True while the window is open (the test panel: while it is showing).
    virtual bool takesAnswers() const = 0;
    // One item of the answer, in order. The test panel compares the code with its code field.
    virtual void takeAnswerItem(const TCommPackInfo &item) = 0;
};

// The device pages of the main window's page area.
class IPageAnswerSink
{
public:
    virtual ~IPageAnswerSink() = default;
    // Tab index of PageControl1 of the first registered page whose root panel is showing;
    // -1 when that page has no PageControl1 or no page is showing.
    virtual int showingPageTab() const = 0;
    // "RF Type" (031F) of a type-20 booster arrived with this raw value: switch between the
    // pages of entries 15 and 19 (and the node data suffix in remote mode).
    virtual void type20PageSwitch(const QString &rawValue) = 0;
    // WindowValueShow into the first showing page with the items and the hide list ("pn" +
    // code for every item with an error text); nothing when no page is showing.
    virtual void showAnswer(const CommPackList &items, const QString &hideList) = 0;
};
