/*
 * Carries a tab out of its bar and into another bar, back home, or into a window of its own. The
 * DragProxyButton floats a picture of the tab button, its TabDragInfo takes the tab from the
 * source content and holds it, and a DragProxyWindow previews the tab below the picture. Between
 * takeTabOut() and endDragForWindow() the tab belongs to no content, so each drag has to end in a
 * hand-over; destroying the proxy triggers one if none has happened.
 */
#include "TabDrag.h"
#include "DraggableTabBar.h"
#include "MainWindow.h"
#include "MainWindowContent.h"
#include "WindowManager.h"
#include "TabBase.h"
#include "EditTab.h"
#include "TabWithMenu.h"

#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

namespace
{
    constexpr int desktopFlags = juce::ComponentPeer::windowIsTemporary
                               | juce::ComponentPeer::windowIgnoresMouseClicks
                               | juce::ComponentPeer::windowIgnoresKeyPresses;
    constexpr int followIntervalMs = 30;

    // Raised and lowered by the proxy's constructor and destructor, and read through getNumLive().
    int liveProxies = 0;

    DraggableTabBar* findBarAt (juce::Point<int> screenPosition)
    {
        // The component hit may be the bar itself or something inside it; the parent search below
        // starts one level up, so the bar needs its own test.
        auto* c = juce::Desktop::getInstance().findComponentAt (screenPosition);

        if (auto* bar = dynamic_cast<DraggableTabBar*> (c))
            return bar;

        return c != nullptr ? c->findParentComponentOfClass<DraggableTabBar>() : nullptr;
    }
}

//==============================================================================
DragProxyWindow::DragProxyWindow (TabBase& t, DragProxyButton& p, int offset)
    : tab (&t), proxy (p), offsetX (juce::jlimit (0, juce::jmax (0, t.getWidth() - p.getWidth()), offset))
{
    // Desktop::findComponentAt() passes over a component that refuses clicks, so findBarAt() can
    // see the bar beneath the preview.
    setInterceptsMouseClicks (false, false);
    setSize (juce::jmax (1, t.getWidth()), juce::jmax (1, t.getHeight()));
    addAndMakeVisible (t);
    addToDesktop (desktopFlags);
    shadower.setOwner (this);
    followProxy();
    setVisible (true);
    setAlwaysOnTop (true);
}

DragProxyWindow::~DragProxyWindow()
{
    // The window only borrows the tab, so it lets go of it and does not delete it.
    releaseTab();
}

void DragProxyWindow::releaseTab()
{
    if (auto* t = tab.getComponent())
        removeChildComponent (t);

    tab = nullptr;
}

void DragProxyWindow::followProxy()
{
    // offsetX is the proxy's place along the preview, limited so that the proxy stays within the
    // tab's width: a tab 800 wide and a button 120 wide allow 0 to 680. With the proxy at x = 500
    // and an offset of 200, the preview starts at 300.
    setTopLeftPosition (proxy.getX() - offsetX, proxy.getBottom());
}

void DragProxyWindow::paint (juce::Graphics& g)
{
    g.fillAll (tab != nullptr ? tab->getTabColour() : TabBase::commonTabColour());
}

void DragProxyWindow::resized()
{
    if (auto* t = tab.getComponent())
        t->setBounds (getLocalBounds());
}

//==============================================================================
TabDragInfo::TabDragInfo (MainWindowContent& source, DragProxyButton& p, int buttonIndex)
    : sourceContent (&source),
      sourceWindowPosition (source.getOwner().getPosition()),
      sourceTabIndex (buttonIndex),
      previousCurrentIndex (source.getTabBar().getCurrentTabIndex()),
      proxy (&p)
{
}

bool TabDragInfo::takeTabOut()
{
    auto* source = sourceContent.getComponent();
    auto* button = proxy != nullptr ? proxy->getSourceButton() : nullptr;

    // A button no longer in its bar stands for no tab: the drag then carries nothing.
    if (source == nullptr || button == nullptr || source->getTabBar().indexOfTabButton (button) < 0)
        return false;

    // Button and tab indices are separate numberings, hence the conversion. From here on this
    // object is responsible for the tab.
    tab = source->takeTab (source->tabIndexForButton (button->getIndex()));

    if (tab == nullptr)
        return false;

    // The offset is measured from the content's left edge: a proxy at 340 over a content starting
    // at 100 gives 240, so the preview first appears in line with the source.
    proxy->createContentWindow (*tab, proxy->getScreenX() - source->getScreenX());
    proxy->toFront (false);
    source->getTabBar().resized();

    // Only an Edit tab with a valid item id can also be dropped as a new clip; other tabs get no
    // description.
    if (auto* editTab = dynamic_cast<EditTab*> (tab.getComponent()))
        if (auto id = editTab->getProjectItemID(); id.isValid())
            description = TabWithMenu::makeNewClipDragDescription ({ id });

    return true;
}

TabDragInfo::~TabDragInfo()
{
    // A drag dropped without a hand-over gets one more chance to place its tab.
    if (tab != nullptr && ! finished)
        endDrag();

    // Nowhere to go (no window manager): the tab goes rather than leaking.
    if (tab != nullptr && ! finished)
    {
        fervaline_engine::logError ("a dragged tab found no window and was closed");
        delete tab.getComponent();
    }
}

MainWindowContent* TabDragInfo::getSourceContent() const   { return sourceContent.getComponent(); }
MainWindowContent* TabDragInfo::getTargetContent() const   { return targetContent.getComponent(); }

void TabDragInfo::setTarget (MainWindowContent* target, int x)
{
    // The position counts only together with a target, in the coordinates of that target's tab
    // bar; without one it is -1.
    targetContent = target;
    dropX = target != nullptr ? x : -1;
}

// Chooses where the tab lands: in the target if one is set and still alive, else in the source
// window if this was its only tab, else in a new window. If no window can be made, the tab stays
// held and the destructor deals with it.
void TabDragInfo::endDrag()
{
    if (auto* target = targetContent.getComponent(); target != nullptr && ! target->isBeingDeleted())
    {
        // Passing the target's present position keeps that window where it is.
        endDragForWindow (*target, -1, target->getOwner().getPosition());
        return;
    }

    if (finished || tab == nullptr)
        return;

    juce::Point<int> position;

    // The preview's left edge with the proxy's top, so that the window appears where the user saw
    // the preview.
    if (proxy != nullptr)
        position = { proxy->getX() - (proxy->getContentWindow() != nullptr ? proxy->getContentWindow()->getOffsetX() : 0),
                     proxy->getY() };

    auto* source = sourceContent.getComponent();

    // The dragged button is still counted in the bar, so fewer than two means the window had no
    // other tab: the window itself moves instead of a second one being opened.
    if (source != nullptr && ! source->isBeingDeleted() && source->getTabBar().getNumTabs() < 2)
    {
        endDragForWindow (*source, -1, position);
        return;
    }

    // The new window is made where it goes: one made at its default place first would show
    // there and then jump.
    auto area = juce::Rectangle<int> (1500, 1020);

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        area = display->userArea;

    auto size = MainWindow::getDefaultBounds (area, {});
    juce::XmlElement state ("WINDOW");
    state.setAttribute ("bounds", size.withPosition (position).toString());

    if (auto* manager = WindowManager::getInstance())
        if (auto* window = manager->createNewWindow (&state, false))
            endDragForWindow (*window->getContent(), -1, position);
}

void TabDragInfo::endDragForWindow (MainWindowContent& target, int insertIndex, juce::Point<int> windowPosition)
{
    // Lets the hand-over happen once: later calls, such as the one from the proxy's destructor,
    // find the drag finished.
    if (finished || tab == nullptr)
        return;

    auto* sourceButton = proxy != nullptr ? proxy->getSourceButton() : nullptr;
    auto name = sourceButton != nullptr ? sourceButton->getButtonText() : juce::String ("TEMP_NAME");

    // The preview has to release the tab before the target adopts it as a child.
    if (proxy != nullptr)
        proxy->deleteContentWindow();

    auto* source = sourceContent.getComponent();

    if (source != nullptr && source->isBeingDeleted())
        source = nullptr;

    // Back in its own window the tab takes up its old button again; in another window it gets none
    // from here.
    auto* existingButton = &target == source ? sourceButton : nullptr;

    // -1 stands for "where it was dropped"; returnToSource() gives the index itself.
    if (insertIndex == -1)
        insertIndex = target.getTabBar().indexForX (dropX);

    auto* placed = tab.getComponent();
    handingOver = true;
    target.addTab (placed, name, insertIndex, existingButton);

    auto& window = target.getOwner();
    window.setTopLeftPosition (windowPosition);
    target.setCurrentTab (placed);
    window.setVisible (true);

    if (! window.isOnDesktop())
        window.addToDesktop (window.getDesktopWindowStyleFlags());

    window.toFront (true);

    // Cleared because the target now has the tab; the destructor would otherwise try to place or
    // delete it.
    tab = nullptr;
    finished = true;

    // The old button stayed in the source bar during the drag, so it goes only now that the tab
    // lives elsewhere.
    if (&target != source && source != nullptr && sourceButton != nullptr)
        source->getTabBar().queueButtonRemoval (sourceButton->getIndex());
    else if (source != nullptr)
        source->refreshTabButtons();
}

void TabDragInfo::returnToSource()
{
    auto* source = sourceContent.getComponent();

    if (source == nullptr)
        return;

    // Undoes the drag: the tab goes back to its old index and the window to its old position.
    // Since the hand-over makes the returned tab current, the earlier choice is restored
    // afterwards, if that index still exists.
    targetContent = nullptr;
    endDragForWindow (*source, sourceTabIndex, sourceWindowPosition);

    if (juce::isPositiveAndBelow (previousCurrentIndex, source->getTabBar().getNumTabs()))
        source->getTabBar().setCurrentTabIndex (previousCurrentIndex);
}

//==============================================================================
int DragProxyButton::getNumLive() noexcept      { return liveProxies; }

DragProxyButton::DragProxyButton (DraggableTabButton& source)
    : sourceButton (&source),
      startScreenBounds (source.getScreenBounds()),
      startMouse (juce::Desktop::getMousePosition())
{
    ++liveProxies;

    auto scale = 1.0f;

    // The picture is taken at the display's scale, so that it stays sharp on a high-density
    // screen.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (startScreenBounds.getPosition()))
        scale = (float) display->scale;

    setImage (source.createComponentSnapshot (source.getLocalBounds(), true, scale), juce::RectanglePlacement::centred);

    // Hidden only after the snapshot, so the picture still shows it; the destructor brings it
    // back.
    if (auto* extra = source.getExtraComponent())
        extra->setVisible (false);

    source.repaint();
    setBounds (startScreenBounds);
    setInterceptsMouseClicks (false, false);
    addToDesktop (desktopFlags);
    setAlwaysOnTop (true);
    setVisible (true);
}

DragProxyButton::~DragProxyButton()
{
    stopTimer();
    --liveProxies;

    if (auto* source = sourceButton.get())
    {
        if (auto* extra = source->getExtraComponent())
            extra->setVisible (true);

        source->repaint();
    }

    // Ends the drag as a drop outside every bar would, unless a bar already took the tab.
    if (auto info = std::move (dragInfo))
        info->endDrag();

    // Comes last because endDrag() reads the preview's offset; after a hand-over the window is
    // already gone and this does nothing.
    deleteContentWindow();
}

bool DragProxyButton::startTabDrag (MainWindowContent& content, int buttonIndex)
{
    // One proxy carries one drag. False means that this call started none.
    if (dragInfo != nullptr)
        return false;

    TabDragInfo::Ptr info (new TabDragInfo (content, *this, buttonIndex));

    // Set first: while it takes the tab out, the button already stands for no tab.
    dragInfo = info;

    if (! info->takeTabOut())
    {
        // Without this the destructor would try to end a drag that carries no tab.
        dragInfo = nullptr;
        return false;
    }

    startTimer (followIntervalMs);
    return true;
}

void DragProxyButton::createContentWindow (TabBase& tab, int offsetX)
{
    tab.setVisible (true);
    contentWindow = std::make_unique<DragProxyWindow> (tab, *this, offsetX);
}

void DragProxyButton::deleteContentWindow()
{
    if (contentWindow != nullptr)
        contentWindow->releaseTab();

    contentWindow = nullptr;
}

void DragProxyButton::followDrag (juce::Point<int> offset)
{
    // Until a tab has been taken out, the picture slides only along the bar: an offset of (40, 25)
    // moves it by (40, 0).
    if (contentWindow == nullptr)
        offset.y = 0;

    setTopLeftPosition (startScreenBounds.getPosition() + offset);

    if (contentWindow != nullptr)
        contentWindow->followProxy();
}

// Takes over following the mouse while the source button is being dragged but is not showing, for
// instance because its window is hidden.
void DragProxyButton::timerCallback()
{
    auto* source = sourceButton.get();

    // After the button's own mouse-up the drag ends on the message loop, not here.
    if (source == nullptr || source->isShowing() || ! source->isDragging())
        return;

    auto mouse = juce::Desktop::getMousePosition();
    followDrag (mouse - startMouse);

    // Asks the system for the buttons' present state, as the usual modifiers depend on mouse
    // events having arrived.
    if (juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown())
        return;

    // Let go: a bar under the mouse takes the tab, else it lands where the preview is.
    if (dragInfo != nullptr)
    {
        if (auto* bar = findBarAt (mouse))
            dragInfo->setTarget (&bar->getOwner(), bar->getOwner().getTabBar().getLocalPoint (nullptr, mouse).x);
    }

    // The destructor ends the drag with the target set by then, so no member may be used after
    // this call.
    source->deleteProxy();      // deletes this
}
