#pragma once

#include <fervaline_engine/utilities/fervaline_ThreadPoolJobWithProgress.h>

#include <juce_events/juce_events.h>

//==============================================================================
/**
    Asks the application-request server which version of the program is current and tells the
    user about a newer one: at every start-up (silent unless there is news) and from the help
    menu's "Check for updates" (every outcome reported). The server is the engine setting
    "appRequestsHost"; without one the check at start-up does nothing and a requested one says
    the service is off.

    The work is a background job; each dialog is shown on the message thread while the job waits.
*/
class UpdateChecker
{
public:
    /** Starts a check as a background job of its own. */
    static void startUpdateCheck (bool userRequested);

    /** major << 16 | minor << 8 | build of "7.2.1" (tokens at "," or "."; a missing or bad one is
        0), times 256 plus a fourth part when there is one. 64-bit, so huge parts cannot wrap. */
    static juce::int64 parseVersionNumber (const juce::String&);

    /** The request's form value: "versionF" and the running version up to its first ".". */
    static juce::String getVersionRequest();

    //==============================================================================
    class CheckForUpdatesJob  : public fervaline_engine::ThreadPoolJobWithProgress,
                                private juce::MessageListener
    {
    public:
        enum UpdateMessageType
        {
            cantReachServer = 0,
            newVersionAvailable = 1,
            noNewVersion = 2,
            ping = 3
        };

        explicit CheckForUpdatesJob (bool userRequested);
        ~CheckForUpdatesJob() override;

        JobStatus runJob() override;
        float getProgress() override                        { return progress; }
        bool canCancel() override                           { return true; }

        /** The steps of the check, on the job's thread. */
        void checkForUpdates();

    private:
        struct UpdateMessage;

        const bool userRequested;
        int alertResult = -1;
        std::atomic<float> progress { 0.0f };
        juce::String latestVersion, downloadAddress;
        juce::WaitableEvent messageHandled;

        void postAndWait (UpdateMessageType);
        void handleMessage (const juce::Message&) override;
        void showNewVersionAlert();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CheckForUpdatesJob)
    };
};
