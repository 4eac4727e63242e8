/*
 * Turns a clip, a project item or an audio file into a LISTING tree and opens the store page built
 * from it. The entry points narrow down step by step: a clip leads to its project item or else its
 * file, each fills a fresh tree, and both end in the one function that builds the address and
 * shows it. Property names are reached by index through a single table, so the numbers used while
 * filling must stay in step with the order of that table. Nothing is kept between calls.
 */
#include "MarketplaceListings.h"
#include "Dozazo.h"
#include "DozazoBrowser.h"
#include "misc/ApplicationState.h"
#include "../mainwindow/DozazoTab.h"
#include "../mainwindow/WindowManager.h"

#include <fervaline_engine/audio_files/fervaline_AudioFile.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileInfo.h>
#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/loops/fervaline_LoopInfo.h>
#include <fervaline_engine/project/fervaline_ProjectItem.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    // The position is the contract: entry 0 names the tree type and 1 to 13 name its properties.
    // Moving an entry would silently file a value under another name, for instance prop (7) would
    // no longer be the sample rate.
    const char* const propertyNames[] = { "LISTING", "assetType", "assetCategory", "assetName", "assetFile",
                                          "assetDescription", "assetShortDescription", "assetSampleRate",
                                          "assetBitDepth", "assetLength", "assetNumChannels", "assetBpm",
                                          "assetTimeSig", "assetRootNote" };

    juce::Identifier prop (int index)   { return MarketplaceListings::getListingPropertyName (index); }

    // Both tests must hold before any audio fact is read, so a file without a hash or without a
    // sample rate counts as unreadable.
    bool isReadable (const AudioFile& file)
    {
        return file.getHash() != 0 && file.getSampleRate() > 0.0;
    }
}

juce::Identifier MarketplaceListings::getListingPropertyName (int index)
{
    // The upper bound is inclusive because the table has one entry more than the property count:
    // 13 is the last valid index, 14 yields an empty identifier.
    if (juce::isPositiveAndNotGreaterThan (index, numListingProperties))
        return propertyNames[index];

    return {};
}

void MarketplaceListings::setPropertyIfMissing (juce::ValueTree& tree, const juce::Identifier& name,
                                                const juce::var& value, juce::UndoManager* um)
{
    // Presence is judged by name alone, so a property holding an empty value is still left as it
    // is.
    if (! tree.hasProperty (name))
        tree.setProperty (name, value, um);
}

void MarketplaceListings::addAudioFileListingProperties (const AudioFile& file, juce::ValueTree& listing)
{
    if (! isReadable (file))
        return;

    const auto info = file.getInfo();
    const LoopInfo loop (info.loopInfo, nullptr, false);
    const auto seconds = info.getLengthInSeconds();

    listing.setProperty (prop (7), info.sampleRate, nullptr);
    listing.setProperty (prop (8), info.bitsPerSample, nullptr);
    listing.setProperty (prop (9), seconds, nullptr);
    listing.setProperty (prop (10), info.numChannels, nullptr);
    listing.setProperty (prop (1), "Loops", nullptr);
    listing.setProperty (prop (2), "Not Applicable", nullptr);

    // A length of zero would divide by zero, and a loop without beats would list a tempo of 0, so
    // both leave the property out. Example: 8 beats in 4 seconds give 8 / (4 / 60) = 120.
    if (seconds > 0.0)
        if (const auto bpm = loop.getNumBeats() / (seconds / 60.0); bpm > 0.0)
            listing.setProperty (prop (11), bpm, nullptr);

    if (loop.getNumerator() != 0 && loop.getDenominator() != 0)
        listing.setProperty (prop (12), juce::String (loop.getNumerator()) + "/" + juce::String (loop.getDenominator()), nullptr);

    // -1 stands for no root note. Note 60 is written as "C3" when middle C is set to octave 3.
    if (loop.getRootNote() != -1)
        listing.setProperty (prop (13), juce::MidiMessage::getMidiNoteName (loop.getRootNote(), true, true,
                                                                             GlobalFunctions::getMiddleCOctave()), nullptr);
}

void MarketplaceListings::createListingForProjectItem (ProjectItem& item)
{
    juce::ValueTree listing (prop (0));
    const auto source = item.getSourceFile();
    const AudioFile file (source);

    // An unreadable source only costs the audio facts here: the item still has a name and a
    // description, so the listing goes ahead with those.
    if (isReadable (file))
        addAudioFileListingProperties (file, listing);

    listing.setProperty (prop (3), item.getName(), nullptr);
    listing.setProperty (prop (4), source.getFileName(), nullptr);
    listing.setProperty (prop (5), item.getItemDescription(), nullptr);
    listing.setProperty (prop (6), item.getItemDescription(), nullptr);
    showListingInMarketplace (listing);
}

void MarketplaceListings::createListingForAudioFile (const AudioFile& file)
{
    // Unlike a project item, a bare file has nothing to offer when it can't be read, so no listing
    // is opened.
    if (! isReadable (file))
        return;

    juce::ValueTree listing (prop (0));
    addAudioFileListingProperties (file, listing);
    listing.setProperty (prop (3), file.getFile().getFileNameWithoutExtension(), nullptr);
    listing.setProperty (prop (4), file.getFile().getFileName(), nullptr);
    showListingInMarketplace (listing);
}

void MarketplaceListings::createMarketplaceListingForItem (AudioClipBase& clip)
{
    // The project item goes first because it carries a description, which a plain audio file can't
    // supply.
    if (auto item = clip.getSourceItem())
    {
        createListingForProjectItem (*item);
        return;
    }

    const auto file = clip.getAudioFile();

    if (isReadable (file))
        createListingForAudioFile (file);
    else
        ApplicationServices::get().showWarningMessage (TRANS ("Unable to Create Listing Information"),
                                                       TRANS ("Fervaline was unable to find the source file for this item. Please create a manual listing"));
}

void MarketplaceListings::showListingInMarketplace (const juce::ValueTree& listing)
{
    if (! ApplicationState::isMarketplaceEnabled())
        return;

    juce::SharedResourcePointer<Dozazo> marketplace;

    // Checked before the address is built, since the address comes from a template that may not
    // have arrived yet.
    if (! marketplace->isAvailable (Dozazo::newListingInfo))
        return;

    const auto url = marketplace->getCompleteListingUrl (listing);

    if (url.isEmpty())
    {
        juce::Logger::writeToLog ("*** ERROR: The marketplace's listing template names no listing page");
        return;
    }

    // Looked up last because the lookup itself brings the Marketplace tab to the front; the
    // earlier returns leave the user where they were.
    if (auto* browser = findMarketplaceBrowser())
        browser->showNewListingPage (url);
}

DozazoBrowser* MarketplaceListings::findMarketplaceBrowser()
{
    // The Edit's side panel has no marketplace page: listings always open in the tab.
    auto* manager = WindowManager::getInstance();

    if (manager == nullptr)
        return nullptr;

    // The cast gives null both when no tab came back and when it is of another type, so one test
    // covers the two.
    if (auto* tab = dynamic_cast<DozazoTab*> (manager->showMarketplaceTab()))
        return &tab->getBrowser();

    return nullptr;
}
