#include "PropertyPanelClasses.h"
#include "AudioClipBaseSelectableClass.h"
#include "AudioFilterBaseSelectableClass.h"
#include "ClipSelectableClass.h"
#include "EditClipSelectableClass.h"
#include "MarkerClipSelectableClass.h"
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

    // Edit clips and markers (their own panels, before the class of every clip).
    EditClipSelectableClass::registerWith (registrations);
    MarkerClipSelectableClass::registerWith (registrations);

    ClipSelectableClass::registerWith (registrations);

    AudioFilterBaseSelectableClass::registerWith (registrations);

    ProjectItemSelectableClass::registerWith (registrations);
    ProjectSelectableClass::registerWith (registrations);
    registerProjectListSelectableClasses (registrations);
    SettingsPanel::registerSelectableClasses (registrations);
    StandardDialogueBoxSelectableClass::registerWith (registrations);
}
