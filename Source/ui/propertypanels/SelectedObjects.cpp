/*
 * Answers typed questions about a panel's selection: which objects are of a given class, whether
 * there is one, or whether the first one is. The plain functions here are instances of the
 * templates in the header, so a panel can call them by name without the engine's class headers.
 * The casts need complete types, which is why the engine headers are gathered here. One case needs
 * more than a cast: a Mackie extender is recognised by asking the controller manager.
 */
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
#include <fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h>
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

// Makes the body for one list entry. For example X (Clip, getSelectedClips) becomes a
// getSelectedClips() that returns getSelectedObjectsOfType<Clip> (s).
#define FERVALINE_DEFINE_SELECTED_OBJECTS_OF(Class, name) \
    juce::Array<Class*> name (const SelectableList& s)  { return getSelectedObjectsOfType<Class> (s); }

// The header expands the same list into declarations, so an added entry gets both halves. Its
// class must be complete at this point, because dynamic_cast does not compile with a type that is
// only forward declared.
FERVALINE_SELECTED_OBJECT_CLASSES (FERVALINE_DEFINE_SELECTED_OBJECTS_OF)

#undef FERVALINE_DEFINE_SELECTED_OBJECTS_OF

bool isAnySelectedAudioTrack (const SelectableList& s)                     { return isAnySelectedObjectOfType<AudioTrack> (s); }
// Stops at the first clip, so it is cheaper than building the getSelectedClips() array just to
// test whether it is empty.
bool containsAnyClip (const SelectableList& s)                             { return isAnySelectedObjectOfType<Clip> (s); }
// This class is outside the shared list, so the header forward declares it separately and there is
// no array version.
bool isAnySelectedAutomationTrack (const SelectableList& s)                { return isAnySelectedObjectOfType<AutomationTrack> (s); }
bool isAnySelectedFreezePointFilter (const SelectableList& s)       { return isAnySelectedObjectOfType<FreezePointFilter> (s); }
bool isAnySelectedMidiPatchBayFilter (const SelectableList& s)      { return isAnySelectedObjectOfType<MidiPatchBayFilter> (s); }
// Only the first object counts: with a Clip first and a ReWireFilter second this gives null.
ReWireFilter* getFirstSelectedReWireFilter (const SelectableList& s)     { return getFirstSelectedObjectAs<ReWireFilter> (s); }
TempoSequence* getFirstSelectedTempoSequence (const SelectableList& s)   { return getFirstSelectedObjectAs<TempoSequence> (s); }

// Three tests in a row, and a failure of one of them ends in null: the first object is a
// ControlSurface, a manager exists, and the manager counts the surface as an extender.
ControlSurface* getFirstSelectedMackieXT (const SelectableList& s)
{
    // The surface is tested first, so the manager is not asked for when something else is
    // selected. Asking without creating keeps a mere query from starting the manager.
    if (auto* surface = getFirstSelectedObjectAs<ControlSurface> (s))
        if (auto* manager = ExternalControllerManager::getInstanceWithoutCreating())
            if (manager->isMackieExtender (*surface))
                return surface;

    return nullptr;
}
