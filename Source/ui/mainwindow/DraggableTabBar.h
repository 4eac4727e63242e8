#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MainWindowContent;
class DragProxyButton;
class TabDragInfo;
class NewTabButton;
class TabBase;

//==============================================================================
/**
    The tab bar across the top of a main window: one button per tab of its content, drawn with
    the application's look, with the "+" button after the last tab. It is a drop target for
    dragged tabs (with a marker where the tab would go) and drops queued button removals on the
    message loop. The content also keeps a second one that never holds tabs, so that the strip's
    drop area reaches the right edge.

    Owned by its MainWindowContent. Message thread only.
*/
class DraggableTabBar  : public juce::TabbedButtonBar,
                         public juce::DragAndDropTarget,
                         private juce::AsyncUpdater
{
public:
    explicit DraggableTabBar (MainWindowContent& owner);
    ~DraggableTabBar() override;

    MainWindowContent& getOwner() const noexcept    { return owner; }
    NewTabButton& getNewTabButton() noexcept        { return *newTabButton; }

    /** The index of the first button whose centre lies right of x, else the number of buttons. */
    int indexForX (int x) const;

    /** Removes the button at the index on the next asynchronous update; an emptied bar then has
        its window removed. */
    void queueButtonRemoval (int index);

    /** Places the "+" button after the last button (no change while there are none). */
    void positionNewTabButton();

    /** Fades the "+" out while a tab is dragged, and back in after (100 ms). */
    void fadeNewTabButton (bool in);

    /** Keeps the window on the software renderer while its only tab may be dragged. The window
        offers no other renderer today, so this only checks. */
    void updateRendererGuard();

    bool isShowingDropMarker() const noexcept   { return showDropMarker; }
    int getDropInsertIndex() const noexcept     { return dropInsertIndex; }

    /** The x of the drop marker's centre while it shows. */
    int getDropMarkerX() const;

    /** The tab drag of a drag's description, or null. */
    static TabDragInfo* getTabDragInfo (const juce::var& description);

    /** The description of a tab drag (an Edit tab's NewClipDrag), else void. */
    static juce::var getTabDragDescription (const SourceDetails&);

    /** @internal */
    bool hitTest (int x, int y) override;
    /** @internal */
    void paintOverChildren (juce::Graphics&) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void childrenChanged() override;
    /** @internal */
    void childBoundsChanged (juce::Component*) override;
    /** @internal */
    void lookAndFeelChanged() override;
    /** @internal */
    void currentTabChanged (int, const juce::String&) override;
    /** @internal */
    juce::TabBarButton* createTabButton (const juce::String& name, int index) override;
    /** @internal */
    bool isInterestedInDragSource (const SourceDetails&) override;
    /** @internal */
    void itemDragEnter (const SourceDetails&) override;
    /** @internal */
    void itemDragMove (const SourceDetails&) override;
    /** @internal */
    void itemDragExit (const SourceDetails&) override;
    /** @internal */
    void itemDropped (const SourceDetails&) override;

private:
    /** Hears the mouse enter and leave the bar and its children. */
    struct HoverWatcher  : public juce::MouseListener
    {
        explicit HoverWatcher (DraggableTabBar& b) : bar (b) {}
        void mouseEnter (const juce::MouseEvent&) override  { bar.updateRendererGuard(); }
        void mouseExit (const juce::MouseEvent&) override   { bar.updateRendererGuard(); }
        DraggableTabBar& bar;
    };

    MainWindowContent& owner;
    std::unique_ptr<NewTabButton> newTabButton;
    HoverWatcher hoverWatcher { *this };
    juce::Array<int> pendingRemovals;
    bool showDropMarker = false, keptOffOpenGL = false;
    int dropInsertIndex = -1;
    float newTabButtonAlpha = 1.0f;

    void placeNewTabButton (juce::Rectangle<int>);
    void clearDropMarker (const SourceDetails&);
    void handleAsyncUpdate() override;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DraggableTabBar)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DraggableTabBar)
};

//==============================================================================
/**
    A tab's button: a click selects it; dragged 9 pixels or more it moves along its bar, or,
    pulled more than 30 pixels down or out of the bar (or the bar's only tab), takes its tab out
    into a floating preview that can be dropped on any window's strip or in empty space (a new
    window). A middle click closes a tab that has a close button; a double click renames an Edit
    tab's Edit in place.

    Owned by its bar. Message thread only.
*/
class DraggableTabButton  : public juce::TabBarButton,
                            private juce::AsyncUpdater
{
public:
    DraggableTabButton (const juce::String& name, DraggableTabBar& bar, MainWindowContent& content);
    ~DraggableTabButton() override;

    static constexpr int dragThreshold = 8;         // more than this is a drag
    static constexpr int dragOutDistance = 30;      // vertically, more than this leaves the bar

    DraggableTabBar& getBar() const noexcept        { return bar; }
    MainWindowContent& getContent() const noexcept  { return content; }
    DragProxyButton* getProxy() const noexcept      { return proxy.get(); }
    bool isDragging() const noexcept                { return dragging; }

    /** The tab was taken out of its content by a drag under way: the button stands for no tab. */
    bool isDetached() const;

    /** Deletes the floating snapshot, ending a tab drag as a drop outside every bar would. */
    void deleteProxy();

    class NameEditor;

    /** The in-place editor of the Edit's name while it shows, else null. */
    NameEditor* getNameEditor() const noexcept;
    juce::TextEditor* getNameTextEditor() const noexcept;
    void deleteNameEditorSoon();

    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDrag (const juce::MouseEvent&) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDoubleClick (const juce::MouseEvent&) override;
    /** @internal */
    bool keyPressed (const juce::KeyPress&) override;
    /** @internal */
    void paintButton (juce::Graphics&, bool, bool) override;
    /** @internal */
    int getBestTabLength (int depth) override;
    /** @internal */
    void lookAndFeelChanged() override;

private:
    DraggableTabBar& bar;
    MainWindowContent& content;
    std::unique_ptr<DragProxyButton> proxy;
    std::unique_ptr<NameEditor> nameEditor;
    juce::Component::SafePointer<TabBase> draggedTab;
    juce::Rectangle<int> boundsAtMouseDown;
    bool dragging = false, tabToldOfDrag = false;

    void startDragOut (const juce::MouseEvent&);
    void moveAlongBar (int dragDistanceX);
    void endDragSoon();
    void fadeNewTabButton (bool in);
    void handleAsyncUpdate() override;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DraggableTabButton)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DraggableTabButton)
};
