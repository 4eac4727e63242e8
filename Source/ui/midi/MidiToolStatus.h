#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine
{
    class MidiNote;
    class SelectedMidiEvents;
    class SelectionManager;
}

//==============================================================================
/**
    The process-wide state every MIDI editor follows: the current editing tool (the one tool
    all panels, the toolbar and the pop-out keyboard work with) and the tool before it, the
    settings of new notes (velocity, length, colour), the controller type the controller panel
    shows, the panel switches, step entry, and the tool cursors. Each setter that changes its
    value tells the listeners, the last registered first.

    The note setters that take a selection manager also change the selected notes of that
    manager (through the Edit's undo manager), so the toolbar edits both at once.

    Made on first use, deleted at shut-down. Message thread only.
*/
class MidiToolStatus  : private juce::DeletedAtShutdown
{
public:
    /** The status, made on the first call. */
    static MidiToolStatus& getInstance();

    /** The status when it exists, else null. */
    static MidiToolStatus* getInstanceWithoutCreating() noexcept    { return instance; }

    enum Tool
    {
        selectTool = 0,
        pencilTool = 1,
        eraserTool = 2,
        lineTool = 3
    };

    /** The controller-type codes beyond the 128 control-change numbers. */
    enum ControllerType
    {
        programChangeType = 4097,
        noteVelocitiesType = 4099,
        aftertouchType = 4100,
        pitchWheelType = 4101,
        sysexType = 4102,
        channelPressureType = 4103
    };

    /** Ticks of a beat in the note-length setting. */
    static constexpr int ticksPerBeat = 960;

    //==============================================================================
    int getTool() const noexcept                    { return tool; }
    int getPreviousTool() const noexcept            { return previousTool; }

    /** Makes the tool current (one of Tool; others are ignored); the old one becomes the
        previous tool, and the mouse cursor follows at once. */
    void setTool (int newTool);

    /** Goes back to the tool before the last change (a tool key held and let go). */
    void revertToPreviousTool()                     { setTool (previousTool); }

    //==============================================================================
    int getVelocity() const noexcept                { return velocity; }
    int getNoteLength() const noexcept              { return noteLength; }
    double getNoteLengthBeats() const noexcept      { return noteLength / (double) ticksPerBeat; }
    int getColour() const noexcept                  { return colour; }

    /** Sets the new-note value and the same on every selected note of the manager. */
    void setVelocity (fervaline_engine::SelectionManager&, int newVelocity);
    void setNoteLength (fervaline_engine::SelectionManager&, int ticks);
    void setColour (fervaline_engine::SelectionManager&, int colourIndex);

    /** Takes velocity, length, colour and aftertouch note from a picked note (null: nothing). */
    void setFromNote (const fervaline_engine::MidiNote*);

    //==============================================================================
    int getControllerType() const noexcept          { return controllerType; }
    void setControllerType (int);

    /** The display name of the controller type. */
    juce::String getControllerTypeName() const;

    int getProgramChangeBank() const noexcept       { return programChangeBank; }
    void setProgramChangeBank (int);                // 0..15
    int getAftertouchNote() const noexcept          { return aftertouchNote; }
    void setAftertouchNote (int);                   // 0..127

    //==============================================================================
    bool getShowVelocities() const noexcept         { return showVelocities; }
    bool getShowControllers() const noexcept        { return showControllers; }

    /** The two lower panels share one place: showing one hides the other. */
    void setShowVelocities (bool);
    void setShowControllers (bool);

    bool getPlayGuideNotes() const noexcept         { return playGuideNotes; }

    /** Also kept in the user setting "playMidiGuideNotes". */
    void setPlayGuideNotes (bool);

    bool getStepEntry() const noexcept              { return stepEntry; }
    void setStepEntry (bool);

    bool getUseIncomingVelocities() const noexcept  { return useIncomingVelocities; }
    void setUseIncomingVelocities (bool);

    //==============================================================================
    const juce::MouseCursor& getPencilCursor() const noexcept   { return pencilCursor; }
    const juce::MouseCursor& getEraserCursor() const noexcept   { return eraserCursor; }

    /** The first selected object of the manager that is a MIDI-event selection, or null. */
    static fervaline_engine::SelectedMidiEvents* getSelectedEvents (fervaline_engine::SelectionManager&);

    /** The colour of a note colour index (1..4; any other index is the default orange). */
    static juce::Colour getNoteColour (int index);

    //==============================================================================
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void toolChanged (MidiToolStatus&, int /*newTool*/) {}
        virtual void toolPropertyChanged (MidiToolStatus&) = 0;
    };

    void addListener (Listener*);
    void removeListener (Listener*);

    /** Calls toolPropertyChanged on every listener, the last first; a listener may remove
        itself or others meanwhile. */
    void notifyListeners();

private:
    MidiToolStatus();
    ~MidiToolStatus() override;

    juce::ListenerList<Listener> listeners;
    int velocity = 96, noteLength = 4 * ticksPerBeat, controllerType = 7;
    int programChangeBank = 0, aftertouchNote = 0;
    int tool = pencilTool, previousTool = pencilTool, colour = 0;
    bool showVelocities = false, showControllers = false, playGuideNotes = true;
    bool stepEntry = false, useIncomingVelocities = false;
    juce::MouseCursor pencilCursor, eraserCursor;

    static inline MidiToolStatus* instance = nullptr;

    template <typename Type>
    bool change (Type& field, Type newValue);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiToolStatus)
};
