/*
 * Looks up an external LAME program and turns it into a registered MP3 format. The search result
 * is not cached: each question runs findLameEncoder again, so a changed setting or a newly
 * installed package counts at the next call. ensureLameEncoder ties the steps together: offer
 * help, register, then report.
 */
#include "fervaline_LAMEInstaller.h"
#include "../fervaline_AudioFileFormatManager.h"
#include "../../utilities/fervaline_ApplicationServices.h"
#include "../../utilities/fervaline_GlobalFunctions.h"

#include <unistd.h>

namespace fervaline_engine
{

namespace
{
    // Execute permission alone would let folders through, because X_OK on a folder means it may be
    // searched, so the file test comes first.
    bool canRun (const juce::File& f)
    {
        return f.existsAsFile() && ::access (f.getFullPathName().toRawUTF8(), X_OK) == 0;
    }

    juce::File findOnPath (const juce::String& programName)
    {
        juce::StringArray folders;
        folders.addTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {});
        folders.removeEmptyStrings();

        // Relative entries are skipped and the first hit in PATH order wins:
        // "/opt/bin:tools:/usr/bin" tries /opt/bin, then /usr/bin.
        for (auto& folder : folders)
            if (juce::File::isAbsolutePath (folder))
                if (auto f = juce::File (folder).getChildFile (programName); canRun (f))
                    return f;

        return {};
    }
}

bool LAMEInstaller::canRunProgram (const juce::File& f)
{
    return canRun (f);
}

juce::File LAMEInstaller::getLameEncoderLocation()
{
    auto path = GlobalFunctions::getSettingValue (SettingKeys::lameEncoder).toString();
    // A relative setting gives an empty File. As findLameEncoder turns to the PATH only when the
    // setting is empty, such a value means no encoder.
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

void LAMEInstaller::setLameEncoderLocation (const juce::File& f)
{
    // An empty File stores an empty string, which switches findLameEncoder back to the PATH
    // search.
    GlobalFunctions::setSettingValue (SettingKeys::lameEncoder, f.getFullPathName());
}

juce::File LAMEInstaller::findLameEncoder()
{
    if (GlobalFunctions::getSettingValue (SettingKeys::lameEncoder).toString().isNotEmpty())
        return getLameEncoderLocation();

    return findOnPath ("lame");
}

bool LAMEInstaller::isLameEncoderInstalled()
{
    auto encoder = findLameEncoder();
    // Only the file name is tested, not its folders: /opt/lame/encoder is refused,
    // /opt/tools/LAME-bin passes if it can be run.
    return encoder != juce::File() && encoder.getFileName().containsIgnoreCase ("lame") && canRun (encoder);
}

void LAMEInstaller::registerLameFormatIfFound()
{
    auto& formats = AudioFileFormatManager::getInstance();

    // An existing format ends the call before any lookup, so repeated calls do not register twice.
    if (formats.getLameFormat() != nullptr || ! isLameEncoderInstalled())
        return;

    auto encoder = findLameEncoder();
    juce::Logger::writeToLog ("LAME: using exe: " + encoder.getFullPathName());
    formats.addLameFormat (new juce::LAMEEncoderAudioFormat (encoder), new juce::LAMEEncoderAudioFormat (encoder));
}

bool LAMEInstaller::ensureLameEncoder()
{
    if (! isLameEncoderInstalled())
        offerToDownloadLame();

    registerLameFormatIfFound();
    return isLameEncoderInstalled();
}

void LAMEInstaller::offerToDownloadLame()
{
    if (isLameEncoderInstalled())
        return;

    // Nothing is downloaded and run: the system's own package is the way to get an encoder.
    auto& services = ApplicationServices::get();
    auto visit = services.showOkCancelBox (TRANS ("MP3 Encoder Not Found"),
                                           TRANS ("Fervaline uses the LAME encoder to export MP3s, which is installed separately. "
                                                  "Install your system's \"lame\" package (for example with \"apt install lame\"), "
                                                  "or set the location of the encoder, and export again."),
                                           TRANS ("Visit Website"), TRANS ("Cancel"));

    if (! visit)
        return;

    // Trimmed first, so a setting made of blanks opens nothing.
    auto address = GlobalFunctions::getSettingValue (SettingKeys::lameWebsite).toString().trim();

    if (address.isNotEmpty())
        services.openWebsite (address);
}

} // namespace fervaline_engine
