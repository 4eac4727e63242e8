#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace fervaline_engine { class TransportControl; }

//==============================================================================
// Small routines the property panels share. Message thread only.

/** Adds each text as an enabled, unticked item with the ID firstID + its index, in the order
    of the texts. */
void addItemsToMenuSorted (const juce::StringArray& texts, juce::PopupMenu& menu, int firstID);

/** A new drawable of the path filled with the colour, without a stroke; the caller owns it. */
std::unique_ptr<juce::DrawablePath> createDrawablePath (const juce::Path&, juce::Colour);

/** Whether the online mastering service is offered (the user setting, true when never written). */
bool isCloudBounceEnabled();

//==============================================================================
/**
    Tells whether one int of an object (a change count the caller picks) moved since the last
    look: true once after each change, false for a null object (which leaves the kept value).
*/
template <typename Object>
class ChangeCountWatcher
{
public:
    explicit ChangeCountWatcher (std::function<int (const Object&)> readValue)
        : read (std::move (readValue))
    {
    }

    bool hasChanged (const Object* object)
    {
        if (object == nullptr)
            return false;

        const auto value = read (*object);

        if (lastSeen == value)
            return false;

        lastSeen = value;
        return true;
    }

private:
    std::function<int (const Object&)> read;
    std::optional<int> lastSeen;
};

//==============================================================================
/**
    Starts playback again when it goes out of scope, if it was playing when it was made: around
    an edit that stops the transport (deleting tracks).
*/
class ScopedPlaybackRestart
{
public:
    explicit ScopedPlaybackRestart (fervaline_engine::TransportControl&);
    ~ScopedPlaybackRestart();

private:
    fervaline_engine::TransportControl& transport;
    const bool wasPlaying;

    JUCE_DECLARE_NON_COPYABLE (ScopedPlaybackRestart)
};
