#pragma once
// Panel with docked children: each child's "align" decides where it goes when the panel is
// laid out, the way the page designs place their grid, heading and query/set bar.

#include <QFrame>
#include <QScrollArea>
#include <functional>

enum class DockAlign { None, Top, Bottom, Left, Right, Client };

DockAlign childAlign(const QWidget *child);
// Sets the child's docking and lays out its parent panel again.
void setChildAlign(QWidget *child, DockAlign align);

class DockPanel : public QFrame
{
    Q_OBJECT
public:
    explicit DockPanel(QWidget *parent = nullptr, const QString &name = QString(), int tag = 0);

    // Places the docked children: top ones from the top in order of their y, bottom ones from
    // the bottom, left/right likewise, then the client one in what is left. Hidden ones take
    // no room.
    void realign();
    // Height taken by the visible top-docked children.
    int dockedTopHeight() const;

    // Runs after every realign (the scroll box sizes its content from it).
    std::function<void()> afterRealign;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void childEvent(QChildEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_aligning = false;
};

// Scroll box: a scroll area whose content widget (the box) is a DockPanel holding the rows.
class ScrollBox : public QScrollArea
{
    Q_OBJECT
public:
    explicit ScrollBox(QWidget *parent = nullptr, const QString &name = QString(), int tag = 0);

    DockPanel *box() const { return m_box; }
    // Size the content needs; the box is never smaller, and never smaller than the viewport.
    void setContentWidth(int width);
    void setContentHeight(int height);
    int contentWidth() const { return m_contentWidth; }
    void fitBox();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    DockPanel *m_box = nullptr;
    int m_contentWidth = 0;
    int m_contentHeight = 0;
};
