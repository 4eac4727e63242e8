#pragma once

#include "fervaline_AutomatableEditElement.h"
#include <juce_events/juce_events.h>

namespace fervaline_engine
{

class Edit;
class AudioFilter;
class MenuModel;

//==============================================================================
/**
    The Edit's table of MIDI controller mappings: each row binds one incoming controller (a
    continuous controller, an RPN, an NRPN or channel pressure, on one channel) to one
    automatable parameter of the Edit, whose whole range the controller then sweeps.

    Controller ids are those MidiControllerParser makes: 0x10000 + n for controller n,
    0x20000 + number for an NRPN, 0x30000 + number for an RPN, 0x40000 for channel pressure; 0
    means no controller yet.

    Rows are learnt in the mappings editor (setLearntRow, then a controller moves) or in MIDI-learn
    mode (the user touches a parameter, then moves a controller). The rows are kept in parallel
    lists of equal length, saved as MAP children of the Edit's CONTROLLERMAPPINGS node. A row
    keeps its parameter's full path name, so that it finds the parameter again when the
    plug-in is made anew (undo), and keeps the path and owner id of a parameter that cannot be
    found (a plug-in missing on this machine, a name in another language), so that saving
    writes it back instead of losing it.

    Owned by the Edit. Message thread; the lock guards the lists while they are rebuilt or read
    for incoming controllers.
*/
class ParameterControlMappings  : public juce::ChangeBroadcaster,
                                  public juce::AsyncUpdater
{
public:
    explicit ParameterControlMappings (Edit&);
    ~ParameterControlMappings() override;

    //==============================================================================
    /** Rebuilds the table from a CONTROLLERMAPPINGS tree; a tree of another type leaves it
        empty. Each MAP binds the last parameter of the Edit (in the Edit's order) whose full
        path name is its "param" and whose owner's id is its "filterid" (the master volume and
        pan, and an empty "filterid", match by name alone). */
    void loadFrom (const juce::ValueTree& controllerMappings);

    /** Writes the rows that have a controller and a parameter (or a parameter's path name kept
        from loading) into the tree, replacing what it held; an unchanged table leaves the tree
        untouched. No undo. */
    void saveTo (juce::ValueTree& controllerMappings);

    /** Binds rows whose parameter has gone (or was never found) to the Edit's last parameter of
        the same full path name, or to none. The Edit calls it after each graph rebuild request. */
    void checkForDeletedParams();

    //==============================================================================
    /** One incoming controller message (value 0 to 1, channel 1 to 16). While MIDI learn is on
        for this Edit nothing moves and learning completes; otherwise every row of this
        controller and channel moves its parameter, as a change by the user (recorded while
        automation is written). A row being learnt in the editor takes the controller. */
    void handleMidiControllerMessage (float value, int controllerID, int channel);

    /** Completes learning (see handleMidiControllerMessage). */
    void handleAsyncUpdate() override;

    /** The row of this controller, channel and parameter, added when there is none. */
    int addMapping (int controllerID, int channel, AutomatableParameter&);

    /** Writes the last controller received into the row being learnt (appending the row when it
        is the editor's extra row) and, unless keepLearning, ends the learning. */
    void setLearntParam (bool keepLearning);

    /** Starts learning a row (the editor's extra row is getNumMappings()). */
    void setLearntRow (int row);
    int getLearntRow() const noexcept                   { return learntRow; }

    void removeMapping (int row);

    /** Removes the first row of the parameter; false when it has none. */
    bool removeParameterMapping (AutomatableParameter&);

    /** The channel and controller id of the parameter's first row; false (and both -1) when
        it has none. */
    bool getParameterMapping (AutomatableParameter&, int& channel, int& controllerID) const;

    struct Mapping
    {
        AutomatableParameter::Ptr parameter;
        int controllerID = 0, channel = 0;
    };

    /** A row's parameter (null when it has none, or its plug-in has gone), controller id and
        channel; 0 past the end. */
    Mapping getMapping (int row) const;

    /** The number of rows. */
    int getNumMappings() const noexcept                 { return controllerIDs.size(); }

    /** The full path name a row was bound by (or loaded with); empty past the end. */
    juce::String getParameterPathName (int row) const   { return parameterFullNames[row]; }

    //==============================================================================
    /** Shows the mappings editor (through the application's services) modally, with the
        learning state reset before and after. */
    void showMappingsEditor();

    /** The mappings of the application's active Edit, or null when there is none. */
    static ParameterControlMappings* getActiveEditMappings();

    /** The text of a controller on a channel: "Controller #7 (Volume (coarse)) [1]",
        "RPN #5 [2]", "NRPN #300 [1]", "Channel Pressure Controller#  [3]"; empty for an id
        below 0x10000. */
    static juce::String getControllerName (int controllerID, int channel);

    /** The last controller message heard; id 0 before any and after learning. */
    int getLastControllerID() const noexcept            { return lastControllerID; }
    int getLastControllerChannel() const noexcept       { return lastControllerChannel; }
    float getLastControllerValue() const noexcept       { return lastControllerValue; }

    //==============================================================================
    // The editor's rows, the parameter menu and filter mapping presets.

    /** The two texts of an editor row. */
    struct RowDescription
    {
        juce::String controllerText, parameterText;
    };

    /** The controller text ("Click here to choose a controller" without one; for the row being
        learnt "(Move a MIDI controller)" until a controller arrives, then its name, ": " and its
        value in percent) and the parameter text (the full path name, or "Choose Parameter..."). */
    RowDescription getRowDescriptions (int row) const;

    /** A parameter and the id of a menu item that stands for it (its own item or an "Add all
        parameters" item that covers it). */
    struct MenuItem
    {
        AutomatableParameter::Ptr parameter;
        int itemID = 0;
    };

    using MenuItemList = juce::Array<MenuItem>;

    /** The first ids of the preset entries, plus the entry's position; parameter items stay
        below saveFilterPresetBaseID. */
    static constexpr int saveFilterPresetBaseID = 50000, loadFilterPresetBaseID = 60000,
                         deleteFilterPresetBaseID = 70000, maxPresetEntries = 1000;

    /** Fills an empty menu and item list: "Load presets", "Save preset", "Delete presets", then
        the master plug-ins, the racks' and each track's (with its clips'), one sub-menu per
        plug-in with "Add all parameters". */
    void buildMenu (MenuModel&, MenuItemList&);

    /** Adds the parameters and groups under a node of a parameter tree (groups as sub-menus);
        every parameter also goes into the list with addAllID when that is not 0. */
    void addParametersToMenu (const AutomatableEditElement::AutomatableParameterTree::TreeNode&, MenuModel&,
                              MenuItemList&, int& itemCounter, int addAllID);

    /** Shows the parameter menu for a row: a parameter fills the row, "Add all parameters" the
        rows from there on (appending rows as needed, keeping the rows' controllers); the preset
        entries create, apply or delete presets. */
    void showMappingsListForRow (int row);

    /** The names of the stored presets, in stored order (newest first). */
    static juce::StringArray getFilterMappingPresetNames();

    /** Asks for a name and stores the mappings of the plug-in of "Save preset" entry k as a
        preset, first, replacing a preset of that name. */
    void createFilterMappingPreset (int entry);

    /** Appends the stored preset's rows for a plug-in of the Edit named as the preset's (the
        user picks one when there are several). */
    void applyFilterMappingPreset (int index);

    static void deleteFilterMappingPreset (int index);

private:
    //==============================================================================
    Edit& edit;

    // Parallel lists, one entry per row.
    juce::Array<int> controllerIDs, channels;
    juce::ReferenceCountedArray<AutomatableParameter> parameters;
    juce::StringArray parameterFullNames;
    juce::StringArray ownerIDs;     // the owner's id as text, for rows saved without their parameter

    int learntRow = -1, lastControllerID = 0, lastControllerChannel = 0;
    float lastControllerValue = 0.0f;

    juce::CriticalSection lock;

    /** True while the parameter's owner lives and is part of this Edit (a deleted plug-in's
        parameter may outlive it, held by a row). */
    bool isInEdit (const AutomatableParameter&) const;

    /** The row's parameter when it is in the Edit, else null. */
    AutomatableParameter* getLiveParameter (int row) const;

    void appendRow (int controllerID, int channel, AutomatableParameter*,
                    const juce::String& pathName, const juce::String& ownerID);
    void setRowParameter (int row, AutomatableParameter*);
    void appendBlankRowsUpTo (int row);
    int indexOfFirstRowFor (const AutomatableParameter*) const;
    void resetLearningState();

    /** A plug-in that owns a row's parameter, with its "Save preset" text. */
    struct PresetSource
    {
        juce::String text;
        AudioFilter* filter = nullptr;
    };

    /** The plug-ins of the rows' parameters, once each, sorted by text ignoring case. */
    juce::Array<PresetSource> getPresetSources() const;

    /** A sub-menu of the plug-in's parameters with "Add all parameters", when it has any. */
    void addFilterSubMenu (AudioFilter&, MenuModel&, MenuItemList&, int& itemCounter);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterControlMappings)
};

} // namespace fervaline_engine
