#pragma once

#include "../../audio_files/fervaline_SharedFile.h"
#include "../../project/fervaline_ProjectItem.h"

#include <juce_graphics/juce_graphics.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The shared, cached parse of one Edit file and a summary drawn from it, for those who need
    facts about an Edit without building one: edit clips (its length and the media it uses) and
    project items (its summary).

    There is one instance per file, found through the shared-file register: everyone asking for
    the same item gets the same object, and the last counted pointer to go deletes it. An open
    Edit of the item hands over its freshly parsed or saved XML (setXml, then refresh), so that
    the file is not parsed twice.

    getFor and the release take the register's lock, so instances may be found and dropped on
    any thread; the analysis and setXml run on their caller's thread (the message thread or an
    Edit's loading thread).
*/
class XmlEdit  : public SharedFile
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XmlEdit>;

    /** The instance for that item's file (made, and the file parsed, when there is none yet);
        null for an invalid id or one the project manager does not know. */
    static Ptr getFor (ProjectItemID);

    ~XmlEdit() override;

    /** Replaces the cached XML and the length stored with it (the summary follows on refresh). */
    void setXml (double editLength, std::unique_ptr<juce::XmlElement>);

    /** Summarises the XML again and tells the listeners of the file, last first. */
    void refresh();

    /** True when there is XML whose root is EDIT with at least one child element. */
    bool hasEditContent() const;

    /** True for the track tags that the summary counts (automation tracks are left out). */
    static bool isTrackTag (const juce::String& tagName);

    //==============================================================================
    struct Marker
    {
        juce::String name;
        juce::Colour colour;
        juce::Range<double> time;
    };

    ProjectItem::Ptr getProjectItem() const                     { return projectItem; }
    const juce::XmlElement* getXml() const noexcept             { return xml.get(); }
    double getEditLength() const noexcept                       { return editLength; }
    juce::int64 getLastSignificantChange() const noexcept       { return lastSignificantChange; }

    int getNumTracks() const noexcept                           { return numTracks; }
    int getNumAudioTracks() const noexcept                      { return numAudioTracks; }
    const juce::StringArray& getTrackNames() const noexcept     { return trackNames; }
    const juce::BigInteger& getAudioTrackFlags() const noexcept { return audioTrackFlags; }
    const juce::BigInteger& getMutedFlags() const noexcept      { return mutedFlags; }
    const juce::BigInteger& getSoloFlags() const noexcept       { return soloFlags; }
    const juce::BigInteger& getSoloIsolateFlags() const noexcept { return soloIsolateFlags; }
    const juce::Array<ProjectItemID>& getTrackIDs() const noexcept         { return trackIDs; }
    const juce::Array<ProjectItemID>& getEditClipSources() const noexcept  { return editClipSources; }
    const juce::Array<ProjectItemID>& getClipSources() const noexcept      { return clipSources; }

    double getLength() const noexcept                           { return length; }
    double getMarkIn() const noexcept                           { return markIn; }
    double getMarkOut() const noexcept                          { return markOut; }
    bool getHasMarkedRegion() const noexcept                    { return hasMarkedRegion; }
    double getBpm() const noexcept                              { return bpm; }
    int getNumerator() const noexcept                           { return numerator; }
    int getDenominator() const noexcept                         { return denominator; }
    int getPitch() const noexcept                               { return pitch; }
    const juce::Array<Marker>& getMarkers() const noexcept      { return markers; }

private:
    //==============================================================================
    explicit XmlEdit (ProjectItem::Ptr);

    void loadFile();
    void reset();
    void analyse();
    void summariseTracks (const juce::XmlElement& parent, int& audioTrackNumber);
    void addMarkers (const juce::XmlElement& markerTrack);

    ProjectItem::Ptr projectItem;
    std::unique_ptr<juce::XmlElement> xml;
    double editLength = 0.0;
    juce::int64 lastSignificantChange = 0;

    int numTracks = 0, numAudioTracks = 0;
    juce::StringArray trackNames;
    juce::BigInteger audioTrackFlags, mutedFlags, soloFlags, soloIsolateFlags;
    juce::Array<ProjectItemID> trackIDs, editClipSources, clipSources;
    double length = 0.0, markIn = 0.0, markOut = 0.0, bpm = 0.0;
    bool hasMarkedRegion = false;
    int numerator = 4, denominator = 4, pitch = 60;
    juce::Array<Marker> markers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XmlEdit)
};

} // namespace fervaline_engine
