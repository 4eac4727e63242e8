#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The pieces of a file preview strip, as the Files page and the Search page both show one. */
struct PreviewStripParts
{
    juce::Component& meter;
    juce::Component& volume;
    juce::Component& playButton;
    juce::Component& stopButton;
    juce::Component& optionsButton;
    juce::Component& thumbnail;
    juce::Component& firstLine;
    juce::Component& secondLine;
};

/** Lays a preview strip out in the area: the meter and the volume down the right, the buttons and
    the waveform along the bottom (stop over play), the two description lines above them. */
inline void layOutPreviewStrip (juce::Rectangle<int> area, const PreviewStripParts& parts)
{
    parts.meter.setBounds (area.removeFromRight (21));
    area.removeFromRight (2);
    parts.volume.setBounds (area.removeFromRight (21));
    area.removeFromRight (2);

    auto buttonRow = area.removeFromBottom (20);
    parts.playButton.setBounds (buttonRow.removeFromLeft (20));
    buttonRow.removeFromLeft (2);
    parts.optionsButton.setBounds (buttonRow.removeFromLeft (20));
    buttonRow.removeFromLeft (2);
    parts.stopButton.setBounds (parts.playButton.getBounds());
    parts.thumbnail.setBounds (buttonRow);

    parts.firstLine.setBounds (area.removeFromLeft (area.getWidth() / 2));
    parts.secondLine.setBounds (area);
}
