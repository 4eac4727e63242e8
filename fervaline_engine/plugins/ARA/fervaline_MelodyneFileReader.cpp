/*
 * Sets up the player that binds a clip to its plug-in and passes requests on to it. A failed
 * set-up leaves no player, and later calls then do nothing or return an empty result.
 */
#include "fervaline_MelodyneFileReader.h"
#include "fervaline_MelodyneAudioNode.h"
#include "../../model/clips/fervaline_AudioClipBase.h"

namespace fervaline_engine
{

MelodyneFileReader::MelodyneFileReader (Edit& edit, AudioClipBase& clip)
{
    player = std::make_unique<ARAClipPlayer> (edit, *this, clip);

    if (! player->initialise())
    {
        // Must be read before the player is deleted on the next line.
        deferred = player->wasDeferred();
        player.reset();
    }
}

MelodyneFileReader::~MelodyneFileReader()
{
    // The play head belongs to a node, not to the plug-in, so the pointer is cleared before the
    // player goes.
    if (player != nullptr)
        if (auto* plugin = player->getPlugin())
            if (auto* instance = plugin->getAudioPluginInstance())
                instance->setPlayHead (nullptr);

    player.reset();
}

AudioNode* MelodyneFileReader::createAudioNode (LiveClipLevel level)
{
    if (player == nullptr)
        return nullptr;

    return new MelodyneAudioNode (player->getClip(), level, *this);
}

juce::MidiMessageSequence MelodyneFileReader::getAnalysedMIDISequence() const
{
    return player != nullptr ? player->getAnalysedMIDISequence() : juce::MidiMessageSequence();
}

void MelodyneFileReader::showPluginWindow()
{
    if (player != nullptr)
        if (auto* plugin = player->getPlugin())
            plugin->showWindowNow();
}

void MelodyneFileReader::contentHasChanged()
{
    if (player != nullptr)
        player->updateContent();
}

} // namespace fervaline_engine
