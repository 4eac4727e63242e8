#pragma once

#include "StripComponent.h"

#include <fervaline_engine/midi/fervaline_SelectedMidiEvents.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/playback/devices/fervaline_MidiInputDevice.h>

class CompEditor;
class MidiControllerEditorPanel;
class MidiNoteEditorPanel;
class MidiSysexEditorPanel;
class MidiVelocityEditorPanel;
class TakesButton;
class TrackComponent;
class TrackComponentHolder;
class WarningComponent;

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

    /** Shows the lower panel the tool status asks for and stacks the panels by the lane's
        proportions "midiVelocityHeight" and "midiControllerHeight". */
    void layoutEditorPanels();

    /** Shows the automation lane of the one selected note while the clip shows note automation;
        hides it otherwise. Followed on every change of the selection unless the lane follows
        the mouse instead. */
    void updateNoteAutomation (fervaline_engine::MidiNote*);

    MidiNoteEditorPanel* getNoteEditor() const noexcept             { return noteEditor.get(); }
    MidiVelocityEditorPanel* getVelocityEditor() const noexcept     { return velocityEditor.get(); }
    MidiControllerEditorPanel* getControllerEditor() const noexcept { return controllerEditor.get(); }
    MidiSysexEditorPanel* getSysexEditor() const noexcept           { return sysexEditor.get(); }

    /** The sign shown while the clip has more overlapping notes than its channels play, or null. */
    WarningComponent* getOverlapWarning() const noexcept            { return overlapWarning.get(); }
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

    /** A press this many pixels or fewer from the edit cursor goes to the lane, which drags the
        cursor; the panels hand on presses within 4 pixels of it. */
    static constexpr int cursorHandOverDistance = 8;
    bool isWithinCursorHandOver (int x) const;

    //==============================================================================
    /** Marks the strip as the one the user worked in last (step entry and step rests go to it). */
    void notePressTime();
    double getLastPressTime() const noexcept                        { return lastPressTime; }

    /** Step entry: while the editors show and step entry is on, the notes (a chord) are added
        at the edit cursor when it lies inside the clip, with the tool status's length, colour
        and velocity (or the played ones), the first of them selected; unless the transport
        plays, the cursor then moves to the end of that note. One undo step a chord. */
    void stepEnterNotes (const juce::Array<int>& notes, const juce::Array<int>& velocities);

    /** Step entry's rest: the edit cursor moves one note length on (not while playing). */
    void insertStepRest();

    /**
        The one listener of the process to the notes played on MIDI inputs: it hands them to the
        strip of the played track that the user pressed last, while step entry is on. The first
        strip makes it and the last one deletes it; it also keeps the list of live strips.
    */
    class StepEntryDispatcher  : private fervaline_engine::MidiInputDevice::MidiKeyChangeDispatcher::Listener
    {
    public:
        StepEntryDispatcher();
        ~StepEntryDispatcher() override;

        /** The live strips, oldest first. */
        juce::Array<MidiStrip*> strips;

    private:
        void keysPressed (fervaline_engine::AudioTrack&, const juce::Array<int>& notes,
                          const juce::Array<int>& velocities) override;
    };

    //==============================================================================
    /** The items of the menu a right-click on a note of the editor shows. */
    enum NoteMenuItem
    {
        deleteSelectedItem = 1,
        cutSelectedItem,
        copySelectedItem,
        addToSelectionItem,
        removeFromSelectionItem,
        showNoteAutomationItem
    };

    /** The note menu for a note: the edit commands and the selection changes while a
        selection of events exists, and the note-automation switch. */
    juce::PopupMenu createNoteMenu (const fervaline_engine::MidiNote&);

    /** Does what the chosen item of the note menu says (nothing for 0 or a note that went). */
    void performNoteMenuItem (int itemID, const juce::ValueTree& noteState);

    /** The strip's own loop drag runs before the base's gestures; a right-click on a note of
        the editor shows the note menu. */
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Expands the track (or takes it back); a short strip then shows the selection. */
    void mouseDoubleClick (const juce::MouseEvent&) override;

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

    /** While the clip shows its takes (and has more than one), the strip draws one row per
        take below the comp's row, and the comp editor lies over them in place of the editors. */
    bool isShowingTakesView() const;

    /** The comp editor over the take rows; null while the clip has no takes. */
    CompEditor* getCompEditor() const noexcept                      { return compEditor.get(); }
    void objectChanged() override;
    void selectionStatusChanged() override;
    void followSelectionWithNoteAutomation();
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void selectableObjectChanged (fervaline_engine::Selectable*) override;
    void selectableObjectAboutToBeDeleted (fervaline_engine::Selectable*) override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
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
    std::unique_ptr<MidiVelocityEditorPanel> velocityEditor;
    std::unique_ptr<MidiControllerEditorPanel> controllerEditor;
    std::unique_ptr<MidiSysexEditorPanel> sysexEditor;
    std::unique_ptr<WarningComponent> overlapWarning;
    std::unique_ptr<TakesButton> takesButton;
    std::unique_ptr<CompEditor> compEditor;
    TrackComponent* trackComponent = nullptr;
    LoopLengthDrag loopDrag;
    juce::Component::SafePointer<TrackItemHolder> pressHandedToLane;
    bool editorsShown = false, overLoopBoundary = false;
    double lastPressTime = 0.0;
    juce::SharedResourcePointer<StepEntryDispatcher> stepEntryDispatcher;

    bool shouldShowEditors() const;
    void updateCompEditor();
    int getTakesTop() const;
    double roundToSnapGrid (double beat, bool invertSnap, double adjustment, double noViewResult) const;
    void drawSequenceInParts (juce::Graphics&, const fervaline_engine::MidiList&);
    void paintTakes (juce::Graphics&);
    bool showNoteMenuAt (const juce::MouseEvent&);
    void updateOverlapWarning();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiStrip)
};

/** The live MIDI strip pressed last, of a clip on the track (any track for null); of strips
    pressed at the same time, the newest. Null when there is none. */
MidiStrip* findMidiStripForClip (const fervaline_engine::Track*);
