#pragma once

#include <fervaline_engine/selection/fervaline_Selectable.h>

#include <unordered_set>

namespace fervaline_engine
{
    class AudioTrack;
    class Clip;
    class FolderTrack;
    class Track;
    class AutomationTrack;

    class AudioFilter;
    class AutomatableEditElement;
    class AutomatableParameter;
    class AuxReturnFilter;
    class AuxSendFilter;
    class ChorusFilter;
    class CompressorFilter;
    class DelayFilter;
    class EqualiserFilter;
    class FreezePointFilter;
    class InsertFilter;
    class LevelMeterFilter;
    class LowPassFilter;
    class MidiModifierFilter;
    class MidiPatchBayFilter;
    class PhaserFilter;
    class PitchShiftFilter;
    class RackFilter;
    class RackFilterType;
    class ReverbFilter;
    class ReWireFilter;
    class TextFilter;
    class VcaFilter;
    class VolumeAndPanFilter;
    class VSTPlugin;

    class MidiInputDevice;
    class MidiOutputDevice;
    class WaveInputDevice;
    class WaveOutputDevice;

    class TempoSetting;
    class TimeSigSetting;
    class PitchSetting;
    class TempoSequence;

    class Project;
    class ProjectItem;

    class ControlSurface;
    class MackieXT;
}

//==============================================================================
// How every panel class reads its selection: the objects of one class (or derived from it), in
// selection order, each once; null entries are skipped. Message thread.

/** The objects of the selection that are Ts, in order, each at most once. A hash set keeps
    the duplicate test linear, since the panels ask for every row of large selections. */
template <typename T>
juce::Array<T*> getSelectedObjectsOfType (const fervaline_engine::SelectableList& selection)
{
    juce::Array<T*> result;
    std::unordered_set<const T*> seen;
    result.ensureStorageAllocated (selection.size());

    for (auto* s : selection)
        if (auto* t = dynamic_cast<T*> (s))
            if (seen.insert (t).second)
                result.add (t);

    return result;
}

/** True as soon as one selected object is a T. */
template <typename T>
bool isAnySelectedObjectOfType (const fervaline_engine::SelectableList& selection)
{
    for (auto* s : selection)
        if (dynamic_cast<T*> (s) != nullptr)
            return true;

    return false;
}

/** The first selected object as a T; null when there is none or it is not a T (the others are
    not looked at). */
template <typename T>
T* getFirstSelectedObjectAs (const fervaline_engine::SelectableList& selection)
{
    return selection.isEmpty() ? nullptr : dynamic_cast<T*> (selection.getFirst());
}

//==============================================================================
juce::Array<fervaline_engine::Track*> getSelectedTracks (const fervaline_engine::SelectableList&);
juce::Array<fervaline_engine::AudioTrack*> getSelectedAudioTracks (const fervaline_engine::SelectableList&);
juce::Array<fervaline_engine::FolderTrack*> getSelectedFolderTracks (const fervaline_engine::SelectableList&);
juce::Array<fervaline_engine::Clip*> getSelectedClips (const fervaline_engine::SelectableList&);
bool isAnySelectedAudioTrack (const fervaline_engine::SelectableList&);
bool isAnySelectedAutomationTrack (const fervaline_engine::SelectableList&);

//==============================================================================
// Plug-ins. Named once here so that a panel and the code it calls agree on the class.
#define FERVALINE_SELECTED_OBJECTS_OF(Class, name) \
    juce::Array<fervaline_engine::Class*> name (const fervaline_engine::SelectableList&);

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

bool isAnySelectedFreezePointFilter (const fervaline_engine::SelectableList&);
bool isAnySelectedMidiPatchBayFilter (const fervaline_engine::SelectableList&);
fervaline_engine::ReWireFilter* getFirstSelectedReWireFilter (const fervaline_engine::SelectableList&);

//==============================================================================
// Devices, tempo settings, projects and surfaces.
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

fervaline_engine::TempoSequence* getFirstSelectedTempoSequence (const fervaline_engine::SelectableList&);

fervaline_engine::MackieXT* getFirstSelectedMackieXT (const fervaline_engine::SelectableList&);

/** True when one of the objects is a clip. */
bool containsAnyClip (const fervaline_engine::SelectableList&);
