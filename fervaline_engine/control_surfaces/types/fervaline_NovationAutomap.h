#pragma once

#include "../fervaline_QuietControlSurface.h"
#include "../fervaline_ExternalControllerManager.h"
#include "../fervaline_AutomapClientLibrary.h"
#include "../../plugins/fervaline_AudioFilter.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace fervaline_engine
{

class NovationAutomap;
class AutomatableParameter;
class InputDeviceInstance;

//==============================================================================
/**
    Parameters waiting to be reported, filled from any thread (the audio thread's automation
    playback included) without locks or allocation: a bounded multi-producer ring with one
    reader, the message thread. A full ring drops the parameter and marks an overflow, after
    which the reader reports everything once.
*/
class AutomapChangeQueue
{
public:
    explicit AutomapChangeQueue (int capacityPowerOfTwo = 1024);

    /** Any thread; never blocks. */
    void push (AutomatableParameter*) noexcept;

    /** Message thread: hands every queued parameter to the function, in order. Returns true
        when changes were lost to a full ring since the last drain. */
    template <typename Function>
    bool drain (Function&& f)
    {
        for (;;)
        {
            auto pos = readPos.load (std::memory_order_relaxed);
            auto& cell = cells[pos & mask];

            if (cell.sequence.load (std::memory_order_acquire) != pos + 1)
                break;

            auto* p = cell.parameter;
            cell.sequence.store (pos + mask + 1, std::memory_order_release);
            readPos.store (pos + 1, std::memory_order_relaxed);
            f (p);
        }

        return overflowed.exchange (false);
    }

    /** Set by push, cleared by the reader. */
    std::atomic<bool> pending { false };

private:
    struct Cell
    {
        std::atomic<size_t> sequence { 0 };
        AutomatableParameter* parameter = nullptr;
    };

    std::unique_ptr<Cell[]> cells;
    size_t mask;
    std::atomic<size_t> writePos { 0 }, readPos { 0 };
    std::atomic<bool> overflowed { false };
};

//==============================================================================
/**
    One client of the mapping server: it owns the connection the client library made for it
    (none when the library failed; the client then answers but sends nothing) and reports
    parameter changes in batches on the message thread.
*/
class AutoMap  : public Automap::Client,
                 protected juce::AsyncUpdater
{
public:
    explicit AutoMap (NovationAutomap&);
    ~AutoMap() override;

    /** Any thread, no locks, no allocation: queued for the next message-thread pass (the 50 ms
        tick, or at once when called there). Dropped while the server sets a value. */
    void paramChanged (AutomatableParameter*) noexcept;

    /** Reports what is queued (message thread). */
    void flushPendingChanges();

    virtual void sendParamChange (AutomatableParameter*) = 0;

    /** Everything changed (the queue overflowed). */
    virtual void sendAllParamChanges() = 0;

    void playStateChanged (bool isPlaying);
    void recordStateChanged (bool isRecording);

    /** Reports the tempo at the view's cursor when it moved by more than 0.25 bpm. */
    void timeChanged();

    /** Gives this client the server's focus (operation 19). */
    void select();

    bool hasConnection() const noexcept                 { return connection != nullptr; }
    Automap::Connection* GetConnection() override       { return connection; }

    // Answers common to both kinds.
    void Slot7 (std::int32_t) override                  {}
    bool Slot15 (std::int32_t) override                 { return true; }
    int Slot18() override                               { return 0; }
    int Slot19() override                               { return 5; }
    void Slot20 (std::int32_t, std::int32_t) override   {}
    int Slot21 (std::int32_t) override                  { return 0; }

protected:
    NovationAutomap& owner;
    Automap::Connection* connection = nullptr;
    bool settingFromServer = false;
    double lastTempo = 0.0;

    /** Makes the connection (logging a failure once per surface); true when there is one. */
    bool connect();

    void tick();

    /** Reports the value at the index (operation 2). */
    void reportParamIndex (int index);

    /** min + (max - min) * value, snapped, applied with settingFromServer set. */
    void setFromServer (AutomatableParameter&, float value);

    /** The value's text and its position in its range. */
    static float describeValue (const AutomatableParameter&, char* text);

    struct ScopedSettingFromServer
    {
        explicit ScopedSettingFromServer (AutoMap& m) : map (m)    { map.settingFromServer = true; }
        ~ScopedSettingFromServer()                                  { map.settingFromServer = false; }
        AutoMap& map;
    };

private:
    AutomapChangeQueue queue;

    void handleAsyncUpdate() override                   { flushPendingChanges(); }

    JUCE_DECLARE_NON_COPYABLE (AutoMap)
};

//==============================================================================
/** The mixer of the current Edit as one client: per audio track Vol, Pan, Mute, Solo, Arm; per
    folder track VCA, Vol and Pan where it has those plug-ins, then Expand, Mute, Solo. */
class HostAutoMap  : public AutoMap,
                     private juce::MultiTimer
{
public:
    enum Kind { volume = 0, pan, mute, solo, vca, expand, arm };

    explicit HostAutoMap (NovationAutomap&);
    ~HostAutoMap() override;

    /** Rebuilds the list from the current Edit's tracks. */
    void paramCountChanged();

    /** A track-list change: the list is rebuilt 120 ms after the last change of a burst; a
        notification that leaves the tracks as they were does nothing. */
    void faderBankChanged();

    void armChanged (int channel);
    void updateSoloAndMute (int channel);

    Edit* getTarget() const;

    void sendParamChange (AutomatableParameter*) override;
    void sendAllParamChanges() override;

    //==============================================================================
    void GetName (char*) override;
    void GetManufacturer (char*) override;
    void GetType (char*) override;
    Automap::Guid GetGuid() override;
    void GetInstanceName (char*) override;
    void GetInstanceLabel (char*) override;
    int GetParamCount() override;
    bool GetParamInfo (int index, Automap::ParamInfo*) override;
    float GetParamValue (int index, char* text) override;
    void SetParamValue (int index, float value) override;
    int GetPresetCount() override                       { return 0; }
    int GetCurrentPreset (char*) override               { return -1; }
    void SetCurrentPreset (int) override                {}
    void OnTransport (int kind, float value) override;

    /** The identity the application shows the server, the same in every run. */
    static Automap::Guid getHostGuid();

private:
    struct Entry
    {
        Track* track;
        int kind;
        AutomatableParameter* parameter;    // compared only, never followed: null for the switches
    };

    std::vector<Entry> params;
    juce::MemoryBlock trackListSignature;

    enum { tickTimer = 1, rebuildTimer = 2 };
    void timerCallback (int timerID) override;

    /** The entry with its track checked against the Edit's live tracks, or null. */
    const Entry* findLiveEntry (int index) const;
    AutomatableParameter* findLiveParameter (const Entry&) const;
    InputDeviceInstance* findInput (const Track&) const;
    void reportFirstEntry (const Track*, std::initializer_list<int> kinds);
};

//==============================================================================
/** One plug-in's automatable parameters (and a hosted plug-in's programs) as one client. */
class PluginAutoMap  : public AutoMap,
                       private juce::Timer
{
public:
    PluginAutoMap (NovationAutomap&, AudioFilter&);
    ~PluginAutoMap() override;

    /** The plug-in's address, for comparing (it may have gone). */
    AudioFilter* getPlugin() const noexcept             { return plugin; }

    /** False once the plug-in has left the live objects. */
    bool isPluginAlive() const;
    bool ownsParameter (const AutomatableParameter*) const;

    void sendParamChange (AutomatableParameter*) override;
    void sendAllParamChanges() override;

    //==============================================================================
    void GetName (char*) override;
    void GetManufacturer (char*) override;
    void GetType (char*) override;
    Automap::Guid GetGuid() override;
    void GetInstanceName (char*) override;
    void GetInstanceLabel (char*) override;
    int GetParamCount() override;
    bool GetParamInfo (int index, Automap::ParamInfo*) override;
    float GetParamValue (int index, char* text) override;
    void SetParamValue (int index, float value) override;
    int GetPresetCount() override;
    int GetCurrentPreset (char* name) override;
    void SetCurrentPreset (int index) override;
    void OnTransport (int, float) override              {}

    /** The key of the plug-in's GUID: a hosted plug-in's module name, else its class's name. */
    static juce::String getIdentity (AudioFilter&);

private:
    // Held weakly: a mapping must not keep a plug-in (and with it its Edit's objects) alive.
    AudioFilter* plugin;
    juce::uint64 pluginGeneration;

    AudioFilter* getLivePlugin() const;

    AutomatableParameter* findParameter (int index) const;
    void timerCallback() override                       { tick(); }
};

//==============================================================================
/**
    The surface that joins the mapping server: a host client for the current Edit's mixer and a
    client per mapped plug-in. It sends no MIDI. Exists for the whole run; its clients exist
    while it is enabled and an Edit is current.
*/
class NovationAutomap  : public QuietControlSurface,
                         public ExternalControllerManager::ParameterChangeSurface,
                         private juce::ChangeListener
{
public:
    explicit NovationAutomap (ExternalControllerManager&);
    ~NovationAutomap() override;

    static constexpr const char* description = "Novation Automap Universal";

    //==============================================================================
    void initialiseDevice (bool isOnline) override;
    void currentEditChanged (EditViewState*, TransportControl*) override;
    void updateSoloAndMute (int channel, int flags, bool isBright) override;
    void trackRecordEnabled (int channel, bool isEnabled) override;
    void playStateChanged (bool) override;
    void recordStateChanged (bool) override;
    void timecodeChanged (int, int, int, int, bool, bool) override;
    void faderBankChanged (int, const juce::StringArray&) override;
    bool wantsMessage (const juce::MidiMessage&) override   { return false; }
    bool eatsAllMessages() override                 { return false; }
    bool showingPluginParams() override             { return true; }

    //==============================================================================
    /** Any thread; no locks or allocation off the message thread. */
    void paramChanged (AutomatableParameter*) override;
    void filterChanged (AudioFilter*) override;
    void removePluginMapping (AudioFilter*) override;
    void load (Edit&) override;
    void save (Edit&) override;

    //==============================================================================
    bool getMapVstPlugins() const noexcept          { return mapVstPlugins; }
    bool getMapNativePlugins() const noexcept       { return mapNativePlugins; }
    void setMapVstPlugins (bool);
    void setMapNativePlugins (bool);

    HostAutoMap* getHostMapping() const noexcept    { return hostMapping.get(); }
    const std::vector<std::unique_ptr<PluginAutoMap>>& getPluginMappings() const noexcept   { return pluginMappings; }

    /** Whether the plug-in gets a mapping of its own under the current flags. */
    bool shouldMap (AudioFilter&) const;

    /** The plug-in identity's GUID, made and stored on first use. */
    Automap::Guid getPluginGuid (const juce::String& identity);

    /** The Edit's GUID from its "guid" property; a text shorter than 38 characters gives a new
        one each time (not stored). */
    static Automap::Guid getEditGuid (Edit&);

    /** A connection for the client from the library (loaded on first use); null when there is
        none, with "*** ERROR: Automap connection failed" logged once. */
    Automap::Connection* createConnection (Automap::Client&);
    void destroyConnection (Automap::Connection*);

private:
    bool mapVstPlugins = false, mapNativePlugins = false;
    std::unique_ptr<HostAutoMap> hostMapping;
    std::vector<std::unique_ptr<PluginAutoMap>> pluginMappings;
    bool enabled = false, pluginHasFocus = false;
    juce::StringArray guidKeys, guidValues;
    std::unique_ptr<AutomapClientLibrary> library;
    bool libraryTried = false, failureLogged = false;
    juce::WeakReference<SelectionManager> selectionManager;

    void createMappings();
    void deleteMappings();
    void saveGuidSettings();
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    // Changes from other threads (automation playback) wait here: the mappings come and go on
    // the message thread, so only it walks them.
    AutomapChangeQueue offThreadChanges;
    struct DrainTimer;
    std::unique_ptr<DrainTimer> drainTimer;
    void forwardOffThreadChanges();
    void forwardToMappings (AutomatableParameter*);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NovationAutomap)
};

} // namespace fervaline_engine
