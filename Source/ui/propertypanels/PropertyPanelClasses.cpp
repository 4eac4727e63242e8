#include "PropertyPanelClasses.h"
#include "AudioClipBaseSelectableClass.h"
#include "AudioFilterBaseSelectableClass.h"
#include "ClipSelectableClass.h"
#include "CollectionClipSelectableClass.h"
#include "MidiClipSelectableClass.h"
#include "ProjectItemSelectableClass.h"
#include "ProjectSelectableClass.h"
#include "SelectedMidiEventsSelectableClass.h"
#include "TrackSelectableClass.h"
#include "../StandardDialogueBoxSelectableClass.h"
#include "../edit/DummyRecordingTrackItemSelectableClass.h"
#include "../edit/MasterVolumeHolderSelectableClass.h"
#include "../settings/SettingsPanel.h"
#include "../workspace/ProjectListSelectableClasses.h"

void registerPropertyPanelClasses (fervaline_engine::SelectableClass::Registrations& registrations)
{
    DummyRecordingTrackItemSelectableClass::registerWith (registrations);
    MasterVolumeHolderSelectableClass::registerWith (registrations);

    // Until each track kind has its own panel, one class answers for every track.
    TrackSelectableClass::registerWith (registrations);

    // Until each clip kind has its own panel, one class answers for the clips after the wave and
    // MIDI clips and the groups.
    WaveAudioClipSelectableClass::registerWith (registrations);
    MidiClipSelectableClass::registerWith (registrations);
    CollectionClipSelectableClass::registerWith (registrations);
    ClipSelectableClass::registerWith (registrations);

    AudioFilterBaseSelectableClass::registerWith (registrations);

    ProjectItemSelectableClass::registerWith (registrations);
    ProjectSelectableClass::registerWith (registrations);

    // The notes selected in a MIDI editor: after every Edit model type, before the settings pages.
    SelectedMidiEventsSelectableClass::registerWith (registrations);

    registerProjectListSelectableClasses (registrations);
    SettingsPanel::registerSelectableClasses (registrations);
    StandardDialogueBoxSelectableClass::registerWith (registrations);
}
