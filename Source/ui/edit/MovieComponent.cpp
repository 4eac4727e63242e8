#include "MovieComponent.h"
#include "../ColourVariables.h"

MovieComponent::MovieComponent (MoviePlayer& p)
    : player (p)
{
    setOpaque (true);
    player.onNewFrame = [this] { repaint(); };
}

MovieComponent::~MovieComponent()
{
    player.onNewFrame = nullptr;
}

void MovieComponent::paint (juce::Graphics& g)
{
    const auto frame = player.getLatestFrame();

    if (! frame.isValid())
    {
        g.fillAll (dark);
        return;
    }

    // The player scales to our size; a picture of an older size is stretched until the next.
    g.drawImage (frame, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void MovieComponent::resized()
{
    player.setFrameSize (getLocalBounds());
}
