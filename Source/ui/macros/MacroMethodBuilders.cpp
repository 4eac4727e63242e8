/*
 * Fills the tables that tie each script method name to the function that does the work. Each
 * builder returns a fresh map for one call signature, and MacroClass keeps the results as its
 * members. Functions whose signature already fits are stored directly; the others are wrapped in a
 * lambda that fixes an argument, passes a value on or turns a result into a var. The map a name is
 * put in decides how many script values it accepts and how they are converted, so moving an entry
 * to another builder changes how scripts must call it.
 */
#include "MacroMethodBuilders.h"
#include "EditElementActions.h"
#include "IdentifierActions.h"
#include "InsertActions.h"
#include "NamedActions.h"
#include "FreezeActions.h"
#include "ViewActions.h"

#include "../edit/MidiEditorMacroMethods.h"

#include <fervaline_engine/utilities/fervaline_EditCommands.h>

using namespace fervaline_engine;
using namespace MacroMethodMaps;

namespace MacroMethodBuilders
{

// The string on the left is what scripts say, and the function on the right may be called
// something else: "moveTransportToStart" runs jumpToSelectionStart. Changing a string breaks the
// scripts already saved with it, while the function can be swapped freely. Entries here run when a
// script passes no value at all.
VoidMethods createVoidMethods()
{
    VoidMethods m;

    // A std::function<void()> throws away whatever its target returns, so a function can be listed
    // directly if it can be called without arguments, whether or not it gives a result.
    m["flipScreens"]                        = NamedActions::flipScreens;
    m["showProjectScreen"]                  = EditCommands::showProjectsTab;
    m["showEditScreen"]                     = EditCommands::showEditTab;
    m["showSettingsScreen"]                 = EditCommands::showSettingsTab;
    m["saveEdit"]                           = EditCommands::save;
    m["saveEditAs"]                         = EditCommands::saveAs;
    m["quit"]                               = NamedActions::quit;
    m["showHelp"]                           = NamedActions::showHelp;
    m["togglePopupHelp"]                    = NamedActions::togglePopupHelp;
    m["showPopupHelpAtMousePosition"]       = NamedActions::showPopupHelpAtMousePosition;
    m["startStopPlayback"]                  = EditCommands::togglePlay;
    m["startPlayback"]                      = EditCommands::play;
    m["stopPlayback"]                       = EditCommands::stop;
    m["stopAllPlayback"]                    = NamedActions::stopAllPlayback;
    m["record"]                             = EditCommands::record;
    m["stopRecordingAndDiscard"]            = EditCommands::stopWithFirstFlag;
    m["stopRecordingAndRestart"]            = EditCommands::restartRecording;
    m["armOrDisarmAllInputs"]               = EditCommands::toggleArmAllInputs;
    m["toggleSafeRecord"]                   = NamedActions::toggleSafeRecord;
    // The empty lambda keeps the name callable. Left as an empty std::function, the entry would
    // still be found by the look-up, and calling it would throw std::bad_function_call.
    m["stopSafeRecord"]                     = [] {};   // stopping safe recording has no action of its own
    m["panic"]                              = EditCommands::panic;
    m["applyRetrospectiveRecord"]           = NamedActions::applyRetrospectiveRecord;
    m["stopPreviews"]                       = NamedActions::stopPreviews;
    // This entry and the next share one action and differ in the flag alone. Scripts call both
    // without a value, so the flag has to be fixed here.
    m["automationPunchOut"]                 = [] { NamedActions::automationPunchOut (false); };
    m["automationPunchOutAndClear"]         = [] { NamedActions::automationPunchOut (true); };
    m["moveTransportToStart"]               = EditCommands::jumpToSelectionStart;
    m["moveTransportToEnd"]                 = EditCommands::jumpToSelectionEnd;
    m["scrollToTopOfTracks"]                = ViewActions::scrollToTopOfTracks;
    m["scrollToBottomOfTracks"]             = ViewActions::scrollToBottomOfTracks;
    m["moveTransportToPreviousMarker"]      = ViewActions::moveTransportToPreviousMarker;
    m["moveTransportToNextMarker"]          = ViewActions::moveTransportToNextMarker;
    m["zoomToFitHorizontal"]                = EditCommands::zoomToShowWholeEdit;
    m["zoomToFit"]                          = ViewActions::zoomToFit;
    // A std::function can't make use of a function's default arguments or choose between overloads
    // by itself; a plain call inside a lambda can do both.
    m["zoomAroundMarkedRegion"]             = [] { ViewActions::zoomAroundMarkedRegion(); };
    m["zoomAroundSelection"]                = EditCommands::zoomToSelection;
    m["growShrinkTrack"]                    = ViewActions::growShrinkTrack;
    m["rescaleTracksToFit"]                 = ViewActions::rescaleTracksToFit;
    m["resetTrackHeightsToDefault"]         = ViewActions::resetTrackHeightsToDefault;
    m["expandSelectedTracks"]               = ViewActions::expandSelectedTracks;
    m["undoSelectZoom"]                     = ViewActions::undoSelectZoom;
    m["redoSelectZoom"]                     = ViewActions::redoSelectZoom;
    m["deleteSelected"]                     = EditCommands::deleteSelection;
    m["cutSelected"]                        = EditCommands::cut;
    m["copy"]                               = EditCommands::copy;
    m["paste"]                              = EditCommands::paste;
    m["pasteLinked"]                        = NamedActions::pasteLinked;
    m["pasteInserting"]                     = EditCommands::pasteClipSetOntoSelectedTracks;
    m["duplicate"]                          = NamedActions::duplicate;
    m["quickCopyAndPasteProjectItems"]      = NamedActions::quickCopyAndPasteProjectItems;
    m["deleteClipsAndSourceFiles"]          = NamedActions::deleteClipsAndSourceFiles;
    m["deselectAll"]                        = NamedActions::deselectAll;
    m["undo"]                               = EditCommands::undo;
    m["redo"]                               = EditCommands::redo;
    m["splitClips"]                         = EditCommands::splitSelectedClipsAtCursor;
    // Both edges go through one action, which is told by the command ID which of the two was
    // meant. The cast matters for this one: 0xdd932f85 is above 0x7fffffff, so as a signed 32-bit
    // CommandID it becomes -577556603. The ID in the next entry fits without a change of sign.
    m["moveStartOfSelectedClipsToCursor"]   = [] { NamedActions::moveSelectedClipEdgeToCursor ((juce::CommandID) 0xdd932f85); };
    m["moveEndOfSelectedClipsToCursor"]     = [] { NamedActions::moveSelectedClipEdgeToCursor ((juce::CommandID) 0x2ef446ec); };
    m["autoCrossfadeSelectedClips"]         = NamedActions::autoCrossfadeSelectedClips;
    m["muteSelectedClips"]                  = NamedActions::muteSelectedClips;
    m["muteSelectedTracks"]                 = NamedActions::muteSelectedTracks;
    m["soloSelectedTracks"]                 = NamedActions::soloSelectedTracks;
    m["moveSelectedClipsToBack"]            = NamedActions::moveSelectedClipsToBack;
    m["clearMarkedRegionOfSelectedClips"]   = NamedActions::clearMarkedRegionOfSelectedClips;
    m["deleteMarkedRegionOfSelectedClips"]  = EditCommands::deleteMarkedRegion;
    m["deleteMarkedRegionOfSelectedClipsAndClose"] = NamedActions::deleteMarkedRegionOfSelectedClipsAndClose;
    m["toggleSelectedPluginEnablement"]     = NamedActions::toggleSelectedPluginEnablement;
    m["resetOverloads"]                     = EditCommands::resetOverloadIndicators;
    m["lockPropertiesPanel"]                = NamedActions::lockPropertiesPanel;
    m["importAudioOrMidiFile"]              = NamedActions::importAudioOrMidiFile;
    m["launchExternalEditor"]               = NamedActions::launchExternalEditor;
    m["insertClipsFromSidePanel"]           = NamedActions::insertClipsFromSidePanel;
    m["groupSelectedClips"]                 = NamedActions::groupSelectedClips;
    m["ungroupSelectedClips"]               = NamedActions::ungroupSelectedClips;
    m["markIn"]                             = EditCommands::setMarkInAtPosition;
    m["markOut"]                            = EditCommands::setMarkOutAtPosition;
    m["markAroundSelected"]                 = ViewActions::markAroundSelected;
    m["transportTabBack"]                   = EditCommands::jumpToPreviousClipEdge;
    m["transportTabForward"]                = EditCommands::jumpToNextClipEdge;
    m["jumpToMarkIn"]                       = ViewActions::jumpToMarkIn;
    m["jumpToMarkOut"]                      = ViewActions::jumpToMarkOut;

    // A range insert: an entry already under one of these names stays.
    auto midiEditorMethods = getMidiEditorMacroMethods();
    m.insert (midiEditorMethods.begin(), midiEditorMethods.end());

    // From here on operator[] is used again, which replaces an entry of the same name. So these
    // six win over a MIDI editor method of that name, while the entries before the insert win
    // because insert() leaves them alone. This one is the form without a value and passes false;
    // the form with a value is in createBoolMethods().
    m["mergeSelectedClips"]                 = [] { NamedActions::mergeSelectedClips (false); };
    m["showScriptMenu"]                     = NamedActions::showScriptMenu;
    m["assignAllInputsToConsecutiveTracks"] = NamedActions::assignAllInputsToConsecutiveTracks;
    m["toggleFullMinimalControlsPanel"]     = NamedActions::toggleFullMinimalControlsPanel;
    m["freezeAllTracksWithoutInputs"]       = [] { NamedActions::freezeAllTracksWithoutInputs(); };
    m["renameSelectedTrack"]                = NamedActions::renameSelectedTrack;

    return m;
}

// Methods without a value that answer something. call() tries the void map first, so a name that
// was also added there would hide the one here and the script would get a void value.
VarMethods createVarMethods()
{
    VarMethods m;
    m["getTrackAreaHeight"]             = [] { return juce::var (ViewActions::getTrackAreaHeight()); };
    m["getTrackFromSelectedObject"]     = EditElementActions::getTrackFromSelectedObject;
    m["getWindowTabIndex"]              = [] { return juce::var (ViewActions::getWindowTabIndex()); };
    m["isPluginSelectorVisible"]        = [] { return juce::var (NamedActions::isPluginSelectorVisible()); };
    return m;
}

// The one script value is turned into text before the action sees it, so a number such as 5
// arrives as "5". With one value this map is tried before the other maps, so a name entered here
// takes precedence over the same name in them.
StringToVarMethods createStringToVarMethods()
{
    StringToVarMethods m;
    m["insertClip"]                     = InsertActions::insertClip;
    m["insertTrack"]                    = InsertActions::insertTrack;
    // The lambda turns the action's result into a var; insertClip and insertTrack already return
    // one and need no wrapper.
    m["getPosition"]                    = [] (const juce::String& name) { return juce::var (ViewActions::getPosition (name)); };
    m["getEditElements"]                = EditElementActions::getEditElements;
    m["getSelectedEditElements"]        = EditElementActions::getSelectedEditElements;
    return m;
}

// These run with exactly two values. Each is converted with var's own rules, so a text that holds
// no number becomes 0 and is not refused; a range check has to be made in the action.
DoubleDoubleMethods createDoubleDoubleMethods()
{
    DoubleDoubleMethods m;
    m["scrollTracks"]                   = ViewActions::scrollTracks;
    m["zoom"]                           = ViewActions::zoom;
    m["setViewBounds"]                  = ViewActions::setViewBounds;
    return m;
}

// The value is converted by var: a number other than 0 is true, and so are the texts "true" and
// "yes", while a void is false. A method called without its value doesn't reach this map at all.
BoolMethods createBoolMethods()
{
    BoolMethods m;
    // The form with a value: mergeSelectedClips (true) passes true on, and mergeSelectedClips
    // (false) does the same as the form without a value.
    m["mergeSelectedClips"]             = NamedActions::mergeSelectedClips;
    m["setFastForwardButtonDown"]       = NamedActions::setFastForwardButtonDown;
    m["setRewindButtonDown"]            = NamedActions::setRewindButtonDown;
    m["showPluginSelector"]             = NamedActions::showPluginSelector;
    return m;
}

// A fractional number loses its fraction on the way to int: changePitchSemitones (2.7) passes 2,
// and -2.7 passes -2.
IntMethods createIntMethods()
{
    IntMethods m;
    m["changePitchSemitones"]           = NamedActions::changePitchSemitones;
    m["changePluginPreset"]             = NamedActions::changePluginPreset;
    m["changeTake"]                     = NamedActions::changeTake;
    m["changeWindowTabIndex"]           = ViewActions::changeWindowTabIndex;
    return m;
}

// One text each. What a text may say and what happens with an unknown one is up to the action;
// nothing is checked on the way.
StringMethods createStringMethods()
{
    StringMethods m;
    m["showMessage"]                    = IdentifierActions::showMessage;
    m["showMessageAboveProperties"]     = IdentifierActions::showMessageAboveProperties;
    m["insertGlobalChange"]             = IdentifierActions::insertGlobalChange;
    m["toggleVisibility"]               = IdentifierActions::toggleVisibility;
    m["toggleTransport"]                = IdentifierActions::toggleTransport;
    m["showWindow"]                     = IdentifierActions::showWindow;
    m["showSidePanel"]                  = IdentifierActions::showSidePanel;
    m["setSearchPanelText"]             = IdentifierActions::setSearchPanelText;
    m["selectItem"]                     = IdentifierActions::selectItem;
    m["nudgeSelected"]                  = IdentifierActions::nudgeSelected;
    return m;
}

// Needs both values: enableSearchLibrary with the text alone is found in no map for that count, so
// nothing runs and the script gets a void value, without an error.
StringBoolMethods createStringBoolMethods()
{
    StringBoolMethods m;
    m["enableSearchLibrary"]            = IdentifierActions::enableSearchLibrary;
    return m;
}

// The whole map comes from the MIDI editor, so a new method with three values of this kind is
// added there. Called with any count other than three, its names are not found here.
StringBoolIntMethods createStringBoolIntMethods()
{
    return getMidiToolMacroMethods();
}

// Actions whose number of values may vary. One value arrives bare and several arrive as one array:
// scrollToShowTrack (t) passes t, while setPluginPreset (plugin, preset) passes [plugin, preset].
// With no value they get a void. An action listed here therefore has to cope with all three forms,
// as call() does no checking for it.
VarArgMethods createVarArgMethods()
{
    VarArgMethods m;
    m["scrollToShowTrack"]              = [] (juce::var v) { EditElementActions::scrollToShowTrack (v); };
    m["setPluginPreset"]                = [] (juce::var v) { InsertActions::setPluginPreset (v); };
    m["insertPluginPreset"]             = [] (juce::var v) { InsertActions::insertPluginPreset (v); };
    m["saveObjectsAsPreset"]            = [] (juce::var v) { InsertActions::saveObjectsAsPreset (v); };
    // The lambda owns its copy of the value, so it can be moved on instead of being copied again.
    m["setPosition"]                    = [] (juce::var v) { ViewActions::setPosition (std::move (v)); };
    m["addObjectsToSelection"]          = [] (juce::var v) { EditElementActions::addObjectsToSelection (v); };
    m["hideAutomationOnTracks"]         = [] (juce::var v) { EditElementActions::hideAutomationOnTracks (v); };
    return m;
}

// The first value is the element or elements to change and the second the new setting, both handed
// over unconverted so that the action can judge their types itself. With any other count than two,
// nothing runs.
VarVarMethods createVarVarMethods()
{
    VarVarMethods m;

    m["setTrackHeight"]                 = [] (juce::var e, juce::var v) { EditElementActions::setTrackHeight (e, v); };
    m["setName"]                        = [] (juce::var e, juce::var v) { EditElementActions::setName (e, v); };
    m["setSolo"]                        = [] (juce::var e, juce::var v) { EditElementActions::setSolo (e, v); };
    m["setSoloIsolate"]                 = [] (juce::var e, juce::var v) { EditElementActions::setSoloIsolate (e, v); };
    m["setMute"]                        = [] (juce::var e, juce::var v) { EditElementActions::setMute (e, v); };
    m["changeActiveAutomationParameter"] = [] (juce::var e, juce::var v) { EditElementActions::changeActiveAutomationParameter (e, v); };

    return m;
}

// Questions about one value. Further values are ignored, so isMute (a, b) answers for a alone; to
// ask about several elements a script passes them as one array. Called with nothing, the action
// gets a void var.
VarToVarMethods createVarToVarMethods()
{
    VarToVarMethods m;
    m["isSolo"]                         = [] (juce::var e) { return juce::var (EditElementActions::isSolo (e)); };
    m["isSoloIsolate"]                  = [] (juce::var e) { return juce::var (EditElementActions::isSoloIsolate (e)); };
    m["isMute"]                         = [] (juce::var e) { return juce::var (EditElementActions::isMute (e)); };
    m["getPresetFromLibrary"]           = [] (juce::var name) { return InsertActions::getPresetFromLibrary (name); };
    m["getClipsFromTracks"]             = [] (juce::var e) { return EditElementActions::getClipsFromTracks (e); };
    m["getName"]                        = [] (juce::var e) { return juce::var (EditElementActions::getName (e)); };
    return m;
}

// This map has the same type as the one before, but call() fills its argument differently:
// insertPlugin (track, name, position, format) arrives as an array of four. Put in the other map,
// the action would see the track and nothing else.
VarToVarMethods createVarArrayToVarMethods()
{
    VarToVarMethods m;
    m["insertPlugin"]                   = [] (juce::var a) { return InsertActions::insertPlugin (a); };
    return m;
}

}
