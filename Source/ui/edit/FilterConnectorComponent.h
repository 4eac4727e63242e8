#pragma once

#include <fervaline_engine/plugins/fervaline_AudioFilter.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine
{
    class Edit;
    class Track;
}

//==============================================================================
/**
    A drop point of a plug-in chain: the gap before, between or after the blocks where a
    dragged plug-in is put. It takes the mouse only while a plug-in is being dragged (so the
    blocks and the row under it get every other click), lights up with a gradient while a
    plug-in it would take is over it, and on the drop asks the drag for the plug-in and hands
    it to insertFilter.

    Owned by its chain (a chain holder, or a track row's plug-in area). Message thread only.
*/
class FilterConnectorComponent  : public juce::Component,
                                  public juce::DragAndDropTarget
{
public:
    /** track: whose chain it belongs to; null for the master chain. */
    FilterConnectorComponent (fervaline_engine::Edit&, fervaline_engine::Track*);
    ~FilterConnectorComponent() override;

    fervaline_engine::Edit& getEdit() const noexcept            { return edit; }
    fervaline_engine::Track* getTrack() const noexcept          { return track; }
    bool isShowingDragOver() const noexcept                     { return isDragOver; }

    /** Puts the dropped plug-in into the chain; select: make it the only selected object. */
    virtual void insertFilter (const fervaline_engine::AudioFilter::Ptr&, bool select) = 0;

    /** Whether a plug-in dragged over may be dropped here (a new one is not known yet: null). */
    virtual bool canAcceptFilter (fervaline_engine::AudioFilter*) = 0;

    /** True while a plug-in drag runs in the component's drag container with a mouse button
        held: the only time a connector takes the mouse. */
    static bool isPluginDragUnderWay (const juce::Component&);

    //==============================================================================
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

protected:
    fervaline_engine::Track* const track;
    fervaline_engine::Edit& edit;

private:
    bool isDragOver = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterConnectorComponent)
};
