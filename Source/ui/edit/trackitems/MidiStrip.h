#pragma once

#include "StripComponent.h"

#include <fervaline_engine/midi/fervaline_SelectedMidiEvents.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>

class MidiNoteEditorPanel;
class TrackComponent;
class TrackComponentHolder;

//==============================================================================
/**
    The lane component of a MIDI clip. A short strip is a thumbnail of the clip: its notes as
    thin bars at their pitch, its controller values and sysex events as vertical lines, the loop
    boundaries and the name. A strip at least 181 pixels high (of a clip that is not grouped)
    becomes the in-lane MIDI editor: it makes and stacks the editor panels, owns the selection
    of MIDI events they edit, and offers them the conversions between clip beats and its x, the
    snapping and the selection services.

    Made by the TrackItemComponentManager for MIDI clips. Message thread only.
*/
class MidiStrip  : public StripComponent
{
public:
    MidiStrip (fervaline_engine::MidiClip&, fervaline_engine::SelectionManager&);
    ~MidiStrip() override;

    fervaline_engine::MidiClip& getMidiClip() const noexcept        { return *clip; }

    /** The lowest strip that shows the editors. */
    static constexpr int minHeightForEditors = 181;

    /** A strip no wider shows no controller or sysex lines. */
    static constexpr int minWidthForEvents = 65;

    /** The top band of the thumbnail that the notes keep clear of (the name and the bar). */
    static constexpr int thumbnailTop = 19;

    //==============================================================================
    /** A clip beat position (from the content start; with relativeToLoop, from the loop start
        of a looping clip) as the strip's x. */
    double beatToX (double beat, bool relativeToLoop) const;
    float beatToXFloat (double beat, bool relativeToLoop) const     { return (float) beatToX (beat, relativeToLoop); }
    int beatToXInt (double beat, bool relativeToLoop) const         { return juce::roundToInt (beatToX (beat, relativeToLoop)); }

    /** The inverse of beatToX. */
    double xToBeat (int x, bool relativeToLoop) const;

    //==============================================================================
    /** Makes (or deletes) the editor panels. */
    void setEditorsShown (bool);
    bool areEditorsShown() const noexcept                           { return editorsShown; }

    /** Stacks the panels by the lane's proportions "midiVelocityHeight" and
        "midiControllerHeight". */
    void layoutEditorPanels();

    MidiNoteEditorPanel* getNoteEditor() const noexcept             { return noteEditor.get(); }
    TrackComponent* getTrackComponent() const noexcept              { return trackComponent; }

    //==============================================================================
    /** Told after the strip moved in its lane or the note range scrolled. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void stripViewChanged() = 0;
    };

    void addListener (Listener* l)                                  { listeners.add (l); }
    void removeListener (Listener* l)                               { listeners.remove (l); }
    void notifyViewChanged();

    //==============================================================================
    // The selection of MIDI events the editors edit ("selected": a manager holds it and it
    // holds the event).

    /** The selection, made on first use. */
    fervaline_engine::SelectedMidiEvents& getSelectedEvents();
    fervaline_engine::SelectedMidiEvents* getSelectedEventsIfMade() const noexcept   { return selectedEvents.get(); }

    bool hasSelectedNotes() const;
    int getNumSelectedNotes() const;
    juce::Array<fervaline_engine::MidiNote*> getSelectedNotes() const;
    bool isNoteSelected (const fervaline_engine::MidiNote*) const;
    void selectNote (fervaline_engine::MidiNote*, bool addToSelection);
    void deselectNote (fervaline_engine::MidiNote*);
    void deleteNote (fervaline_engine::MidiNote*, juce::UndoManager*);

    int getSysexEventIndex (const fervaline_engine::MidiSysexEvent*) const;
    fervaline_engine::MidiSysexEvent* getSysexEvent (int index) const;
    void selectSysexEvent (int index, bool addToSelection);

    /** A clip beat on the view's snap grid (nearest line; halfway goes to the earlier line)
        when the view snaps and invertSnap is off, or it does not and invertSnap is on; never
        below 0. 0 outside a lane. */
    double snapBeat (double beat, bool invertSnap) const;

    /** The same, rounding down to the line at or before the beat; the beat itself outside a lane. */
    double snapBeatDown (double beat, bool invertSnap) const;

    /** Pastes the clipboard's first "MIDINOTES" entry into the current take: the earliest note
        at the edit cursor (at the middle of the strip when the cursor lies outside it), on the
        snap grid while the view snaps, the others at their distances from it; the pasted notes
        end up selected, as one undo step. False without a lane or such an entry (the selection
        is then left alone). */
    bool pasteFromClipboard();

    /** The strip that shows the clip in the rows of the holder, or null. */
    static MidiStrip* findStripFor (TrackComponentHolder&, const fervaline_engine::MidiClip&);

    /** Stops the guide notes the editors started on the clip's track. */
    void turnOffGuideNotes();

    /** The loop boundary k (1, 2, ...) within 2 pixels of x, or -1; never the loop start. */
    int findLoopBoundaryAt (int x) const;

    //==============================================================================
    /**
        A drag of a looping clip's boundary k, from the press to the release. Without Shift,
        Ctrl or Alt at the press it changes the loop length so that boundary k follows the mouse;
        with one of them it shifts the loop window through the contents. The whole drag is one
        undo step: the press begins a transaction and each step undoes the one before.
    */
    struct LoopLengthDrag
    {
        /** Starts a drag when the press is on a boundary of a strip wider than 16 pixels. */
        bool begin (MidiStrip&, const juce::MouseEvent&);
        void drag (MidiStrip&, const juce::MouseEvent&);
        void end (MidiStrip&);

        bool isActive() const noexcept      { return boundaryIndex >= 0; }

        double startTime = 0.0;
        int boundaryIndex = -1;
        bool changeLength = false;
    };

    /** The shortest loop a drag leaves, in seconds. */
    static constexpr double minLoopLength = 0.01;

    /** The strip's own loop drag runs before the base's gestures. */
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    //==============================================================================
    /** Draws a sequence as a thumbnail: notes as 2-pixel bars at their pitch (128 rows in the
        height), controller values and sysex events as vertical lines, each kind filled in one
        call. Times are seconds from the clip's start; x 0 is startTime, shifted by xOffset. */
    static void drawMidiSequenceNotes (juce::Colour noteColour, juce::Colour eventColour,
                                       float top, float width, float height,
                                       double startTime, double endTime,
                                       fervaline_engine::MidiClip&, bool drawEvents, juce::Graphics&,
                                       const fervaline_engine::MidiList& sequence, float xOffset);

    //==============================================================================
    void updatePosition (TrackItemHolder&) override;
    void paintContentsInArea (juce::Graphics&, int x, int y, int width, int height) override;
    void changeToSelectable() override;
    void selectionStateChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void selectableObjectChanged (fervaline_engine::Selectable*) override;
    void selectableObjectAboutToBeDeleted (fervaline_engine::Selectable*) override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void mouseMove (const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursor() override;
    juce::String getTooltip() override;

    bool isMouseOverLoopBoundary() const noexcept                   { return overLoopBoundary; }

private:
    //==============================================================================
    juce::ListenerList<Listener> listeners;
    fervaline_engine::MidiClip* clip;
    std::unique_ptr<fervaline_engine::SelectedMidiEvents> selectedEvents;
    std::unique_ptr<MidiNoteEditorPanel> noteEditor;
    TrackComponent* trackComponent = nullptr;
    LoopLengthDrag loopDrag;
    bool editorsShown = false, overLoopBoundary = false;

    bool shouldShowEditors() const;
    double roundToSnapGrid (double beat, bool invertSnap, double adjustment, double noViewResult) const;
    void drawSequenceInParts (juce::Graphics&, const fervaline_engine::MidiList&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiStrip)
};
