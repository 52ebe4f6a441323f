#pragma once
#include <QScrollArea>
#include <QSize>

class QEvent;
class QShowEvent;

// The scroll area between a docking pane (or the main view) and its component host. While the
// pane has the room, the host fills it and nothing scrolls; where the pane is smaller than the
// least size of its panels, the host keeps that size and the pane scrolls. The dock area is asked
// for the host's sizes, so a pane takes the room that shows its panels whole; the frame may lower
// the least size the pane claims (SetMostLeast) where the screen has no room for all the panes'
// least sizes. The dock area asks again whenever the host's sizes change.
class ZRN_PaneScrollArea : public QScrollArea {
public:
    explicit ZRN_PaneScrollArea(QWidget* parent = nullptr);

    // The most the least size may be in each direction (below 0: the host's least size), no less
    // than what shows the scroll bars.
    void SetMostLeast(const QSize& most);
    const QSize& GetMostLeast() const { return m_most; }
    // The least size that shows the scroll bars.
    QSize GetScrollingSize() const;

    QSize sizeHint() const override;
    // The host's least size, lowered to the most set.
    QSize minimumSizeHint() const override;

protected:
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QSize m_most{-1, -1};
};
