#pragma once

#include "fervaline_QuietControlSurface.h"
#include "../utilities/fervaline_MenuModel.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace fervaline_engine
{

class ParameterChangeHandler;

//==============================================================================
/**
    A control surface that the user makes out of any MIDI controller by binding incoming
    controller and note-on messages to actions (the rows): transport, options, the master,
    plug-in parameters, per-channel track controls, navigation and fader-bank moves. It needs a
    MIDI input and sends nothing back, so every feedback notification does nothing.

    Rows are learnt in the mappings editor or bound through the application's MIDI learn. All
    custom surfaces are saved together as the user setting "customMidiControllers"
    (MIDICUSTOMCONTROLSURFACES, one MIDICUSTOMCONTROLSURFACE per surface with "name",
    "eatsMidi", "channels", "parameters" and one MAPPING per row with "id", "channel",
    "function", "note"); one surface can be exported to and imported from a ".fvlnctrlr" file.

    Owned by its ExternalController. Message thread, apart from wantsMessage, which the MIDI
    input's thread asks: it reads an immutable snapshot of the rows, the learn row, the eat flag
    and whether an Edit is followed, swapped in whole by the message thread after each change.
*/
class CustomControlSurface  : public QuietControlSurface,
                              public juce::ChangeBroadcaster,
                              private juce::AsyncUpdater,
                              private juce::ChangeListener
{
public:
    /** Restores a saved surface; its name comes from the element. */
    CustomControlSurface (ExternalControllerManager&, const juce::XmlElement&);

    /** A new surface without rows; all custom surfaces are saved at once. */
    CustomControlSurface (ExternalControllerManager&, const juce::String& name);

    /** Leaves the surface list without saving. */
    ~CustomControlSurface() override;

    /** One surface for each saved in the user settings, in their order. */
    static std::vector<std::unique_ptr<CustomControlSurface>> createAllFromSettings (ExternalControllerManager&);

    /** Saves every custom surface that exists to the user settings. */
    static void saveAllSettings();

    //==============================================================================
    /** The stored numbers of the actions (MAPPING's "function"). Per-channel families add the
        channel (0-based) to their base, the parameter family the slot. */
    enum ActionID
    {
        play = 1,
        stop = 2,
        record = 3,
        home = 4,
        end = 5,
        rewind = 6,
        fastForward = 7,
        masterVolume = 8,
        masterPan = 9,
        markIn = 10,
        markOut = 11,
        automationRead = 12,
        nextMarker = 13,
        previousMarker = 14,
        nudgeLeft = 15,
        nudgeRight = 16,
        addMarker = 17,
        abort = 18,
        abortAndRestart = 19,
        jog = 20,
        jumpToMarkIn = 21,
        jumpToMarkOut = 22,
        automationRecord = 23,
        quickParam = 24,
        toggleBeatsSecondsMode = 50,
        toggleLoop = 51,
        togglePunch = 52,
        toggleClick = 53,
        toggleSnap = 54,
        toggleSlave = 55,
        toggleEtoE = 56,
        toggleScroll = 57,
        zoomIn = 100,
        zoomOut = 101,
        scrollTracksUp = 102,
        scrollTracksDown = 103,
        scrollTracksLeft = 104,
        scrollTracksRight = 105,
        zoomTracksIn = 106,
        zoomTracksOut = 107,
        toggleSelectionMode = 108,
        selectLeft = 109,
        selectRight = 110,
        selectUp = 111,
        selectDown = 112,
        bankLeft1 = 200,
        bankLeft4 = 201,
        bankLeft8 = 202,
        bankRight1 = 203,
        bankRight4 = 204,
        bankRight8 = 205,
        bankLeft16 = 206,
        bankRight16 = 207,
        bankLeft = 208,
        bankRight = 209,
        muteTrack = 1100,
        soloTrack = 1200,
        armTrack = 1300,
        selectTrack = 1400,
        auxTrack = 1500,
        paramTrack = 1600,
        panTrack = 1700,
        volTrack = 1800,
        selectClipInTrack = 1900,
        selectFilterInTrack = 2000,
        none = 9999
    };

    /** The first "Add all commands" menu id. */
    static constexpr int firstCommandGroupId = 50000;

    /** The action's name as the first custom surface's action list has it (for labels of
        MIDI-learn overlays); without a custom surface, as an eight-channel one would. */
    static juce::String getNameForActionID (int actionId);

    //==============================================================================
    /** One row: the message it listens to and the action it drives. */
    struct Mapping
    {
        int id = 0;         // 0x10000 + controller number; 0 for no controller
        int note = -1;      // -1 for no note
        int channel = 0;    // 1 .. 16
        int function = 0;   // the action; 0 for none

        bool operator== (const Mapping& o) const noexcept
        {
            return id == o.id && note == o.note && channel == o.channel && function == o.function;
        }
    };

    /** A row driving a target, as the MIDI-learn overlays list it. The controller, not its
        name, says whose row it is: two surfaces may have the same name. */
    struct MappingRecord
    {
        int targetId = 0;
        int id = 0, note = -1, channel = 0;
        juce::Colour colour;
        juce::String controllerName;
        const ExternalController* controller = nullptr;
    };

    /** The key the surface looks its rows up by, with the message's channel and value. */
    struct MessageKey
    {
        int key = 0;
        int channel = 0;    // 1 .. 16; 0 for a system message
        int value = 0;
    };

    /** key = 0x10000 + the first data byte, value = the second (0 where the message is too
        short to have one). */
    static MessageKey getMessageKey (const juce::MidiMessage&);

    /** One entry of the action table. */
    struct ActionFunction
    {
        juce::String name, group;
        int id = 0;
        int param = 0;      // the channel (0-based) of a per-channel action, the slot of a parameter one
        std::function<void (CustomControlSurface&, float value, int param)> handler;
    };

    //==============================================================================
    /** Reads the switches and counts and appends the element's MAPPING rows to the present ones. */
    void loadFromXml (const juce::XmlElement&);
    std::unique_ptr<juce::XmlElement> createXml() const;

    int getNumMappings() const noexcept             { return mappings.size(); }

    /** The row at the index, or null. */
    const Mapping* getMapping (int index) const noexcept    { return mappings[index]; }

    /** Appends a row. */
    void addMapping (const Mapping&);

    /** Replaces the row at the index (nothing when out of range). */
    void setMapping (int index, const Mapping&);

    /** Deletes the row at the index (nothing when out of range). */
    void removeMapping (int index);

    /** Deletes the last row that has exactly these four values; false when none has. */
    bool removeMapping (int targetId, int id, int note, int channel);

    /** Binds the action to the controller or note: the first row with the action gets them,
        or a new row is added. */
    void setMappingForAction (int actionId, int channel, int note, int controllerId);

    /** Appends a record for each row driving the target, from the last row to the first,
        coloured and named after the surface's controller; nothing without a controller. */
    void addMappingsForAction (int targetId, juce::Array<MappingRecord>&) const;

    //==============================================================================
    /** Rebuilds the action table and its menu for the current fader-channel count. */
    void loadFunctions();

    const std::vector<ActionFunction>& getActionFunctions() const noexcept  { return actionFunctions; }
    const MenuModel& getActionMenu() const noexcept     { return actionMenu; }

    /** The action ids an "Add all commands" menu id stands for, ascending (empty for none). */
    juce::Array<int> getCommandGroup (int menuId) const;

    /** The name of the first action with the id; empty for none. */
    juce::String getFunctionName (int actionId) const;

    //==============================================================================
    /** -1 while not learning. */
    int getLearnRow() const noexcept                { return learnRow; }

    /** Starts learning on the row (-1 stops) and forgets what was learnt. */
    void setLearnRow (int row);

    /** Writes what was learnt into the learn row (appending it when it is the empty row after
        the last); without keepLearning, learning stops. */
    void applyLearnedMapping (bool keepLearning);

    /** The action menu at the mouse for the row; the chosen action (or group) goes into it. */
    void showFunctionMenuForRow (int row);

    /** Applies a menu choice to the row: an action id, or an "Add all commands" id that writes
        its group into this row and the following ones. 0 changes nothing. */
    void applyMenuChoiceToRow (int row, int chosenId);

    /** The controller text and the action name shown for a row. */
    struct RowText { juce::String controller, action; };
    RowText getTextForRow (int row) const;

    static juce::String getControllerDescription (int controllerId, int channel);
    static juce::String getNoteDescription (int note, int channel);

    /** Opens the mappings editor, or says that the controller needs a MIDI input first. */
    void showMappingsEditor();

    /** Writes the surface's element to the file, replacing it only once the new one is whole. */
    bool exportSettings (const juce::File&);

    /** Replaces the rows with the file's, when it holds a readable surface; a file that does not
        leaves the rows alone. */
    bool importSettings (const juce::File&);

    /** The channel and parameter counts the settings panel sets (the action table follows). */
    void setNumFaderChannels (int);
    void setNumParameterControls (int);

    bool isSelectionModeOn() const noexcept         { return selectionMode; }

    //==============================================================================
    void acceptMidiMessage (const juce::MidiMessage&) override;

    /** MIDI input thread. */
    bool wantsMessage (const juce::MidiMessage&) override;
    bool eatsAllMessages() override                 { return eatsMidi; }
    bool canSetEatsAllMessages() override           { return true; }
    void setEatsAllMessages (bool) override;
    void aboutToBeDeleted() override;
    void currentEditChanged (EditViewState*, TransportControl*) override;

    /** Every message from the input is consumed when set. */
    bool eatsMidi = false;

    /** The "Add all commands" id the next group gets; only ever grows. */
    int getNextCommandGroupId() const noexcept      { return nextCommandGroupId; }

private:
    //==============================================================================
    struct Snapshot;
    class SurfaceList;
    friend class SurfaceList;

    juce::OwnedArray<Mapping> mappings;
    std::map<int, std::set<int>> commandGroups;
    int nextCommandGroupId = firstCommandGroupId;
    int learntNote = -1, learntControllerId = 0, learntChannel = 0;
    float learntValue = 0.0f;
    int learnRow = -1;
    std::vector<ActionFunction> actionFunctions;
    MenuModel actionMenu;
    bool selectionMode = true;
    juce::ReferenceCountedObjectPtr<SurfaceList> surfaceList;
    ParameterChangeHandler* watchedHandler = nullptr;
    std::atomic<std::shared_ptr<const Snapshot>> snapshot;

    void setBaseConfiguration();
    void registerInList();
    void updateSnapshot();
    void watchHandler (ParameterChangeHandler*);
    bool bindPendingLearnAction();

    void handleAsyncUpdate() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    class ActionTableBuilder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomControlSurface)
};

} // namespace fervaline_engine
