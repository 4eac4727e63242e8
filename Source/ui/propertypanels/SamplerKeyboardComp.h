#pragma once

#include <fervaline_engine/plugins/fervaline_SamplerFilter.h>
#include <fervaline_engine/selection/fervaline_Selectable.h>

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The sampler editor's 128-key keyboard: clicking a key plays it on the sampler through
    playNotes (the keys it holds are drawn in the held colour), and the key markers above it
    show the keys they are dragged to on it. An audio file dragged over it (from the desktop or
    the program's browsers) lights the key under it, or with Shift the keys from where Shift was
    pressed; dropped, it becomes a new sound over those keys.

    Owned by SamplerComponent; holds the sampler weakly. Message thread only.
*/
class SamplerKeyboardComp  : public juce::Component,
                             public juce::TooltipClient,
                             public juce::DragAndDropTarget,
                             public juce::FileDragAndDropTarget,
                             private juce::Timer
{
public:
    explicit SamplerKeyboardComp (fervaline_engine::SamplerFilter*);
    ~SamplerKeyboardComp() override;

    /** The key under a point of this component: the upper half holds the five black keys of
        each octave, the lower half the seven white ones; -1 outside the component. */
    int getNoteAt (juce::Point<int>) const;

    /** The x of a key's centre, in this component's coordinates. */
    float getNoteCentreX (int note) const;

    /** The keys drawn as held; repaints when they change. */
    void setShownKeys (const juce::BigInteger&);
    const juce::BigInteger& getShownKeys() const noexcept       { return shownKeys; }

    /** The key the mouse plays now, -1 for none. */
    int getPlayedKey() const noexcept                           { return playedKey; }

    /** Imports the file as a new sound over the lit keys (the key at the point when none),
        rooted at the file's own root note or else the middle of the range; then forgets the
        drag. False when nothing was added. */
    bool dropFile (const juce::File&, juce::Point<int>);

    juce::Colour heldKeyColour { juce::Colours::white }, blackKeyColour { juce::Colours::black };

    //==============================================================================
    juce::String getTooltip() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;

    bool isInterestedInFileDrag (const juce::StringArray&) override;
    void fileDragMove (const juce::StringArray&, int x, int y) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray&, int x, int y) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

private:
    fervaline_engine::SafeSelectable<fervaline_engine::SamplerFilter> sampler;
    juce::BigInteger shownKeys;
    juce::BigInteger hoverKeys;
    int playedKey = -1, anchorKey = -1, dragKey = -1;

    void playKey (int key);
    void warnIfNotHeard();
    void dragMovedTo (juce::Point<int>);
    void updateHoverKeys();
    void endDrag();
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerKeyboardComp)
};
