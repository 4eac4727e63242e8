/*
 * Shows the clipboard's items as list rows and turns gestures on them into clipboard or edit
 * changes. A row number is the clipboard's item number, looked up afresh on each use; the one
 * thing kept is the copy of a clip set held while its row is dragged. On release that copy goes to
 * the static pasteClipSetAt, which resolves the screen point to a window, a track and a time.
 * Drops run the other way: the drag's source fills the clipboard, whose change message then
 * refreshes the rows.
 */
#include "ClipboardContentsComponent.h"
#include "../StripWindow.h"
#include "../TrackComponentHolder.h"
#include "../../ColourVariables.h"
#include "../../workspace/DragSources.h"

#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>

namespace
{
    /** The component under the screen point in the front-most window there. Not the desktop's
        own search: while a drag runs, the drag's image is the window under the pointer, and the
        windows behind it then deny holding the point. */
    juce::Component* findComponentUnder (juce::Point<int> screenPosition)
    {
        auto& desktop = juce::Desktop::getInstance();

        // The desktop lists its windows back to front, so counting down meets the front-most
        // first.
        for (int i = desktop.getNumComponents(); --i >= 0;)
        {
            auto* window = desktop.getComponent (i);

            if (window == nullptr || ! window->isVisible() || ! window->getScreenBounds().contains (screenPosition))
                continue;

            // A window can contain the point in its bounds and still refuse it in its hit test;
            // the search then goes on to the window behind.
            if (auto* c = window->getComponentAt (window->getLocalPoint (nullptr, screenPosition)))
                return c;
        }

        return nullptr;
    }

    /** The clip set holding the item, or null. */
    const juce::XmlElement* findClipSetOfItem (int row)
    {
        auto* clipboard = fervaline_engine::Clipboard::getInstance();
        int firstItem = 0;
        // Rows count items while the clipboard stores entries, so the item number must first be
        // turned into the index of the entry that holds it.
        auto* entry = clipboard->getEntry (clipboard->findEntryForItem (row, firstItem));
        return entry != nullptr && entry->getTagName().equalsIgnoreCase ("CLIPSET") ? entry : nullptr;
    }
}

//==============================================================================
/** Follows the rows' mouse: a drag of a clip set's row, let go, pastes the set where it ends. */
class ClipboardContentsComponent::RowDragger  : public juce::MouseListener
{
public:
    // Listens to nested children too, because the presses land on the list's row components and
    // not on the list itself.
    explicit RowDragger (ClipboardContentsComponent& l)  : list (l)     { list.addMouseListener (this, true); }
    ~RowDragger() override                                              { list.removeMouseListener (this); }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        // Once a set is held, further movements of the same drag change nothing until mouseUp
        // releases it.
        if (draggedSet != nullptr || e.mods.isPopupMenu())
            return;

        // The event's position is relative to the row component that sent it; the row lookup needs
        // it relative to the list.
        auto p = e.getEventRelativeTo (&list).getPosition();
        auto* clipSet = findClipSetOfItem (list.getRowContainingPosition (p.x, p.y));

        if (clipSet == nullptr)
            return;

        // A copy: the clipboard may lose the entry before the release.
        draggedSet = std::make_unique<juce::XmlElement> (*clipSet);
        list.setMouseCursor (juce::MouseCursor::DraggingHandCursor);

        // The paste happens on release; the drag tells the window's other targets what passes.
        if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (&list))
        {
            // A single transparent pixel as drag image, so that just the cursor shows the drag.
            // The last argument of startDragging lets the drag reach other windows. Its
            // description differs from mediaDragDescription, so this list does not take its own
            // rows as a drop.
            juce::Image none (juce::Image::ARGB, 1, 1, true);
            container->startDragging (TRANS ("Clipboard"), &list, juce::ScaledImage (none), true);
        }
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (draggedSet == nullptr)
            return;

        // Moved out before pasting, so isDragging is already false while the paste runs and the
        // copy is freed however it ends.
        auto set = std::move (draggedSet);
        list.setMouseCursor (juce::MouseCursor::NormalCursor);
        // The screen position is used because the release may be over another window. Holding Alt
        // leaves the playhead where it is.
        pasteClipSetAt (*set, e.getScreenPosition(), ! e.mods.isAltDown());
    }

    bool isDragging() const noexcept        { return draggedSet != nullptr; }

private:
    ClipboardContentsComponent& list;
    std::unique_ptr<juce::XmlElement> draggedSet;
};

ClipboardContentsComponent::ClipboardContentsComponent()
{
    setModel (this);
    setRowHeight (20);
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);

    if (auto* clipboard = fervaline_engine::Clipboard::getInstance())
        clipboard->addChangeListener (this);

    rowDragger = std::make_unique<RowDragger> (*this);
}

ClipboardContentsComponent::~ClipboardContentsComponent()
{
    // Asks for the instance without creating one, so that closing the list at shut-down cannot
    // bring a deleted clipboard back.
    if (auto* clipboard = fervaline_engine::Clipboard::getInstanceWithoutCreating())
        clipboard->removeChangeListener (this);

    // The model is this object, and its ListBoxModel part is destroyed before the ListBox base;
    // detaching it keeps the base from calling into a dead model.
    setModel (nullptr);
}

juce::String ClipboardContentsComponent::getHeading (int numItems)
{
    return TRANS ("Clipboard") + " (" + juce::String (numItems) + " " + (numItems == 1 ? TRANS ("Item") : TRANS ("Items")) + ")";
}

juce::String ClipboardContentsComponent::getTooltip()
{
    return TRANS ("Shows the current contents of the clipboard") + "$clipboard";
}

int ClipboardContentsComponent::getNumRows()
{
    auto* clipboard = fervaline_engine::Clipboard::getInstance();
    return clipboard != nullptr ? clipboard->getNumItems() : 0;
}

void ClipboardContentsComponent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    auto* clipboard = fervaline_engine::Clipboard::getInstance();

    if (clipboard == nullptr || row < 0)
        return;

    if (selected)
        g.fillAll (mediaListHighlight);

    g.setColour (selected ? selectedRowText : textColour);
    g.setFont ((float) height * 0.6f);
    // Starts 10 pixels in and ends 2 short of the right edge: 10 + (width - 12) = width - 2.
    g.drawText (clipboard->getItemName (row), 10, 0, width - 12, height, juce::Justification::centredLeft, true);
}

juce::PopupMenu ClipboardContentsComponent::createRowMenu()
{
    juce::PopupMenu m;
    m.addItem (1, TRANS ("Remove item from clipboard"));
    m.addItem (2, TRANS ("Clear clipboard"));
    return m;
}

void ClipboardContentsComponent::handleRowMenuResult (int result, int row)
{
    auto* clipboard = fervaline_engine::Clipboard::getInstance();

    // The menu is asynchronous and the clipboard may have shrunk while it was open, so the row is
    // checked again against the present count.
    if (result == 1 && juce::isPositiveAndBelow (row, clipboard->getNumItems()))
        clipboard->removeItem (row);
    else if (result == 2)
        clipboard->clear();
}

void ClipboardContentsComponent::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        return;

    selectRow (row);
    // The callback captures the row number alone and calls a static method, so it does not need
    // the list to exist any more when the choice arrives.
    createRowMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (getComponentForRowNumber (row)),
                                   [row] (int result) { handleRowMenuResult (result, row); });
}

bool ClipboardContentsComponent::pasteClipSetOfRowAt (int row, juce::Point<int> screenPosition, bool movePlayheadToEnd)
{
    auto* clipSet = findClipSetOfItem (row);
    return clipSet != nullptr && pasteClipSetAt (*clipSet, screenPosition, movePlayheadToEnd);
}

bool ClipboardContentsComponent::pasteClipSetAt (const juce::XmlElement& set, juce::Point<int> screenPosition, bool movePlayheadToEnd)
{
    auto* clipboard = fervaline_engine::Clipboard::getInstance();
    const juce::XmlElement* clipSet = nullptr;

    // Looks for the first entry equal to the given set and stops there; with duplicates either one
    // serves, as their contents are the same. The comparison also demands the same attribute
    // order, which a copy keeps. From here on the clipboard's own entry is used, not the argument.
    for (int i = 0; clipboard != nullptr && i < clipboard->getNumEntries() && clipSet == nullptr; ++i)
        if (auto* entry = clipboard->getEntry (i); entry->isEquivalentTo (&set, false))
            clipSet = entry;

    auto* under = findComponentUnder (screenPosition);
    auto* holder = dynamic_cast<TrackComponentHolder*> (under);

    // The parent search starts above the component, so the cast before it is needed for a point
    // directly on the holder.
    if (holder == nullptr && under != nullptr)
        holder = under->findParentComponentOfClass<TrackComponentHolder>();

    auto* window = StripWindow::findFor (holder);

    // This test and the track test below come before the edit is touched, so a paste that returns
    // false leaves it unchanged.
    if (clipSet == nullptr || ! clipSet->getTagName().equalsIgnoreCase ("CLIPSET") || holder == nullptr || window == nullptr)
        return false;

    auto& view = window->getEditViewState();
    // One conversion gives both targets: y selects the track and x the time. With the holder's
    // left edge at screen x 300, a release at 420 pastes at xToTime (120).
    auto local = holder->getLocalPoint (nullptr, screenPosition);
    auto* track = view.getTrackAtY (local.y);

    if (track == nullptr)
        return false;

    auto& edit = window->getEdit();
    edit.startUndoTransactionTimer();
    edit.pasteClipSet (view, *clipSet, track, true, false, 0, movePlayheadToEnd, false, holder->xToTime (local.x));
    return true;
}

bool ClipboardContentsComponent::isDraggingRow() const noexcept
{
    return rowDragger->isDragging();
}

//==============================================================================
bool ClipboardContentsComponent::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString() == mediaDragDescription;
}

void ClipboardContentsComponent::itemDragEnter (const SourceDetails& details)
{
    dropHighlight = isInterestedInDragSource (details);
    repaint();
}

void ClipboardContentsComponent::itemDragExit (const SourceDetails&)
{
    dropHighlight = false;
    repaint();
}

void ClipboardContentsComponent::itemDropped (const SourceDetails& details)
{
    // Cleared before the checks, so that the early returns below cannot leave the frame on.
    dropHighlight = false;
    repaint();

    if (! isInterestedInDragSource (details) || details.sourceComponent == nullptr)
        return;

    auto* source = dynamic_cast<ClipboardDragSource*> (details.sourceComponent.get());

    // The drag may have started on a child of the object that can copy, so the immediate parent is
    // tried as well, but nothing further up.
    if (source == nullptr)
        if (auto* parent = details.sourceComponent->getParentComponent())
            source = dynamic_cast<ClipboardDragSource*> (parent);

    if (source != nullptr)
        source->copySelectionToClipboard();
}

void ClipboardContentsComponent::paintOverChildren (juce::Graphics& g)
{
    // Drawn over the children because the rows would cover a frame painted beneath them.
    if (dropHighlight)
    {
        g.setColour (red.withAlpha (0.5f));
        g.drawRect (getLocalBounds(), 1);
    }
}

void ClipboardContentsComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // updateContent picks up a new row count; the repaint is needed as well when the count stays
    // the same but the names differ, as when one item replaces another.
    updateContent();
    repaint();
}
