#pragma once

#include "MidiControllerEditor.h"

//==============================================================================
/**
    The controller panel below a MIDI strip's note editor: the events of the tool status's
    controller type in the clip's current take. Made and owned by the MidiStrip while its
    editors show; it shows and hides itself with the tool status.
*/
class MidiControllerEditorPanel  : public MidiControllerEditor
{
public:
    using MidiControllerEditor::MidiControllerEditor;

    fervaline_engine::MidiList* getMidiList() override;

private:
    void toolPropertyChanged (MidiToolStatus&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiControllerEditorPanel)
};
