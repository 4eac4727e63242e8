#include "MacroMethodBuilders.h"
#include "IdentifierActions.h"
#include "NamedActions.h"
#include "FreezeActions.h"
#include "ViewActions.h"
#include "ActionContext.h"
#include "../mainwindow/EditTabMainMenu.h"

#include "../edit/MidiEditorMacroMethods.h"

#include <fervaline_engine/utilities/fervaline_EditCommands.h>

using namespace fervaline_engine;
using namespace MacroMethodMaps;

namespace MacroMethodBuilders
{

namespace
{
    // The element, insert and selection actions whose objects are not built yet answer as they
    // do without an Edit: nothing, void or false.
    const auto nothing = [] {};
    const auto voidResult = [] (auto&&...) { return juce::var(); };
    const auto ignoreArguments = [] (auto&&...) {};
}

VoidMethods createVoidMethods()
{
    VoidMethods m;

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
    m["stopSafeRecord"]                     = nothing;
    m["panic"]                              = EditCommands::panic;
    m["applyRetrospectiveRecord"]           = NamedActions::applyRetrospectiveRecord;
    m["stopPreviews"]                       = NamedActions::stopPreviews;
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
    m["pasteLinked"]                        = nothing;
    m["pasteInserting"]                     = EditCommands::pasteClipSetOntoSelectedTracks;
    m["duplicate"]                          = NamedActions::duplicate;
    m["quickCopyAndPasteProjectItems"]      = NamedActions::quickCopyAndPasteProjectItems;
    m["deleteClipsAndSourceFiles"]          = NamedActions::deleteClipsAndSourceFiles;
    m["deselectAll"]                        = NamedActions::deselectAll;
    m["undo"]                               = EditCommands::undo;
    m["redo"]                               = EditCommands::redo;
    m["splitClips"]                         = EditCommands::splitSelectedClipsAtCursor;
    m["moveStartOfSelectedClipsToCursor"]   = nothing;
    m["moveEndOfSelectedClipsToCursor"]     = nothing;
    m["autoCrossfadeSelectedClips"]         = nothing;
    m["muteSelectedClips"]                  = NamedActions::muteSelectedClips;
    m["muteSelectedTracks"]                 = NamedActions::muteSelectedTracks;
    m["soloSelectedTracks"]                 = NamedActions::soloSelectedTracks;
    m["moveSelectedClipsToBack"]            = nothing;
    m["clearMarkedRegionOfSelectedClips"]   = nothing;
    m["deleteMarkedRegionOfSelectedClips"]  = EditCommands::deleteMarkedRegion;
    m["deleteMarkedRegionOfSelectedClipsAndClose"] = nothing;
    m["toggleSelectedPluginEnablement"]     = NamedActions::toggleSelectedPluginEnablement;
    m["resetOverloads"]                     = EditCommands::resetOverloadIndicators;
    m["lockPropertiesPanel"]                = NamedActions::lockPropertiesPanel;
    m["importAudioOrMidiFile"]              = [] { if (auto* tab = ActionContext::getActiveEditTab()) EditTabMainMenu::importIntoEdit (*tab, 1); };
    m["launchExternalEditor"]               = nothing;
    m["insertClipsFromSidePanel"]           = nothing;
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

    m["mergeSelectedClips"]                 = nothing;
    m["showScriptMenu"]                     = NamedActions::showScriptMenu;
    m["assignAllInputsToConsecutiveTracks"] = nothing;
    m["toggleFullMinimalControlsPanel"]     = NamedActions::toggleFullMinimalControlsPanel;
    m["freezeAllTracksWithoutInputs"]       = [] { NamedActions::freezeAllTracksWithoutInputs(); };
    m["renameSelectedTrack"]                = NamedActions::renameSelectedTrack;

    return m;
}

VarMethods createVarMethods()
{
    VarMethods m;
    m["getTrackAreaHeight"]             = [] { return juce::var (ViewActions::getTrackAreaHeight()); };
    m["getTrackFromSelectedObject"]     = voidResult;
    m["getWindowTabIndex"]              = [] { return juce::var (ViewActions::getWindowTabIndex()); };
    m["isPluginSelectorVisible"]        = [] { return juce::var (NamedActions::isPluginSelectorVisible()); };
    return m;
}

StringToVarMethods createStringToVarMethods()
{
    StringToVarMethods m;
    m["insertClip"]                     = voidResult;
    m["insertTrack"]                    = voidResult;
    m["getPosition"]                    = [] (const juce::String& name) { return juce::var (ViewActions::getPosition (name)); };
    m["getEditElements"]                = voidResult;
    m["getSelectedEditElements"]        = voidResult;
    return m;
}

DoubleDoubleMethods createDoubleDoubleMethods()
{
    DoubleDoubleMethods m;
    m["scrollTracks"]                   = ViewActions::scrollTracks;
    m["zoom"]                           = ViewActions::zoom;
    m["setViewBounds"]                  = ViewActions::setViewBounds;
    return m;
}

BoolMethods createBoolMethods()
{
    BoolMethods m;
    m["mergeSelectedClips"]             = ignoreArguments;
    m["setFastForwardButtonDown"]       = NamedActions::setFastForwardButtonDown;
    m["setRewindButtonDown"]            = NamedActions::setRewindButtonDown;
    m["showPluginSelector"]             = NamedActions::showPluginSelector;
    return m;
}

IntMethods createIntMethods()
{
    IntMethods m;
    m["changePitchSemitones"]           = NamedActions::changePitchSemitones;
    m["changePluginPreset"]             = ignoreArguments;
    m["changeTake"]                     = NamedActions::changeTake;
    m["changeWindowTabIndex"]           = ViewActions::changeWindowTabIndex;
    return m;
}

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

StringBoolMethods createStringBoolMethods()
{
    StringBoolMethods m;
    m["enableSearchLibrary"]            = IdentifierActions::enableSearchLibrary;
    return m;
}

StringBoolIntMethods createStringBoolIntMethods()
{
    return getMidiToolMacroMethods();
}

VarArgMethods createVarArgMethods()
{
    VarArgMethods m;
    m["scrollToShowTrack"]              = ignoreArguments;
    m["setPluginPreset"]                = ignoreArguments;
    m["insertPluginPreset"]             = ignoreArguments;
    m["saveObjectsAsPreset"]            = ignoreArguments;
    m["setPosition"]                    = [] (juce::var v) { ViewActions::setPosition (std::move (v)); };
    m["addObjectsToSelection"]          = ignoreArguments;
    m["hideAutomationOnTracks"]         = ignoreArguments;
    return m;
}

VarVarMethods createVarVarMethods()
{
    VarVarMethods m;

    for (auto* name : { "setTrackHeight", "setName", "setSolo", "setSoloIsolate", "setMute", "changeActiveAutomationParameter" })
        m[name] = ignoreArguments;

    return m;
}

VarToVarMethods createVarToVarMethods()
{
    VarToVarMethods m;
    m["isSolo"]                         = [] (juce::var) { return juce::var (false); };
    m["isSoloIsolate"]                  = [] (juce::var) { return juce::var (false); };
    m["isMute"]                         = [] (juce::var) { return juce::var (false); };
    m["getPresetFromLibrary"]           = voidResult;
    m["getClipsFromTracks"]             = voidResult;
    m["getName"]                        = [] (juce::var) { return juce::var (juce::String()); };
    return m;
}

VarToVarMethods createVarArrayToVarMethods()
{
    VarToVarMethods m;
    m["insertPlugin"]                   = voidResult;
    return m;
}

}
