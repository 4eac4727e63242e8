#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The list of what the application's clipboard holds, one row per item (a clip set counts its
    clips). It follows the clipboard's changes; a right click on a row offers to remove that
    item or to clear the clipboard; a row of a clip set dragged and let go over a track of an
    edit window pastes the whole set there (the set the row shows, if it is still on the
    clipboard then). Drops of project items ("__mediaclipdrag") copy them to the clipboard; while
    such a drag is over the list a red frame surrounds it.

    Owned by the panel or holder that shows it. Message thread only.
*/
class ClipboardContentsComponent  : public juce::ListBox,
                                    private juce::ListBoxModel,
                                    public juce::DragAndDropTarget,
                                    private juce::ChangeListener
{
public:
    ClipboardContentsComponent();
    ~ClipboardContentsComponent() override;

    /** The heading of a view of the clipboard: "Clipboard (n Items)", "Clipboard (1 Item)". */
    static juce::String getHeading (int numItems);

    /** The row's menu: "Remove item from clipboard" (1), "Clear clipboard" (2). */
    static juce::PopupMenu createRowMenu();

    /** Carries out the row menu's choice for the item; 0 (dismissed) does nothing. */
    static void handleRowMenuResult (int result, int row);

    /** Pastes the clip set that holds the row's item onto the track under the screen point, at
        the time there; the transport moves to the pasted clips' end unless told not to. False
        (nothing pasted) when the item is no clip set's or no track of an edit window is there. */
    static bool pasteClipSetOfRowAt (int row, juce::Point<int> screenPosition, bool movePlayheadToEnd);

    /** The same for a clip set (a copy taken when a drag began): pasted only while the clipboard
        still holds an equal entry, so a set the user removed or cleared meanwhile is not. */
    static bool pasteClipSetAt (const juce::XmlElement& clipSet, juce::Point<int> screenPosition, bool movePlayheadToEnd);

    /** The text of the project media list's drags, which this list takes. */
    static constexpr const char* mediaDragDescription = "__mediaclipdrag";

    bool isDropHighlighted() const noexcept                 { return dropHighlight; }

    /** A row is being dragged (from the first movement to the release). */
    bool isDraggingRow() const noexcept;

    //==============================================================================
    /** @internal */
    bool isInterestedInDragSource (const SourceDetails&) override;
    /** @internal */
    void itemDragEnter (const SourceDetails&) override;
    /** @internal */
    void itemDragExit (const SourceDetails&) override;
    /** @internal */
    void itemDropped (const SourceDetails&) override;
    /** @internal */
    void paintOverChildren (juce::Graphics&) override;

    /** @internal */
    juce::String getTooltip() override;

private:
    class RowDragger;
    std::unique_ptr<RowDragger> rowDragger;
    bool dropHighlight = false;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipboardContentsComponent)
};
