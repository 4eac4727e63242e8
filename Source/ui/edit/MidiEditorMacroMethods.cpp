#include "MidiEditorMacroMethods.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

MacroMethodMaps::VoidMethods getMidiEditorMacroMethods()
{
    MacroMethodMaps::VoidMethods methods;

    // No MIDI editor panel is open while none can be made.
    for (auto* name : { "toggleMidiVelocitiesPanel", "toggleMidiControllersPanel", "toggleMidiNotePreview",
                        "toggleMidiStepEntry", "insertMidiStepRest", "toggleMidiToolbarAutoHide" })
        methods[name] = [] {};

    return methods;
}

bool isKnownMidiToolName (const juce::String& name)
{
    return name == "selection" || name == "pencil" || name == "eraser" || name == "line";
}

MacroMethodMaps::StringBoolIntMethods getMidiToolMacroMethods()
{
    MacroMethodMaps::StringBoolIntMethods methods;

    methods["midiTool"] = [] (const juce::String& toolName, bool /*isKeyDown*/, int /*millisecsSinceKeyPressed*/)
    {
        if (! isKnownMidiToolName (toolName))
            fervaline_engine::ApplicationServices::get().showBubbleMessage (TRANS ("Unknown MIDI tool"));
    };

    return methods;
}
