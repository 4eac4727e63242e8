#include "SelectedObjects.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/model/tracks/fervaline_AutomationTrack.h>
#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>
#include <fervaline_engine/model/tempo/fervaline_PitchSetting.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSetting.h>
#include <fervaline_engine/model/tempo/fervaline_TimeSigSetting.h>
#include <fervaline_engine/control_surfaces/fervaline_ControlSurface.h>
#include <fervaline_engine/control_surfaces/types/fervaline_MackieXT.h>
#include <fervaline_engine/playback/devices/fervaline_MidiInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_MidiOutputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_WaveInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_WaveOutputDevice.h>
#include <fervaline_engine/plugins/fervaline_AuxReturnFilter.h>
#include <fervaline_engine/plugins/fervaline_AuxSendFilter.h>
#include <fervaline_engine/plugins/fervaline_ChorusFilter.h>
#include <fervaline_engine/plugins/fervaline_CompressorFilter.h>
#include <fervaline_engine/plugins/fervaline_DelayFilter.h>
#include <fervaline_engine/plugins/fervaline_EqualiserFilter.h>
#include <fervaline_engine/plugins/fervaline_FreezePointFilter.h>
#include <fervaline_engine/plugins/fervaline_InsertFilter.h>
#include <fervaline_engine/plugins/fervaline_LevelMeterFilter.h>
#include <fervaline_engine/plugins/fervaline_LowPassFilter.h>
#include <fervaline_engine/plugins/fervaline_MidiModifierFilter.h>
#include <fervaline_engine/plugins/fervaline_MidiPatchBayFilter.h>
#include <fervaline_engine/plugins/fervaline_PhaserFilter.h>
#include <fervaline_engine/plugins/fervaline_PitchShiftFilter.h>
#include <fervaline_engine/plugins/fervaline_ReverbFilter.h>
#include <fervaline_engine/plugins/fervaline_TextFilter.h>
#include <fervaline_engine/plugins/fervaline_VcaFilter.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilter.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>
#include <fervaline_engine/plugins/rewire/fervaline_ReWireFilter.h>
#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectItem.h>

using namespace fervaline_engine;

juce::Array<Track*> getSelectedTracks (const SelectableList& s)            { return getSelectedObjectsOfType<Track> (s); }
juce::Array<AudioTrack*> getSelectedAudioTracks (const SelectableList& s)  { return getSelectedObjectsOfType<AudioTrack> (s); }
juce::Array<FolderTrack*> getSelectedFolderTracks (const SelectableList& s) { return getSelectedObjectsOfType<FolderTrack> (s); }
juce::Array<Clip*> getSelectedClips (const SelectableList& s)              { return getSelectedObjectsOfType<Clip> (s); }
bool isAnySelectedAudioTrack (const SelectableList& s)                     { return isAnySelectedObjectOfType<AudioTrack> (s); }
bool containsAnyClip (const SelectableList& s)                             { return isAnySelectedObjectOfType<Clip> (s); }
bool isAnySelectedAutomationTrack (const SelectableList& s)                { return isAnySelectedObjectOfType<AutomationTrack> (s); }

#define FERVALINE_SELECTED_OBJECTS_OF(Class, name) \
    juce::Array<Class*> name (const SelectableList& s)  { return getSelectedObjectsOfType<Class> (s); }

FERVALINE_SELECTED_OBJECTS_OF (AudioFilter,            getSelectedAudioFilters)
FERVALINE_SELECTED_OBJECTS_OF (AutomatableEditElement, getSelectedAutomatableEditElements)
FERVALINE_SELECTED_OBJECTS_OF (AuxReturnFilter,        getSelectedAuxReturnFilters)
FERVALINE_SELECTED_OBJECTS_OF (AuxSendFilter,          getSelectedAuxSendFilters)
FERVALINE_SELECTED_OBJECTS_OF (ChorusFilter,           getSelectedChorusFilters)
FERVALINE_SELECTED_OBJECTS_OF (CompressorFilter,       getSelectedCompressorFilters)
FERVALINE_SELECTED_OBJECTS_OF (DelayFilter,            getSelectedDelayFilters)
FERVALINE_SELECTED_OBJECTS_OF (EqualiserFilter,        getSelectedEqualiserFilters)
FERVALINE_SELECTED_OBJECTS_OF (FreezePointFilter,      getSelectedFreezePointFilters)
FERVALINE_SELECTED_OBJECTS_OF (InsertFilter,           getSelectedInsertFilters)
FERVALINE_SELECTED_OBJECTS_OF (LevelMeterFilter,       getSelectedLevelMeterFilters)
FERVALINE_SELECTED_OBJECTS_OF (LowPassFilter,          getSelectedLowPassFilters)
FERVALINE_SELECTED_OBJECTS_OF (MidiModifierFilter,     getSelectedMidiModifierFilters)
FERVALINE_SELECTED_OBJECTS_OF (MidiPatchBayFilter,     getSelectedMidiPatchBayFilters)
FERVALINE_SELECTED_OBJECTS_OF (PhaserFilter,           getSelectedPhaserFilters)
FERVALINE_SELECTED_OBJECTS_OF (PitchShiftFilter,       getSelectedPitchShiftFilters)
FERVALINE_SELECTED_OBJECTS_OF (RackFilter,             getSelectedRackFilters)
FERVALINE_SELECTED_OBJECTS_OF (RackFilterType,         getSelectedRackFilterTypes)
FERVALINE_SELECTED_OBJECTS_OF (ReverbFilter,           getSelectedReverbFilters)
FERVALINE_SELECTED_OBJECTS_OF (ReWireFilter,           getSelectedReWireFilters)
FERVALINE_SELECTED_OBJECTS_OF (TextFilter,             getSelectedTextFilters)
FERVALINE_SELECTED_OBJECTS_OF (VcaFilter,              getSelectedVcaFilters)
FERVALINE_SELECTED_OBJECTS_OF (VolumeAndPanFilter,     getSelectedVolumeAndPanFilters)
FERVALINE_SELECTED_OBJECTS_OF (VSTPlugin,              getSelectedVSTPlugins)
FERVALINE_SELECTED_OBJECTS_OF (AutomatableParameter,   getSelectedAutomatableParameters)

FERVALINE_SELECTED_OBJECTS_OF (MidiInputDevice,  getSelectedMidiInputDevices)
FERVALINE_SELECTED_OBJECTS_OF (MidiOutputDevice, getSelectedMidiOutputDevices)
FERVALINE_SELECTED_OBJECTS_OF (WaveInputDevice,  getSelectedWaveInputDevices)
FERVALINE_SELECTED_OBJECTS_OF (WaveOutputDevice, getSelectedWaveOutputDevices)

FERVALINE_SELECTED_OBJECTS_OF (TempoSetting,     getSelectedTempoSettings)
FERVALINE_SELECTED_OBJECTS_OF (TimeSigSetting,   getSelectedTimeSigSettings)
FERVALINE_SELECTED_OBJECTS_OF (PitchSetting,     getSelectedPitchSettings)
FERVALINE_SELECTED_OBJECTS_OF (TempoSequence,    getSelectedTempoSequences)

FERVALINE_SELECTED_OBJECTS_OF (Project,          getSelectedProjects)
FERVALINE_SELECTED_OBJECTS_OF (ProjectItem,      getSelectedProjectItems)

#undef FERVALINE_SELECTED_OBJECTS_OF

bool isAnySelectedFreezePointFilter (const SelectableList& s)       { return isAnySelectedObjectOfType<FreezePointFilter> (s); }
bool isAnySelectedMidiPatchBayFilter (const SelectableList& s)      { return isAnySelectedObjectOfType<MidiPatchBayFilter> (s); }
ReWireFilter* getFirstSelectedReWireFilter (const SelectableList& s)     { return getFirstSelectedObjectAs<ReWireFilter> (s); }
TempoSequence* getFirstSelectedTempoSequence (const SelectableList& s)   { return getFirstSelectedObjectAs<TempoSequence> (s); }

MackieXT* getFirstSelectedMackieXT (const SelectableList& s)       { return getFirstSelectedObjectAs<MackieXT> (s); }
