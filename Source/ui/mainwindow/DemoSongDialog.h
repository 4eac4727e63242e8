#pragma once

#include "../OkCancelDialogBox.h"
#include "../edit/ToggleListBoxModel.h"

#include <fervaline_engine/utilities/fervaline_ThreadPoolJobWithProgress.h>

#include <vector>

//==============================================================================
/** One song of the maker's list of demo songs. */
struct DemoSong
{
    juce::String title, id, date, url;
    int version = 0;
    juce::int64 size = 0;       // bytes
    bool selected = false;      // the row's tick

    /** From a "DEMOSONG" element of the reply. */
    static DemoSong fromXml (const juce::XmlElement&);
};

//==============================================================================
/**
    The "Get Demo Songs" dialog: lists the demo songs the maker's server offers (those not yet
    downloaded, unless asked for all), lets the user tick some and choose the folder for them,
    and starts one background download per ticked song (DownloadSongJob) on "Download".

    The Projects tab's "Get Demo Songs..." button shows one (show), which deletes itself when its
    modal state ends; tests own theirs, which only hide when they close. The song list arrives
    from a background job (GetSongListJob), which drops it when the dialog has gone. Message
    thread only.
*/
class DemoSongDialog  : public OkCancelDialogBox,
                        public ToggleListBoxModel
{
public:
    /** Builds the rows and asks the server for the list (unless told not to: tests). */
    explicit DemoSongDialog (bool fetchSongList = true);
    ~DemoSongDialog() override;

    /** Makes a dialog that deletes itself when it closes, and launches it. */
    static void show();

    class GetSongListJob;
    class DownloadSongJob;

    //==============================================================================
    /** Replaces the songs with the reply's "DEMOSONG" children, sorted by title in character
        order; a text that is not XML changes nothing. */
    void parseSongList (const juce::String& xmlText);
    void setSongList (const juce::XmlElement& reply);

    const std::vector<DemoSong>& getSongs() const noexcept      { return songs; }
    juce::File getDemoFolder() const                            { return demoFolder; }

    /** Starts a download per ticked song, shown or not; false, after a warning, when the folder
        cannot be made or no song is ticked. The dialog then closes. */
    bool downloadSelectedSongs();

    /** The songs of "demoDownloadHisory". */
    static juce::StringArray getDownloadedSongIDs();

    //==============================================================================
    int getNumRows() override;
    juce::String getItemName (int row) override;
    void toggleItem (int row) override;
    bool isItemTicked (int row) override;

    void setProperty (const juce::String& propertyName, const juce::var& newValue) override;
    juce::var getProperty (const juce::String& propertyName) override;
    void okButtonPressed() override;
    void closeButtonPressed() override;

private:
    std::vector<DemoSong> songs;
    juce::File demoFolder;
    bool showNewSongsOnly = true;
    juce::StringArray downloadedSongIDs;

    std::vector<DemoSong*> getListedSongs();
    void createPropertyRows();
    void closeLater();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DemoSongDialog)
};

//==============================================================================
/**
    Downloads one demo song's Edit archive into the temporary folder, and only when exactly the
    promised number of bytes came and they make a valid archive: unpacks it into a new folder
    named after the song, adds its projects to the Active Projects, records the song in
    "demoDownloadHisory" and marks the first-run task of the demo songs done. Anything short of
    that adds nothing and says nothing.

    The address comes from the server's reply: only one on the requests' own host is fetched,
    redirects are not followed and at most the promised bytes are read. Made on the message
    thread; runs on a pool thread; the project list and the task list are reached on the message
    thread while the job waits.
*/
class DemoSongDialog::DownloadSongJob  : public fervaline_engine::ThreadPoolJobWithProgress
{
public:
    DownloadSongJob (const DemoSong&, const juce::File& destinationFolder);
    ~DownloadSongJob() override;

    JobStatus runJob() override;
    float getProgress() override                    { return progress.load(); }

    /** The folder the song went into; empty until the job unpacked it. */
    juce::File getUnpackedFolder() const            { return unpackedFolder; }

    /** Where the download goes before it is unpacked (deleted when the job ends). */
    const juce::File& getArchiveFile() const noexcept   { return archiveFile; }

    static constexpr int timeoutMs = 30000;

private:
    const DemoSong song;
    const juce::File destinationFolder, archiveFile;
    juce::String requestsHost;
    std::atomic<float> progress { 0.0f };
    juce::File unpackedFolder;

    bool download();
    juce::Array<juce::File> unpack();
    void addProjects (const juce::Array<juce::File>& projectFiles);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DownloadSongJob)
};
