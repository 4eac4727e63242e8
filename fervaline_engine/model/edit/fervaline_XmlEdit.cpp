/*
 * Parses an Edit file and boils its XML down to plain values that callers can read without
 * building an Edit. getFor finds or makes the instance under the register's lock; the constructor
 * clears the summary, then loads and analyses the file. analyse rebuilds the summary from the
 * cached XML, walking the track tree recursively to fill lists and bit sets that share one track
 * index. setXml swaps the XML but leaves the summary alone, so refresh has to follow it.
 */
#include "fervaline_XmlEdit.h"
#include "fervaline_EditFileReader.h"
#include "fervaline_OldEditConversion.h"
#include "../tempo/fervaline_TempoLimits.h"
#include "../../audio_files/fervaline_SharedFileManager.h"
#include "../../project/fervaline_ProjectManager.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_Identifiers.h"
#include "../../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

namespace
{
    // Tag names match in any case, so "Track" and "TRACK" are the same tag throughout the summary.
    bool isTag (const juce::XmlElement& e, const juce::Identifier& tag)
    {
        return e.getTagName().equalsIgnoreCase (tag.toString());
    }

    // Looks at direct children only and returns the first match in document order; the pointer
    // belongs to the parent's tree.
    const juce::XmlElement* firstChild (const juce::XmlElement& parent, const juce::Identifier& tag)
    {
        for (auto* c : parent.getChildIterator())
            if (isTag (*c, tag))
                return c;

        return nullptr;
    }

    juce::File getFileOf (const ProjectItem::Ptr& item)
    {
        return item != nullptr ? item->getSourceFile() : juce::File();
    }
}

//==============================================================================
XmlEdit::Ptr XmlEdit::getFor (ProjectItemID id)
{
    FERVALINE_CRASH_TRACER

    if (id.isInvalid())
        return {};

    auto* pm = ProjectManager::getInstanceWithoutCreating();
    auto item = pm != nullptr ? pm->getProjectItem (id) : nullptr;

    if (item == nullptr)
        return {};

    auto file = item->getSourceFile();
    auto* sharedFiles = SharedFileManager::getInstance();

    // Without a register there is nothing to share through, so the caller gets an instance of its
    // own.
    if (sharedFiles == nullptr)
        return new XmlEdit (item);

    // Held across the lookup and the making, so that two threads asking at once share one.
    const juce::ScopedLock sl (sharedFiles->getLock());

    // Items whose file cannot be found all have the empty path: they share nothing.
    if (file != juce::File())
    {
        // Kept while the result is made: dropping it first could be the last release.
        auto shared = sharedFiles->getSharedFile (file);

        if (auto* existing = dynamic_cast<XmlEdit*> (shared.get()))
            return existing;
    }

    // The constructor parses the file, so the lock stays held for the whole parse and other users
    // of it wait.
    return new XmlEdit (item);
}

// The base class is initialised before the members, so getFileOf reads the item before it is moved
// from.
XmlEdit::XmlEdit (ProjectItem::Ptr item)
    : SharedFile (getFileOf (item)), projectItem (std::move (item))
{
    reset();

    if (projectItem != nullptr)
        loadFile();
}

XmlEdit::~XmlEdit() = default;

// Each early return leaves xml null and the summary at the values set by reset, so an unreadable
// file looks like an empty Edit.
void XmlEdit::loadFile()
{
    FERVALINE_CRASH_TRACER
    auto& f = getFile();

    // A new item's file may not have been written yet: nothing to read, nothing wrong.
    if (! f.existsAsFile() || f.getSize() == 0)
        return;

    // Parsed as the Edit parses it: the same limits keep a hostile file from crashing a reader.
    juce::MemoryBlock bytes;
    juce::String error;
    std::unique_ptr<juce::XmlElement> parsed;

    // The size is tested before the bytes are loaded, so an oversized file never reaches memory.
    if (f.getSize() <= EditFileReader::maxFileSize && f.loadFileAsData (bytes))
        parsed = EditFileReader::parseXml (bytes, error);

    if (parsed == nullptr || ! isTag (*parsed, IDs::EDIT))
    {
        logError ("Edit file is not a readable Edit: " + f.getFullPathName());
        return;
    }

    // The summary should read the file as an Edit loading it would.
    OldEditConversion::convert (*parsed);

    // The XML and its length must both be in place before analyse, which copies editLength into
    // the summary.
    xml = std::move (parsed);
    editLength = projectItem->getLength();
    analyse();
}

// The old XML is deleted here, so a pointer obtained earlier from getXml no longer holds.
void XmlEdit::setXml (double newEditLength, std::unique_ptr<juce::XmlElement> newXml)
{
    xml = std::move (newXml);
    editLength = newEditLength;
}

void XmlEdit::refresh()
{
    FERVALINE_CRASH_TRACER
    analyse();
    // Listeners are told last, so that they read the new summary and not the old one.
    notifyContentChanged();
}

bool XmlEdit::hasEditContent() const
{
    return xml != nullptr && isTag (*xml, IDs::EDIT) && xml->getNumChildElements() > 0;
}

bool XmlEdit::isTrackTag (const juce::String& tagName)
{
    for (auto& tag : { IDs::TRACK, IDs::FOLDERTRACK, IDs::MARKERTRACK, IDs::TEMPOTRACK })
        if (tagName.equalsIgnoreCase (tag.toString()))
            return true;

    return false;
}

//==============================================================================
void XmlEdit::reset()
{
    numTracks = 0;
    numAudioTracks = 0;
    trackNames.clear();
    audioTrackFlags.clear();
    mutedFlags.clear();
    soloFlags.clear();
    soloIsolateFlags.clear();
    trackIDs.clear();
    editClipSources.clear();
    clipSources.clear();
    length = markIn = markOut = bpm = 0.0;
    hasMarkedRegion = false;
    numerator = 4;
    denominator = 4;
    pitch = 60;
    markers.clear();
}

void XmlEdit::analyse()
{
    FERVALINE_CRASH_TRACER
    reset();
    length = editLength;

    if (xml == nullptr || projectItem == nullptr)
        return;

    // A change time stored in the XML wins; without one the file's modification time, in
    // milliseconds, stands in.
    auto changeText = xml->getStringAttribute (IDs::lastSignificantChange);
    lastSignificantChange = changeText.isNotEmpty() ? changeText.getLargeIntValue()
                                                    : getFile().getLastModificationTime().toMilliseconds();

    if (auto* viewState = firstChild (*xml, IDs::VIEWSTATE))
    {
        markIn = viewState->getDoubleAttribute (IDs::markIn);
        markOut = viewState->getDoubleAttribute (IDs::markOut);
        // Any difference counts as a region, even with the marks reversed: in 8 and out 4 gives
        // true, while 4 and 4 gives false.
        hasMarkedRegion = markOut != markIn;
    }

    // Present values read as the tempo model reads them (its defaults and limits), so that no
    // reader of the summary divides by a zero taken from a file.
    if (auto* sequence = firstChild (*xml, IDs::TEMPOSEQUENCE))
    {
        // Only the first TEMPO is read. When there is none, bpm stays at the 0.0 set by reset.
        if (auto* tempo = firstChild (*sequence, IDs::TEMPO))
            bpm = TempoLimits::limitBpm (tempo->getDoubleAttribute (IDs::bpm, TempoLimits::defaultBpm));

        if (auto* sig = firstChild (*sequence, IDs::TIMESIG))
        {
            numerator = TempoLimits::limitNumerator (sig->getIntAttribute (IDs::numerator, 4));
            denominator = TempoLimits::limitDenominator (sig->getIntAttribute (IDs::denominator, 4));
        }
    }

    if (auto* pitchSequence = firstChild (*xml, IDs::PITCHSEQUENCE))
        if (auto* firstPitch = firstChild (*pitchSequence, IDs::PITCH))
            pitch = firstPitch->getIntAttribute (IDs::pitch);

    trackNames.ensureStorageAllocated (xml->getNumChildElements());
    // Passed by reference through the recursion, so that numbering runs on across folders instead
    // of starting again in each.
    int audioTrackNumber = 1;
    summariseTracks (*xml, audioTrackNumber);
    numAudioTracks = audioTrackFlags.countNumberOfSetBits();
}

// Visits a track before its children, so indexes follow document order. A folder holding two audio
// tracks, followed by a third audio track, gives indexes 0 to 3, with audio flags on 1, 2 and 3.
void XmlEdit::summariseTracks (const juce::XmlElement& parent, int& audioTrackNumber)
{
    for (auto* track : parent.getChildIterator())
    {
        if (! isTrackTag (track->getTagName()))
            continue;

        const int index = numTracks;
        auto name = track->getStringAttribute (IDs::name);
        trackIDs.add (ProjectItemID (track->getStringAttribute (IDs::mediaId)));

        // The bit sets, trackIDs and trackNames must all use this index; skipping one of them for
        // a track would shift the later entries against each other.
        mutedFlags.setBit (index, track->getBoolAttribute (IDs::mute));
        soloFlags.setBit (index, track->getBoolAttribute (IDs::solo));
        soloIsolateFlags.setBit (index, track->getBoolAttribute (IDs::soloIsolate));

        const bool isAudioTrack = isTag (*track, IDs::TRACK);
        const bool isMarkerTrack = isTag (*track, IDs::MARKERTRACK);

        // Audio tracks advance the number even when they have a name: after one named audio track,
        // an unnamed second one becomes "Track 2".
        if ((isAudioTrack || isMarkerTrack) && name.isEmpty())
            name = TRANS("Track") + " " + juce::String (audioTrackNumber);

        if (isAudioTrack)
        {
            audioTrackFlags.setBit (index);

            for (auto* clip : track->getChildIterator())
            {
                auto source = clip->getStringAttribute (IDs::source);

                // An edit clip with a source goes into both lists. Neither list removes
                // duplicates, so media used by two clips appears twice.
                if (clip->getStringAttribute (IDs::type) == "edit")
                    editClipSources.add (ProjectItemID (source));

                if (source.isNotEmpty())
                    clipSources.add (ProjectItemID (source));
            }

            ++audioTrackNumber;
        }
        else if (isMarkerTrack)
        {
            addMarkers (*track);
        }

        trackNames.add (name);
        // Raised before the recursion, because the children take their own indexes from numTracks.
        numTracks = index + 1;
        summariseTracks (*track, audioTrackNumber);
    }
}

void XmlEdit::addMarkers (const juce::XmlElement& markerTrack)
{
    for (auto* clip : markerTrack.getChildIterator())
    {
        auto start = clip->getDoubleAttribute (IDs::start);
        auto clipLength = clip->getDoubleAttribute (IDs::length);

        // A missing length reads as 0, so such a clip is skipped. A start of 10 with a length of
        // 2.5 becomes the range 10 to 12.5.
        if (clipLength > 0.0)
            markers.add ({ clip->getStringAttribute (IDs::name, TRANS("unnamed")),
                           juce::Colour ((juce::uint32) clip->getStringAttribute (IDs::colour).getHexValue32()),
                           { start, start + clipLength } });
    }
}

} // namespace fervaline_engine
