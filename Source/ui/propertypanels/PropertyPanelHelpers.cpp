/*
 * Menu, drawing, setting and transport helpers, each independent of the others.
 */
#include "PropertyPanelHelpers.h"

#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

// In JUCE a menu result of 0 means dismissed, so firstID should be above 0. With firstID 10, three
// texts get IDs 10, 11 and 12.
void addItemsToMenuSorted (const juce::StringArray& texts, juce::PopupMenu& menu, int firstID)
{
    for (int i = 0; i < texts.size(); ++i)
        menu.addItem (firstID + i, texts[i], true, false);
}

std::unique_ptr<juce::DrawablePath> createDrawablePath (const juce::Path& path, juce::Colour colour)
{
    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath (path);
    drawable->setFill (colour);
    drawable->setStrokeFill (juce::Colours::transparentBlack);
    drawable->setStrokeThickness (0.0f);
    return drawable;
}

bool isCloudBounceEnabled()
{
    return (bool) fervaline_engine::GlobalFunctions::getUserSetting (fervaline_engine::SettingKeys::cloudBounceEnabled);
}

ScopedPlaybackRestart::ScopedPlaybackRestart (fervaline_engine::TransportControl& t)
    : transport (t), wasPlaying (t.isPlaying())
{
}

ScopedPlaybackRestart::~ScopedPlaybackRestart()
{
    // Playback that survived the edit, or was restarted inside the scope, is left alone. The
    // transport is held by reference and must outlive this object.
    if (wasPlaying && ! transport.isPlaying())
        transport.play (false);
}
