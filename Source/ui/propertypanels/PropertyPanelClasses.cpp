#include "PropertyPanelClasses.h"
#include "AudioClipBaseSelectableClass.h"
#include "AudioFilterBaseSelectableClass.h"
#include "AutomatableParameterSelectableClass.h"
#include "LFOSelectableClass.h"
#include "ClipSelectableClass.h"
#include "CollectionClipSelectableClass.h"
#include "MidiClipSelectableClass.h"
#include "ProjectItemSelectableClass.h"
#include "ProjectSelectableClass.h"
#include "TrackSelectableClass.h"
#include "../StandardDialogueBoxSelectableClass.h"
#include "../edit/DummyRecordingTrackItemSelectableClass.h"
#include "../edit/MasterVolumeHolderSelectableClass.h"
#include "../settings/SettingsPanel.h"
#include "../workspace/ProjectListSelectableClasses.h"

// Devices
#include "MidiInputDeviceSelectableClass.h"
#include "MidiOutputDeviceSelectableClass.h"
#include "WaveInputDeviceSelectableClass.h"
#include "WaveOutputDeviceSelectableClass.h"

void registerPropertyPanelClasses (fervaline_engine::SelectableClass::Registrations& registrations)
{
    DummyRecordingTrackItemSelectableClass::registerWith (registrations);
    MasterVolumeHolderSelectableClass::registerWith (registrations);

    // Automation curves and LFOs: neither is a track, a clip or a plug-in, so their place
    // among those changes no lookup.
    AutomatableParameterSelectableClass::registerWith (registrations);
    LFOSelectableClass::registerWith (registrations);

    // Until each track kind has its own panel, one class answers for every track.
    TrackSelectableClass::registerWith (registrations);

    // Until each clip kind has its own panel, one class answers for the clips after the wave and
    // MIDI clips and the groups.
    WaveAudioClipSelectableClass::registerWith (registrations);
    MidiClipSelectableClass::registerWith (registrations);
    CollectionClipSelectableClass::registerWith (registrations);
    ClipSelectableClass::registerWith (registrations);

    AudioFilterBaseSelectableClass::registerWith (registrations);

    // Devices
    PhysicalMidiInputDeviceSelectableClass::registerWith (registrations);
    MidiOutputDeviceSelectableClass::registerWith (registrations);
    WaveInputDeviceSelectableClass::registerWith (registrations);
    WaveOutputDeviceSelectableClass::registerWith (registrations);

    ProjectItemSelectableClass::registerWith (registrations);
    ProjectSelectableClass::registerWith (registrations);
    registerProjectListSelectableClasses (registrations);
    SettingsPanel::registerSelectableClasses (registrations);
    StandardDialogueBoxSelectableClass::registerWith (registrations);
}
