#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The process-wide state every MIDI editor follows: the current editing tool (the one tool
    all panels, the toolbar and the pop-out keyboard work with), the tool before it, and the
    step-entry option to take the velocities of incoming notes. Each setter that changes its
    value tells the listeners, the last registered first.

    So far the least the menus need: the new-note settings, the panel switches and the tool
    cursors join it with the MIDI editor panels.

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

    int getTool() const noexcept                    { return tool; }
    int getPreviousTool() const noexcept            { return previousTool; }

    /** Makes the tool current (one of Tool; others are ignored); the old one becomes the
        previous tool. */
    void setTool (int newTool);

    /** Goes back to the tool before the last change (a tool key held and let go). */
    void revertToPreviousTool()                     { setTool (previousTool); }

    bool getUseIncomingVelocities() const noexcept  { return useIncomingVelocities; }
    void setUseIncomingVelocities (bool);

    //==============================================================================
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void toolChanged (MidiToolStatus&, int /*newTool*/) {}
        virtual void toolPropertyChanged (MidiToolStatus&) = 0;
    };

    void addListener (Listener*);
    void removeListener (Listener*);

private:
    MidiToolStatus() = default;
    ~MidiToolStatus() override;

    juce::Array<Listener*> listeners;
    int tool = pencilTool, previousTool = pencilTool;
    bool useIncomingVelocities = false;

    static inline MidiToolStatus* instance = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiToolStatus)
};
