#include "PropertyPanelClasses.h"
#include "AudioClipBaseSelectableClass.h"
#include "AudioFilterBaseSelectableClass.h"
#include "AutomatableParameterSelectableClass.h"
#include "AutomationCurveEditorPointSelectableClass.h"
#include "LFOSelectableClass.h"
#include "ClipEffectSelectableClasses.h"
#include "ClipSelectableClass.h"
#include "EditAndCompSelectableClasses.h"
#include "EditClipSelectableClass.h"
#include "MarkerClipSelectableClass.h"
#include "CollectionClipSelectableClass.h"
#include "MidiClipSelectableClass.h"
#include "StepClipChannelSelectableClass.h"
#include "StepClipPatternSelectableClass.h"
#include "StepClipSelectableClass.h"
#include "ProjectItemSelectableClass.h"
#include "ProjectSelectableClass.h"
#include "RackFilterTypeSelectableClass.h"
#include "PitchSettingSelectableClass.h"
#include "SelectedMidiEventsSelectableClass.h"
#include "TempoSequenceSelectableClass.h"
#include "TempoSettingSelectableClass.h"
#include "TimeSigSettingSelectableClass.h"
#include "TrackSelectableClass.h"
#include "../StandardDialogueBoxSelectableClass.h"
#include "../edit/DummyRecordingTrackItemSelectableClass.h"
#include "../edit/FilePreviewSetSelectableClass.h"
#include "../edit/MasterVolumeHolderSelectableClass.h"
#include "../settings/SettingsPanel.h"
#include "../workspace/ProjectListSelectableClasses.h"

// Devices
#include "ControlSurfaceSelectableClass.h"
#include "MidiInputDeviceSelectableClass.h"
#include "MidiOutputDeviceSelectableClass.h"
#include "WaveInputDeviceSelectableClass.h"
#include "WaveOutputDeviceSelectableClass.h"

void registerPropertyPanelClasses (fervaline_engine::SelectableClass::Registrations& registrations)
{
    DummyRecordingTrackItemSelectableClass::registerWith (registrations);
    MasterVolumeHolderSelectableClass::registerWith (registrations);
    FilePreviewSetSelectableClass::registerWith (registrations);

    // Automation curves and LFOs: neither is a track, a clip or a plug-in, so their place
    // among those changes no lookup.
    AutomatableParameterSelectableClass::registerWith (registrations);
    AutomationCurveEditorPointSelectableClass::registerWith (registrations);
    LFOSelectableClass::registerWith (registrations);

    // The five track kinds, one after another.
    TrackSelectableClass::registerWith (registrations);

    // Until each clip kind has its own panel, one class answers for the clips after the wave and
    // MIDI clips and the groups.
    WaveAudioClipSelectableClass::registerWith (registrations);
    MidiClipSelectableClass::registerWith (registrations);
    StepClipSelectableClass::registerWith (registrations);
    StepClipChannelSelectableClass::registerWith (registrations);
    StepClipPatternSelectableClass::registerWith (registrations);
    CollectionClipSelectableClass::registerWith (registrations);

    // Edit clips and markers (their own panels, before the class of every clip).
    EditClipSelectableClass::registerWith (registrations);
    MarkerClipSelectableClass::registerWith (registrations);

    ClipSelectableClass::registerWith (registrations);

    // The clip effects with settings, the Edit itself and comp groups.
    StepVolumeEffectSelectableClass::registerWith (registrations);
    NormaliseEffectSelectableClass::registerWith (registrations);
    MakeMonoEffectSelectableClass::registerWith (registrations);
    EditSelectableClass::registerWith (registrations);
    TrackCompSelectableClass::registerWith (registrations);

    AudioFilterBaseSelectableClass::registerWith (registrations);
    RackFilterTypeSelectableClass::registerWith (registrations);

    // The tempo track: tempo changes (and the curve points naming them), time signatures, key
    // changes and the whole tempo curve.
    TempoSettingSelectableClass::registerWith (registrations);
    TimeSigSettingSelectableClass::registerWith (registrations);
    PitchSettingSelectableClass::registerWith (registrations);
    TempoSequenceSelectableClass::registerWith (registrations);

    // Devices
    PhysicalMidiInputDeviceSelectableClass::registerWith (registrations);
    MidiOutputDeviceSelectableClass::registerWith (registrations);
    WaveInputDeviceSelectableClass::registerWith (registrations);
    WaveOutputDeviceSelectableClass::registerWith (registrations);
    ControlSurfaceSelectableClass::registerWith (registrations);

    ProjectItemSelectableClass::registerWith (registrations);
    ProjectSelectableClass::registerWith (registrations);

    // The notes selected in a MIDI editor: after every Edit model type, before the settings pages.
    SelectedMidiEventsSelectableClass::registerWith (registrations);

    registerProjectListSelectableClasses (registrations);
    SettingsPanel::registerSelectableClasses (registrations);
    StandardDialogueBoxSelectableClass::registerWith (registrations);
}
