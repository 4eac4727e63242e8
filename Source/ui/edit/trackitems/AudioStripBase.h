#pragma once

#include "StripComponent.h"

#include <fervaline_engine/audio_files/fervaline_SmartThumbnail.h>
#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>

namespace fervaline_engine { class WaveAudioClip; }

class CompEditor;
class MelodyneButton;
class TakesButton;

//==============================================================================
/**
    The lane component of an audio clip (a wave clip, or an edit clip playing another Edit): the
    clip's waveform from an engine SmartThumbnail (or a short message when the audio cannot be
    shown), drawn split into the parts in view and the parts covered by later clips of the track,
    with the grey shading beyond the source, the loop boundaries, the marker triangles and the
    fades. A loop boundary is a handle: dragging it changes the loop length (with Shift, Ctrl or
    Alt at the press it slips the loop contents instead), as one undo step. A double-click
    auditions the clip from the clicked point (the PreviewManager's strip preview), and dragging
    on scrubs it.

    Made by the TrackItemComponentManager for wave and edit clips. The takes, the comp editor,
    the fade handles, the plug-in blocks and the clip-effects editor are children that their own
    components fill in. Plug-ins and plug-in blocks dropped on the strip become clip plug-ins
    (up to five, of the kinds a clip takes). Message thread only.
*/
class AudioStripBase  : public StripComponent,
                        public juce::DragAndDropTarget
{
public:
    AudioStripBase (fervaline_engine::AudioClipBase&, fervaline_engine::SelectionManager&);
    ~AudioStripBase() override;

    fervaline_engine::AudioClipBase& getAudioClip() const noexcept      { return *clip; }

    /** Chooses what the strip shows: the waveform of the clip's playback file (its source while
        the takes are shown), or a message when the file cannot be read. */
    void updateThumbnail();

    fervaline_engine::SmartThumbnail* getThumbnail() const noexcept     { return thumbnail.get(); }
    const juce::String& getMessage() const noexcept                     { return message; }

    /** The index of the loop boundary within reach of x (4 pixels for a loop in seconds, 2 for
        one in beats), or -1; the loop start itself is never a handle. */
    int getLoopLineIndexAt (int x) const;

    /** The clip-relative time range under x0 .. x1, starting and ending on whole pixels of the
        lane; (0, 0) outside a lane. */
    juce::Range<double> getVisibleSourceRange (int x0, int x1) const;

    /** Draws the name (with the take number and render status) in the clip's palette colour. */
    void drawClipName (juce::Graphics&, const juce::String& name, bool withBackground, const juce::Path& icon);

    //==============================================================================
    /** Draws a thumbnail over the strip, the parts in view as selected, the covered parts not. */
    void drawThumbnail (juce::Graphics&, fervaline_engine::AudioClipBase&, fervaline_engine::FervalineThumbnail&,
                        juce::Rectangle<int> area, int y, int height);

    /** Draws the clip's audio for x0 <= x < x1 into rows y .. y + height, shifted by xOffset. */
    void drawWaveformSection (juce::Graphics&, fervaline_engine::AudioClipBase&, fervaline_engine::FervalineThumbnail&,
                              juce::Colour, int x0, int x1, int y, int height, int xOffset, bool drawLoopLines);

    /** One or two channels of a source range; a stereo thumbnail splits the area in two rows. */
    static void drawChannels (juce::Rectangle<int> area, juce::Graphics&, fervaline_engine::FervalineThumbnail&,
                              double sourceStart, double sourceEnd, bool leftOn, bool rightOn,
                              float gainLeft, float gainRight);

    virtual void drawMessage (juce::Graphics&, const juce::String&, juce::Rectangle<int>);
    virtual void drawFades (juce::Graphics&, fervaline_engine::AudioClipBase&, const juce::Rectangle<int>& area, float top);
    virtual void drawMarkers (juce::Graphics&, float top);
    virtual void drawLoopLines (juce::Graphics&, fervaline_engine::AudioClipBase&, int x0, int x1);
    virtual void drawBeatLoopLines (juce::Graphics&, fervaline_engine::AudioClipBase&, int x0, int x1);

    /** The colour of the waveform: uncovered parts are drawn as selected, covered ones not. */
    juce::Colour getWaveformColour (bool asSelected);

    static constexpr int minWidthForDrawing = 32;
    static constexpr int minWidthForHandles = 17;
    static constexpr double minLoopLength = 0.01;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursor() override;
    juce::String getTooltip() override;
    void updatePosition (TrackItemHolder&) override;
    void paintContentsInArea (juce::Graphics&, int x, int y, int width, int height) override;
    void selectionStatusChanged() override;
    void objectChanged() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override {}
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    bool isMouseOverLoopLine() const noexcept           { return mouseOverLoopLine; }
    bool isPreviewingClip() const noexcept              { return isPreviewing; }
    bool isHoldingTransport() const noexcept            { return transportHold != nullptr; }

    //==============================================================================
    /** Repaints the strip every 200 ms while the clip renders, and once after. */
    class StripRepainter  : public juce::Timer
    {
    public:
        explicit StripRepainter (AudioStripBase& s)  : strip (s) {}

        /** Starts the timer, or restarts its count when it runs. */
        void start()                                { startTimer (200); }
        void timerCallback() override;

    private:
        AudioStripBase& strip;
        JUCE_DECLARE_NON_COPYABLE (StripRepainter)
    };

    /** Drops the strip's clip-effects editor as soon as the clip's EFFECTS node goes. */
    class ClipEffectsDeleter  : private juce::ValueTree::Listener
    {
    public:
        explicit ClipEffectsDeleter (AudioStripBase&);
        ~ClipEffectsDeleter() override;

    private:
        void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int) override;

        AudioStripBase& strip;
        juce::ValueTree clipState;
        JUCE_DECLARE_NON_COPYABLE (ClipEffectsDeleter)
    };

    /** The clip-effects editor overlay (the editor's own component), or null; the strip owns it
        and drops it when the clip's effects are removed. */
    void setClipEffectsEditor (std::unique_ptr<juce::Component>);
    juce::Component* getClipEffectsEditor() const noexcept  { return clipEffectsEditor.get(); }

    StripRepainter& getRepainter() noexcept             { return *repainter; }

    //==============================================================================
    class FadeDragger;

    /** The fade handles (while the clip is selected), the takes button (while it has takes) and
        the Melodyne button (mode 5 on a strip over 80 x 40 pixels); null while absent. */
    FadeDragger* getFadeInDragger() const noexcept      { return fadeInDragger.get(); }
    FadeDragger* getFadeOutDragger() const noexcept     { return fadeOutDragger.get(); }
    TakesButton* getTakesButton() const noexcept        { return takesButton.get(); }
    MelodyneButton* getMelodyneButton() const noexcept  { return melodyneButton.get(); }

    /** The comp editor over a wave clip's takes view (hidden while the takes are not shown);
        null while the clip has no takes. */
    CompEditor* getCompEditor() const noexcept          { return compEditor.get(); }

    /** The plug-in blocks, one per clip plug-in in chain order. */
    const juce::OwnedArray<juce::Component>& getFilterComponents() const noexcept   { return filterComponents; }

    /** True when the blocks no longer show the clip's plug-ins in order. */
    bool filterComponentsNeedUpdate() const;

    /** Places the fade handles at the ends of the fades, swapped where the fades cross. */
    void positionFadeDraggers();

    static constexpr int fadeHandleSize = 8;

private:
    //==============================================================================
    fervaline_engine::AudioClipBase* clip;
    fervaline_engine::WaveAudioClip* waveClip;
    bool isDragOver = false, mouseOverLoopLine = false, isPreviewing = false;
    std::unique_ptr<FadeDragger> fadeInDragger, fadeOutDragger;
    std::unique_ptr<fervaline_engine::SmartThumbnail> thumbnail;
    std::unique_ptr<StripRepainter> repainter;
    juce::Range<double> lastClipRange, lastSourceRange;
    int loopLineIndex = -1;
    bool changeLoopLength = false;
    double timeAtMouseDown = 0.0;
    std::unique_ptr<fervaline_engine::TransportControl::ScopedRebuildHold> transportHold;
    juce::String message;
    juce::Array<double> markerTimes;
    juce::OwnedArray<juce::Component> filterComponents;
    std::unique_ptr<TakesButton> takesButton;
    std::unique_ptr<MelodyneButton> melodyneButton;
    std::unique_ptr<CompEditor> compEditor;
    juce::OwnedArray<fervaline_engine::SmartThumbnail> takeThumbnails;
    juce::Array<juce::int64> takeHashes;
    std::unique_ptr<juce::Component> clipEffectsEditor;
    std::unique_ptr<ClipEffectsDeleter> clipEffectsDeleter;

    /** Makes the clip-effects editor once the clip's effect list exists. */
    void makeClipEffectsEditorIfNeeded();
    void updateClipEffectsDisplayTime();

    double mouseXToItemTime (int x) const;
    double snapLoopTime (double itemTime, const juce::ModifierKeys&) const;
    /** The audition of a double-click drag: the strip preview plays the time under the mouse
        while it is over the strip, and goes when the drag leaves. */
    void previewAt (const juce::MouseEvent&);
    void dragLoopLine (const juce::MouseEvent&);
    bool showsTakes() const;
    void updateCompEditor();
    void layOutCompEditor();
    void updateTakeThumbnails();
    /** The comp's lane and one lane per take, under the comp editor. */
    void paintTakes (juce::Graphics&, juce::Rectangle<int> area, int top, int top0, int contentHeight);
    void updateFilterComponents();
    void layOutFilterComponents();
    /** Adds a dropped plug-in to the clip, or says in a bubble why the clip refuses it. */
    void addDroppedFilter (const fervaline_engine::AudioFilter::Ptr&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioStripBase)
};
