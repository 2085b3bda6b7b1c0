#pragma once
// Panel with docked children: each child's "align" decides where it goes when the panel is
// laid out, the way the page designs place their grid, heading and query/set bar.

#include <QFrame>
#include <QScrollArea>
#include <functional>

enum class TAlign { None, Top, Bottom, Left, Right, Client };

TAlign childAlign(const QWidget *child);
// Sets the child's docking and lays out its parent panel again.
void setChildAlign(QWidget *child, TAlign align);

class TPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TPanel(QWidget *parent = nullptr, const QString &name = QString(), int tag = 0);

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

// Scroll box: a scroll area whose content widget (the box) is a TPanel holding the rows.
class TScrollBox : public QScrollArea
{
    Q_OBJECT
public:
    explicit TScrollBox(QWidget *parent = nullptr, const QString &name = QString(), int tag = 0);

    TPanel *box() const { return m_box; }
    // Size the content needs; the box is never smaller, and never smaller than the viewport.
    void setContentWidth(int width);
    void setContentHeight(int height);
    int contentWidth() const { return m_contentWidth; }
    void fitBox();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    TPanel *m_box = nullptr;
    int m_contentWidth = 0;
    int m_contentHeight = 0;
};
