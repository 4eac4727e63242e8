#include "fervaline_ProbingAudioDeviceManager.h"
#include "fervaline_JackAudioDeviceType.h"
#include "fervaline_JackServerCall.h"
#include "../../utilities/fervaline_ErrorLog.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <atomic>
#include <memory>

namespace fervaline_engine
{

namespace
{
    void ignoreJackMessage (const char*) {}

    bool probeJackServer()
    {
        ProbingAudioDeviceManager::silenceJackLibrary();

        // JACK_DEFAULT_SERVER picks the server, as for every client of the process. A server
        // that does not answer is as good as none.
        auto answered = std::make_shared<std::atomic<bool>> (false);

        return JackServerCall::run (JackServerCall::getDefaultServerName(), "the opening of a client to look for it",
                                    [answered]
                                    {
                                        jack_status_t status {};

                                        if (auto* client = jack_client_open ("fervaline-probe", JackNoStartServer, &status))
                                        {
                                            jack_client_close (client);
                                            *answered = true;
                                        }
                                    },
                                    JackServerCall::Kind::opensOrClosesAClient)
                 && *answered;
    }

    bool probeAlsaCard()
    {
        int card = -1;
        return snd_card_next (&card) == 0 && card >= 0;
    }

    void logInitError (const juce::String& text)
    {
        logError ("AudioDeviceManager init: " + text);
    }
}

//==============================================================================
ProbingAudioDeviceManager::Probes ProbingAudioDeviceManager::Probes::forThisMachine()
{
    Probes p;
    p.isJackServerRunning = probeJackServer;
    p.hasAlsaSoundCard = probeAlsaCard;
    p.createJackType = [] { return std::unique_ptr<juce::AudioIODeviceType> (std::make_unique<JackAudioDeviceType>()); };
    p.createAlsaType = [] { return std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_ALSA()); };
    return p;
}

ProbingAudioDeviceManager::ProbingAudioDeviceManager()  : probes (Probes::forThisMachine())
{
    // Before anything of the process talks to libjack (the JACK MIDI ports too).
    silenceJackLibrary();
}

ProbingAudioDeviceManager::~ProbingAudioDeviceManager() = default;

void ProbingAudioDeviceManager::setProbes (Probes newProbes)
{
    probes = std::move (newProbes);
}

void ProbingAudioDeviceManager::silenceJackLibrary()
{
    jack_set_error_function (ignoreJackMessage);
    jack_set_info_function (ignoreJackMessage);
}

void ProbingAudioDeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>&)
{
    // Asked only while the manager has no types: the systems found are added when a device is
    // opened, after asking the machine once.
    offersMachineTypes = true;
}

void ProbingAudioDeviceManager::offerType (const juce::String& typeName, bool isThere,
                                           const std::function<std::unique_ptr<juce::AudioIODeviceType>()>& create,
                                           juce::StringArray& candidates)
{
    if (! isThere || create == nullptr)
        return;

    juce::AudioIODeviceType* type = nullptr;

    for (auto* t : getAvailableDeviceTypes())
        if (t->getTypeName() == typeName)
            type = t;

    if (type == nullptr)
    {
        auto made = create();

        if (made == nullptr)
            return;

        type = made.get();
        addAudioDeviceType (std::move (made));
    }

    // A type made earlier lists the devices of then.
    type->scanForDevices();
    candidates.add (typeName);
}

juce::StringArray ProbingAudioDeviceManager::findCandidateTypes()
{
    juce::StringArray candidates;

    // Lets the toolkit make its list: types given beforehand, or none and the mark to ask.
    const auto& types = getAvailableDeviceTypes();

    if (offersMachineTypes)
    {
        // JACK first: a running server is what the user set up to be heard through.
        offerType ("JACK", probes.isJackServerRunning != nullptr && probes.isJackServerRunning(), probes.createJackType, candidates);
        offerType ("ALSA", probes.hasAlsaSoundCard != nullptr && probes.hasAlsaSoundCard(), probes.createAlsaType, candidates);
    }

    for (auto* type : types)
        if (! (offersMachineTypes && (type->getTypeName() == "JACK" || type->getTypeName() == "ALSA")))
            candidates.addIfNotAlreadyThere (type->getTypeName());

    return candidates;
}

//==============================================================================
bool ProbingAudioDeviceManager::openDefaultDeviceOfType (const juce::String& typeName, int numChannels, juce::String& error)
{
    // The toolkit opens a type's default device when the type becomes the current one; for the
    // type that already is, a default initialise does the same.
    if (getCurrentAudioDeviceType() != typeName)
        setCurrentAudioDeviceType (typeName, false);
    else
        error = initialise (numChannels, numChannels, nullptr, false);

    if (getCurrentAudioDevice() != nullptr)
        return true;

    if (error.isEmpty())
        error = "the " + typeName + " default device could not be opened";

    return false;
}

juce::String ProbingAudioDeviceManager::openStartDevice (const juce::XmlElement* savedSetup, int numChannels)
{
    const auto typeNames = findCandidateTypes();
    bool opened = false, initialised = false;

    if (savedSetup != nullptr)
    {
        const auto savedType = savedSetup->getStringAttribute ("deviceType");

        if (typeNames.contains (savedType))
        {
            const auto error = initialise (numChannels, numChannels, savedSetup, false);
            initialised = true;
            opened = error.isEmpty() && getCurrentAudioDevice() != nullptr;

            if (! opened)
                logInitError (error.isNotEmpty() ? error : "the saved " + savedType + " device could not be opened");
        }
        else
        {
            logInitError ("the settings name the audio device type \"" + savedType + "\", which this machine does not offer now");
        }
    }

    if (! opened && ! typeNames.isEmpty())
    {
        // The first initialise sets the channel counts that the later openings use (and may
        // already open the first choice).
        if (! initialised)
            initialise (numChannels, numChannels, nullptr, false);

        for (auto& typeName : typeNames)
        {
            if (getCurrentAudioDeviceType() == typeName && getCurrentAudioDevice() != nullptr)
            {
                opened = true;
                break;
            }

            juce::String error;
            opened = openDefaultDeviceOfType (typeName, numChannels, error);

            if (opened)
                break;

            logInitError (error);
        }
    }

    // The toolkit's JACK device sets libjack's error function of its own when it opens.
    silenceJackLibrary();

    auto* device = getCurrentAudioDevice();

    if (device == nullptr)
    {
        if (typeNames.isEmpty())
            logInitError ("no audio device: no JACK server is running and no ALSA sound card was found");

        juce::Logger::writeToLog ("Audio system: none");
        return {};
    }

    const auto typeName = getCurrentAudioDeviceType();
    juce::Logger::writeToLog ("Audio system: " + typeName + " (" + device->getName() + ")");
    return typeName;
}

} // namespace fervaline_engine
