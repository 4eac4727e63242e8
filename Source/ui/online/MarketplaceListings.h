#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{
    class AudioClipBase;
    class AudioFile;
    class ProjectItem;
}

class DozazoBrowser;

//==============================================================================
/**
    Offering the user's audio in the store: the facts the store asks for are gathered into a
    LISTING tree, turned into the store's complete-listing address by the template the
    service sent (Dozazo::getCompleteListingUrl) and opened in the marketplace browser, where
    the user finishes the listing.

    The file travels by name only: the store has no use for the user's folders.

    Message thread only.
*/
namespace MarketplaceListings
{
    /** From a clip: its project item when it has one, else its audio file; a warning box when
        neither can be found. */
    void createMarketplaceListingForItem (fervaline_engine::AudioClipBase&);

    void createListingForProjectItem (fervaline_engine::ProjectItem&);
    void createListingForAudioFile (const fervaline_engine::AudioFile&);

    /** The audio facts (rate, bits, length, channels, tempo, time signature, root note);
        nothing for a file that cannot be read. */
    void addAudioFileListingProperties (const fervaline_engine::AudioFile&, juce::ValueTree& listing);

    /** Builds the address and shows it; nothing when the service has no template yet. */
    void showListingInMarketplace (const juce::ValueTree& listing);

    /** The browser that shows listings: the Marketplace tab's (shown first); null without one. */
    DozazoBrowser* findMarketplaceBrowser();

    /** The property of a listing index 1 .. 13; index 0 is the type LISTING; others are empty. */
    juce::Identifier getListingPropertyName (int index);

    constexpr int numListingProperties = 13;

    /** Sets the property only when the tree has none of that name. */
    void setPropertyIfMissing (juce::ValueTree&, const juce::Identifier&, const juce::var&, juce::UndoManager*);
}
