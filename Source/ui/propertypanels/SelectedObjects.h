#pragma once

#include <fervaline_engine/selection/fervaline_Selectable.h>

#include <unordered_set>

// Every class the panels ask the selection for by name, with its function's name: one list,
// so that a panel and the code it calls agree on the class.
#define FERVALINE_SELECTED_OBJECT_CLASSES(X) \
    X (Track,                  getSelectedTracks) \
    X (AudioTrack,             getSelectedAudioTracks) \
    X (FolderTrack,            getSelectedFolderTracks) \
    X (Clip,                   getSelectedClips) \
    X (AudioFilter,            getSelectedAudioFilters) \
    X (AutomatableEditElement, getSelectedAutomatableEditElements) \
    X (AuxReturnFilter,        getSelectedAuxReturnFilters) \
    X (AuxSendFilter,          getSelectedAuxSendFilters) \
    X (ChorusFilter,           getSelectedChorusFilters) \
    X (CompressorFilter,       getSelectedCompressorFilters) \
    X (DelayFilter,            getSelectedDelayFilters) \
    X (EqualiserFilter,        getSelectedEqualiserFilters) \
    X (FreezePointFilter,      getSelectedFreezePointFilters) \
    X (InsertFilter,           getSelectedInsertFilters) \
    X (LevelMeterFilter,       getSelectedLevelMeterFilters) \
    X (LowPassFilter,          getSelectedLowPassFilters) \
    X (MidiModifierFilter,     getSelectedMidiModifierFilters) \
    X (MidiPatchBayFilter,     getSelectedMidiPatchBayFilters) \
    X (PhaserFilter,           getSelectedPhaserFilters) \
    X (PitchShiftFilter,       getSelectedPitchShiftFilters) \
    X (RackFilter,             getSelectedRackFilters) \
    X (RackFilterType,         getSelectedRackFilterTypes) \
    X (ReverbFilter,           getSelectedReverbFilters) \
    X (ReWireFilter,           getSelectedReWireFilters) \
    X (TextFilter,             getSelectedTextFilters) \
    X (VcaFilter,              getSelectedVcaFilters) \
    X (VolumeAndPanFilter,     getSelectedVolumeAndPanFilters) \
    X (VSTPlugin,              getSelectedVSTPlugins) \
    X (AutomatableParameter,   getSelectedAutomatableParameters) \
    X (MidiInputDevice,        getSelectedMidiInputDevices) \
    X (MidiOutputDevice,       getSelectedMidiOutputDevices) \
    X (WaveInputDevice,        getSelectedWaveInputDevices) \
    X (WaveOutputDevice,       getSelectedWaveOutputDevices) \
    X (TempoSetting,           getSelectedTempoSettings) \
    X (TimeSigSetting,         getSelectedTimeSigSettings) \
    X (PitchSetting,           getSelectedPitchSettings) \
    X (TempoSequence,          getSelectedTempoSequences) \
    X (Project,                getSelectedProjects) \
    X (ProjectItem,            getSelectedProjectItems)

namespace fervaline_engine
{
    #define FERVALINE_DECLARE_SELECTED_CLASS(Class, name) class Class;
    FERVALINE_SELECTED_OBJECT_CLASSES (FERVALINE_DECLARE_SELECTED_CLASS)
    #undef FERVALINE_DECLARE_SELECTED_CLASS

    class AutomationTrack;
    class ControlSurface;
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
#define FERVALINE_DECLARE_SELECTED_OBJECTS_OF(Class, name) \
    juce::Array<fervaline_engine::Class*> name (const fervaline_engine::SelectableList&);

FERVALINE_SELECTED_OBJECT_CLASSES (FERVALINE_DECLARE_SELECTED_OBJECTS_OF)

#undef FERVALINE_DECLARE_SELECTED_OBJECTS_OF

bool isAnySelectedAudioTrack (const fervaline_engine::SelectableList&);
bool isAnySelectedAutomationTrack (const fervaline_engine::SelectableList&);
bool isAnySelectedFreezePointFilter (const fervaline_engine::SelectableList&);
bool isAnySelectedMidiPatchBayFilter (const fervaline_engine::SelectableList&);
fervaline_engine::ReWireFilter* getFirstSelectedReWireFilter (const fervaline_engine::SelectableList&);
fervaline_engine::TempoSequence* getFirstSelectedTempoSequence (const fervaline_engine::SelectableList&);

/** The first selected object when it is a Mackie extender; the surfaces have one class, so the
    controller manager's Mackie types tell an extender from the rest (none without them). */
fervaline_engine::ControlSurface* getFirstSelectedMackieXT (const fervaline_engine::SelectableList&);

/** True when one of the objects is a clip. */
bool containsAnyClip (const fervaline_engine::SelectableList&);
