/*
 * Fills two name-to-function maps through which scripts drive the MIDI editor. The functions
 * capture nothing and look up the shared MidiToolStatus, or the strip in question, each time they
 * run, so the maps can be built before any editor exists. The names are the keys scripts call by,
 * so renaming one breaks the scripts that use it.
 */
#include "MidiEditorMacroMethods.h"
#include "../midi/MidiPopoutKeyboard.h"
#include "../midi/MidiToolStatus.h"
#include "trackitems/MidiStrip.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

MacroMethodMaps::VoidMethods getMidiEditorMacroMethods()
{
    MacroMethodMaps::VoidMethods methods;

    methods["toggleMidiVelocitiesPanel"] = [] { auto& s = MidiToolStatus::getInstance(); s.setShowVelocities (! s.getShowVelocities()); };
    methods["toggleMidiControllersPanel"] = [] { auto& s = MidiToolStatus::getInstance(); s.setShowControllers (! s.getShowControllers()); };
    methods["toggleMidiNotePreview"] = [] { auto& s = MidiToolStatus::getInstance(); s.setPlayGuideNotes (! s.getPlayGuideNotes()); };
    methods["toggleMidiStepEntry"] = [] { auto& s = MidiToolStatus::getInstance(); s.setStepEntry (! s.getStepEntry()); };

    methods["insertMidiStepRest"] = []
    {
        // Does nothing when no MIDI strip is found.
        if (auto* strip = findMidiStripForClip (nullptr))
            strip->insertStepRest();
    };

    methods["toggleMidiToolbarAutoHide"] = []
    {
        using namespace fervaline_engine;
        // The new setting is stored before the toolbars are told to toggle.
        GlobalFunctions::setUserSetting (SettingKeys::autoShowMidiToolbar,
                                         ! (bool) GlobalFunctions::getUserSetting (SettingKeys::autoShowMidiToolbar));
        toggleAllMidiToolbars();
    };

    return methods;
}

bool isKnownMidiToolName (const juce::String& name)
{
    // Must list the same names as the "midiTool" method below, which keeps its own array.
    return name == "selection" || name == "pencil" || name == "eraser" || name == "line";
}

MacroMethodMaps::StringBoolIntMethods getMidiToolMacroMethods()
{
    MacroMethodMaps::StringBoolIntMethods methods;

    // A tool key pressed and let go within half a second keeps the tool; held longer, the tool
    // lasts only while it is held.
    methods["midiTool"] = [] (const juce::String& toolName, bool isKeyDown, int millisecsSinceKeyPressed)
    {
        // A name's place in this array is the number passed to setTool, so the order must match
        // the tool numbers of MidiToolStatus: "eraser" is 2.
        const juce::StringArray tools { "selection", "pencil", "eraser", "line" };
        const auto tool = tools.indexOf (toolName);

        if (tool < 0)
        {
            fervaline_engine::ApplicationServices::get().showBubbleMessage (TRANS ("Unknown MIDI tool"));
            return;
        }

        auto& status = MidiToolStatus::getInstance();

        // On release, 500 ms still keeps the tool and 501 ms brings the previous one back.
        if (isKeyDown)
            status.setTool (tool);
        else if (millisecsSinceKeyPressed > 500)
            status.revertToPreviousTool();
    };

    return methods;
}
