/*
 * Runs in the child process: requests arrive from the connection, wait in a locked queue and are
 * handled on the message thread. Handling one loads the plug-in, puts its editor on the desktop,
 * lets messages run briefly so that it paints, and captures its window to a file. The reply
 * carries the request's id and, if a file was written, its name. Losing the connection or a
 * failure inside a plug-in ends the whole process, which the main process notices from its side.
 */
#include "PluginThumbnailScanSlaveProcess.h"
#include "PluginThumbnailScanMasterProcess.h"
#include "PluginEditorTeardown.h"

#include "ui/NativeWindowSnapshot.h"
#include "ui/plugins/PluginLibrary.h"

#include <fervaline_engine/plugins/vst/fervaline_PluginScanMessages.h>
#include <fervaline_engine/plugins/vst/fervaline_ScopedFaultExit.h>

#include <cstdlib>

using namespace fervaline_engine;

PluginThumbnailScanSlaveProcess::PluginThumbnailScanSlaveProcess()
{
    formatManager.addDefaultFormats();
}

PluginThumbnailScanSlaveProcess::~PluginThumbnailScanSlaveProcess()
{
    // A queued update must not reach an object that is being destroyed.
    cancelPendingUpdate();
}

void PluginThumbnailScanSlaveProcess::handleMessageFromCoordinator (const juce::MemoryBlock& message)
{
    if (auto xml = PluginScanMessages::parse (message))
    {
        const juce::ScopedLock sl (lock);
        pending.add (xml.release());
        triggerAsyncUpdate();
    }
}

void PluginThumbnailScanSlaveProcess::handleConnectionMade()
{
    sendMessageToCoordinator (PluginScanMessages::createScanMessage (juce::XmlElement (PluginScanMessages::readyTag)));
}

void PluginThumbnailScanSlaveProcess::handleConnectionLost()
{
    // Leaves at once, without running static destructors or exit handlers, which could call into
    // loaded plug-in code.
    std::_Exit (0);
}

void PluginThumbnailScanSlaveProcess::handleAsyncUpdate()
{
    // Several triggers can merge into one callback, so the queue is emptied here instead of taking
    // one request per call.
    for (;;)
    {
        std::unique_ptr<juce::XmlElement> request;

        {
            // Held just while one request is taken out, so that new ones can be queued while a
            // plug-in is running.
            const juce::ScopedLock sl (lock);

            if (pending.isEmpty())
                return;

            request.reset (pending.removeAndReturn (0));
        }

        std::unique_ptr<juce::XmlElement> reply;

        try
        {
            ScopedFaultExit faultExits;
            reply = handleScan (*request);
        }
        catch (...)
        {
            // An exception from a plug-in ends the child with code 1; its state can no longer be
            // relied on for the next request.
            std::_Exit (1);
        }

        if (reply != nullptr)
            sendMessageToCoordinator (PluginScanMessages::createScanMessage (*reply));
    }
}

std::unique_ptr<juce::XmlElement> PluginThumbnailScanSlaveProcess::handleScan (const juce::XmlElement& request)
{
    if (! request.getTagName().equalsIgnoreCase (PluginThumbnailScanMasterProcess::scanTag))
        return {};

    auto reply = std::make_unique<juce::XmlElement> (PluginThumbnailScanMasterProcess::replyTag);
    reply->setAttribute ("id", request.getStringAttribute ("id").getIntValue());

    juce::PluginDescription d;

    // An unreadable description, a plug-in that does not load or a failed capture leaves "path"
    // out, and the reply still goes back.
    if (auto xml = juce::parseXML (request.getStringAttribute ("description")); xml != nullptr && d.loadFromXml (*xml))
        if (const juce::File file (createPluginThumbnail (formatManager, d)); file.existsAsFile())
            reply->setAttribute ("path", file.getFileName());

    return reply;
}

PluginThumbnailShow::PluginThumbnailShow (juce::AudioPluginFormatManager& formats, const juce::PluginDescription& d)
    : description (d)
{
    juce::String error;
    plugin = formats.createPluginInstance (d, 44100.0, 512, error);

    if (plugin == nullptr)
        return;

    editor.reset (plugin->createEditorIfNeeded());

    if (editor == nullptr)
        editor = std::make_unique<juce::GenericAudioProcessorEditor> (*plugin);

    // Style flags of 0 give a window without a title bar or border of its own. Being on the
    // desktop also gives the editor the native peer that capture needs.
    editor->addToDesktop (0);
    editor->setVisible (true);
}

PluginThumbnailShow::~PluginThumbnailShow()
{
    deleteEditorThenPlugin (std::move (editor), std::move (plugin));
}

juce::String PluginThumbnailShow::capture()
{
    if (editor == nullptr)
        return {};

    // Stays at 1.0 when no display is found for the editor's position.
    float scale = 1.0f;

    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (editor->getScreenPosition()))
        scale = (float) display->scale;

    juce::String path;

    if (auto* peer = editor->getPeer())
    {
        juce::Image image;
        snapshotNativeWindow (false, image, peer->getNativeHandle(), scale);
        path = PluginLibrary::writeThumbnailFile (PluginLibrary::getPluginLibraryKey (description), image);
    }

    return path;
}

juce::String createPluginThumbnail (juce::AudioPluginFormatManager& formats, const juce::PluginDescription& d)
{
    PluginThumbnailShow show (formats, d);

    if (! show.isShowing())
        return {};

    // The editor paints from messages, so the loop has to run before the capture; a plain sleep on
    // this thread would leave it unpainted.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (PluginThumbnailShow::paintTimeMs);
    return show.capture();
}

bool runThumbnailScanChildIfNeeded (const juce::String& commandLine)
{
    auto child = std::make_unique<PluginThumbnailScanSlaveProcess>();

    // On failure the child object is deleted on return and the program can start in its normal
    // role.
    if (! child->initialiseFromCommandLine (commandLine, PluginThumbnailScanMasterProcess::commandLineId,
                                            PluginThumbnailScanMasterProcess::connectTimeoutMs))
        return false;

    // Kept until the process ends, which the connection decides.
    static std::unique_ptr<PluginThumbnailScanSlaveProcess> kept;
    kept = std::move (child);
    return true;
}
