#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MainWindowContent;
class DraggableTabButton;
class DragProxyButton;
class TabBase;

//==============================================================================
/**
    The floating preview of a dragged tab's content: the tab itself, as a child, under the
    dragged button's snapshot, on the tab's colour.

    Owned by its DragProxyButton. Message thread only.
*/
class DragProxyWindow  : public juce::Component
{
public:
    DragProxyWindow (TabBase& tab, DragProxyButton& proxy, int offsetX);
    ~DragProxyWindow() override;

    int getOffsetX() const noexcept     { return offsetX; }

    /** Gives the tab back (no longer a child). */
    void releaseTab();

    /** Follows the proxy: top-left at (proxy x - offset, proxy bottom). */
    void followProxy();

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    juce::Component::SafePointer<TabBase> tab;
    DragProxyButton& proxy;
    int offsetX;
    juce::DropShadower shadower { juce::DropShadow (juce::Colours::black.withAlpha (0.5f), 10, {}) };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragProxyWindow)
};

//==============================================================================
/**
    One tab drag, handed to drop targets in the drag's description. Made when a tab leaves its
    bar: it takes the tab out of its content (the button stays until the drag ends) and places
    it at the end: on a bar's content (the target), back in its own window when that had only
    this tab, or in a new window at the preview's place.

    Held by the proxy and the drag container. Message thread only.
*/
class TabDragInfo  : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<TabDragInfo>;

    TabDragInfo (MainWindowContent& source, DragProxyButton& proxy, int tabIndex);
    ~TabDragInfo() override;

    /** Takes the tab of the proxy's button out of the source; false when there is none. */
    bool takeTabOut();

    /** The bar under the drag: its content and the x in that content's tab bar (-1: none). */
    void setTarget (MainWindowContent*, int xInTargetTabBar);

    /** Places the tab: on the target, else in its own hidden window or a new one. */
    void endDrag();

    /** Places the tab in the target content at the index (-1: by dropX) and moves that window. */
    void endDragForWindow (MainWindowContent& target, int insertIndex, juce::Point<int> windowPosition);

    /** Puts the tab back where it was, the source's previous tab current again. */
    void returnToSource();

    TabBase* getTab() const noexcept                    { return tab.getComponent(); }
    MainWindowContent* getSourceContent() const;
    MainWindowContent* getTargetContent() const;
    int getDropX() const noexcept                       { return dropX; }
    bool isFinished() const noexcept                    { return finished; }

    /** The tab is out of its content and not yet placed. */
    bool holdsTab() const noexcept                      { return tab != nullptr && ! handingOver; }

    /** An Edit tab's NewClipDrag, else void. */
    const juce::var& getDescription() const noexcept    { return description; }

private:
    juce::Component::SafePointer<MainWindowContent> sourceContent, targetContent;
    juce::Point<int> sourceWindowPosition;
    int sourceTabIndex, previousCurrentIndex;
    juce::Component::SafePointer<TabBase> tab;
    juce::Component::SafePointer<DragProxyButton> proxy;
    int dropX = -1;
    bool finished = false, handingOver = false;
    juce::var description;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabDragInfo)
};

//==============================================================================
/**
    The snapshot of a dragged tab button that follows the mouse, with the tab's preview under it
    once the tab has left its bar. Its end ends the tab drag it carries, so an Escape or a drop
    outside every bar places the tab as endDrag says.

    Owned by the dragged button. Message thread only.
*/
class DragProxyButton  : public juce::ImageComponent,
                         private juce::Timer
{
public:
    explicit DragProxyButton (DraggableTabButton& source);
    ~DragProxyButton() override;

    DraggableTabButton* getSourceButton() const noexcept    { return sourceButton.get(); }
    DragProxyWindow* getContentWindow() const noexcept      { return contentWindow.get(); }
    TabDragInfo* getDragInfo() const noexcept               { return dragInfo.get(); }
    juce::Rectangle<int> getStartScreenBounds() const noexcept  { return startScreenBounds; }

    /** How many proxies exist (a tab drag is under way while any does). */
    static int getNumLive() noexcept;

    /** Starts the tab drag: takes the tab out; true when a tab left. */
    bool startTabDrag (MainWindowContent&, int tabIndex);

    void createContentWindow (TabBase&, int offsetX);
    void deleteContentWindow();

    /** Moves by the offset from where the drag began: across only while no content window follows it. */
    void followDrag (juce::Point<int> offset);

private:
    juce::WeakReference<DraggableTabButton> sourceButton;
    juce::Rectangle<int> startScreenBounds;
    juce::Point<int> startMouse;
    std::unique_ptr<DragProxyWindow> contentWindow;
    TabDragInfo::Ptr dragInfo;

    // The button of a hidden window hears the mouse no more: the proxy follows it instead.
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragProxyButton)
};
