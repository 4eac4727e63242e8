#pragma once

#include "DragToCreateButton.h"
#include "ui/plugins/FilterDragSource.h"

//==============================================================================
/**
    The item panel's new-plug-in button: its drag carries a NewFilterDragSource, which a track's
    plug-in connectors and empty plug-in areas take as they take a type from the plug-in
    selector, except that the drop asks the user which plug-in to make. While it drags, the mixer
    area is shown (and hidden again at release when the button showed it). A right click, or a
    click with shift, ctrl or alt, opens the window's plug-in selector; a plain click explains.

    Made by the item panel. Message thread only.
*/
class NewFilterGenerator  : public DragToCreateButton
{
public:
    NewFilterGenerator();
    ~NewFilterGenerator() override;

    /** The drag starts once the rounded distance reaches this many pixels. */
    static constexpr int pluginDragThreshold = 3;

    /** Whether the mixer area was shown by this press's drag. */
    bool hasShownMixerArea() const noexcept             { return shownMixerArea; }

    void paint (juce::Graphics&) override;
    juce::MouseCursor getMouseCursor() override;

    //==============================================================================
    /** The drag of the new-plug-in button: a drop asks for the plug-in through the plug-in
        chooser of the kind the place takes. */
    class NewFilterDragSource  : public FilterDragSource
    {
    public:
        /** The chosen plug-in (its automation following tempo when that option is on); null
            without allowCopy or when nothing was chosen. */
        fervaline_engine::AudioFilter::Ptr getFilter (fervaline_engine::Edit&, int kind, bool allowCopy) override;
        bool isCopying() override                       { return true; }
        bool asksWhichPlugin() const override           { return true; }
    };

    /** While a copying plug-in drag runs in the container of a showing component, the copy
        cursor; else the dragging hand. */
    static juce::MouseCursor getDragCursor (juce::Component&);

protected:
    juce::var createDragDescription() override;
    bool isFarEnoughToDrag (const juce::MouseEvent&) const override;
    void dragStarting() override;
    void dragEnded() override;
    void clickedWithoutDrag (const juce::MouseEvent&) override;

private:
    bool shownMixerArea = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewFilterGenerator)
};
