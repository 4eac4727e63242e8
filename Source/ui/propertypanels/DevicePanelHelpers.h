#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace fervaline_engine { class InputDevice; }

class PropertyComp;

//==============================================================================
// What the device panels share with each other and with the track headers. Message thread.

/** The text a device alias row stores: control characters (a pasted line break, a tab) become
    blanks, so that a name never breaks a list row or the settings file's line. */
juce::String cleanDeviceAliasText (const juce::String&);

/** The "Alias" row of a wave or MIDI input: sets the device's alias, and when that changed it,
    writes it to the engine setting the device names (or removes the setting for a cleared
    alias), marks the device changed and posts refreshEditTrackViews. */
void setInputDeviceAliasFromPanel (fervaline_engine::InputDevice&, const juce::String& newText);

/** Every Edit tab of every main window rebuilds its track view (so headers show a new device
    name); nothing without windows. */
void refreshEditTrackViews();

/** The "Channel" row of the panel that the current tab of the active main window shows, or
    null when any link (window, tab, properties pane, panel, row) is missing. The pointer is
    only good until that panel is rebuilt. */
PropertyComp* findChannelRowOfCurrentEdit();

/** The number a numeric row sends ("12.5", "12.5\"release\"", or a plain number): its leading
    number, limited to the range (infinities to its ends). Nothing for a value with no digit
    in it, or one that is not a number. */
std::optional<double> readRowNumber (const juce::var& value, double minimum, double maximum);
