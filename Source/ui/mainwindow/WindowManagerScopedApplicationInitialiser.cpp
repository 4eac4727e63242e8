/*
 * Ties the application's close-down to the lifetime of one object: the constructor may take a
 * reference to the marketplace's requests, and the destructor runs closeDown() when its checks
 * pass. closeDown() works on process-wide managers and touches no member, so it can be static.
 * Settings, clipboard, projects and controllers are fetched without creating them, so one that was
 * never used is skipped instead of being built at exit. Playback stops first, data is saved while
 * the controllers and devices still exist, and ReWire goes last.
 */
#include "WindowManagerScopedApplicationInitialiser.h"

#include "../../misc/ApplicationState.h"
#include "../../misc/BubbleController.h"
#include "../../misc/UserSettings.h"

#include <fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/plugins/rewire/fervaline_ReWireFilter.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>

WindowManager::ScopedApplicationInitialiser::ScopedApplicationInitialiser()
{
    // Filling the optional is what takes the reference: the first SharedResourcePointer creates
    // the shared object and the last one to go deletes it.
    if (ApplicationState::isMarketplaceEnabled())
        marketplaceRequests.emplace();
}

WindowManager::ScopedApplicationInitialiser::~ScopedApplicationInitialiser()
{
    if (! ApplicationState::isChildProcess() && juce::JUCEApplicationBase::getInstance() != nullptr)
        closeDown();

    // The marketplace's reference goes last, as a member.
}

void WindowManager::ScopedApplicationInitialiser::closeDown()
{
    FERVALINE_CRASH_TRACER
    using namespace fervaline_engine;

    TransportControl::stopAllTransports (false);

    // A bubble still on screen goes with the blank message.
    if (BubbleController::getInstanceWithoutCreating() != nullptr)
        BubbleController::postBubbleMessage ({}, nullptr, {}, 0);

    // The clip components' caches belong to the edit views and have gone with the windows;
    // file previews have no manager yet.

    if (auto* clipboard = Clipboard::getInstanceWithoutCreating())
        clipboard->clear();

    if (auto* userSettings = UserSettings::getInstanceWithoutCreating())
        userSettings->saveIfNeeded();

    juce::Logger::writeToLog ("Saving..");

    // From here the saving and closing run at normal priority, even if the process had been raised
    // above it.
    juce::Process::setPriority (juce::Process::NormalPriority);

    if (auto* projects = ProjectManager::getInstanceWithoutCreating())
        projects->saveAllProjects();

    juce::Logger::writeToLog ("Closing controllers..");

    // Its controllers close their surfaces as they go.
    if (auto* surfaces = ExternalControllerManager::getInstanceWithoutCreating())
        surfaces->shutdown();

    ExternalControllerManager::deleteInstance();

    juce::Logger::writeToLog ("Closing devices..");

    juce::Thread::sleep (10);
    DeviceManager::shutdownInstance();
    closeReWire();
}

void WindowManager::ScopedApplicationInitialiser::closeReWire()
{
    using namespace fervaline_engine;

    // A success on the first attempt shows no box. The number of attempts has no limit, and
    // quitting anyway just leaves the loop, so closeDown() returns normally either way.
    while (! ReWireFilter::tryToCloseAllDanglingDevices())
    {
        auto tryAgain = ApplicationServices::get().showOkCancelBox (TRANS ("Fervaline"),
                                                                    TRANS ("The ReWire system couldn't be shut down because a ReWire device is still in use.")
                                                                      + "\n\n"
                                                                      + TRANS ("Please close any other ReWire applications and press \"try again\". (Quitting without closing down ReWire properly may leave your system in an unstable state)."),
                                                                    TRANS ("Try again"), TRANS ("Quit anyway"));

        if (! tryAgain)
        {
            juce::Logger::writeToLog ("ReWire left open: the user quit anyway");
            return;
        }
    }
}
