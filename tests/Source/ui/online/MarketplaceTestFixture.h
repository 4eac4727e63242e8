/*
 * Gives marketplace tests an environment of their own and the means to make signed files, WAVs and
 * zips. SetUp moves HOME to a new temporary folder and replaces the secret store and the
 * installers' seams, keeping the old values; TearDown puts them back and deletes the folder. Code
 * under test then reports to the fixture's lists instead of the desktop. The helpers need openssl
 * and python3 on the machine and report failure through a bool.
 */
#pragma once

#include "support/fervaline_HttpFixtureServer.h"
#include "support/fervaline_ServicesTest.h"

#include "projects/LoopLibrary.h"
#include "ui/online/DownloadSignature.h"
#include "ui/online/MarketplaceInstallers.h"
#include "ui/online/SecretStore.h"

#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

#include <cstdlib>

namespace fervaline_test
{

//==============================================================================
/** An Ed25519 key made by openssl: signs files, and gives its public key as the setting wants it. */
struct TestSigningKey
{
    // Makes the private key, exports the public one and cuts out its raw bytes. Every step depends
    // on ok, so a failure skips the rest and leaves publicKey empty.
    explicit TestSigningKey (const juce::File& folder)
        : pem (folder.getChildFile ("key.pem"))
    {
        juce::ChildProcess p;
        ok = p.start (juce::StringArray { "openssl", "genpkey", "-algorithm", "ed25519", "-out", pem.getFullPathName() })
             && p.waitForProcessToFinish (10000) && p.getExitCode() == 0;

        const auto der = folder.getChildFile ("pub.der");
        juce::ChildProcess q;
        ok = ok && q.start (juce::StringArray { "openssl", "pkey", "-in", pem.getFullPathName(), "-pubout", "-outform", "DER",
                                                "-out", der.getFullPathName() })
             && q.waitForProcessToFinish (10000) && q.getExitCode() == 0;

        juce::MemoryBlock raw;
        // The DER form of an Ed25519 public key is always 44 bytes: a fixed header of 12, then the
        // key's 32. Those last 32 are what the setting holds, as Base64.
        ok = ok && der.loadFileAsData (raw) && raw.getSize() == 44;

        if (ok)
            publicKey = juce::Base64::toBase64 ((const char*) raw.getData() + 12, 32);
    }

    // Writes the signature to the place where DownloadSignature looks for it. The file must have
    // its final contents by then, as any later change breaks the match.
    bool sign (const juce::File& file) const
    {
        juce::ChildProcess p;
        // Ed25519 signs the message itself, not a digest made beforehand, hence -rawin.
        return p.start (juce::StringArray { "openssl", "pkeyutl", "-sign", "-inkey", pem.getFullPathName(), "-rawin",
                                            "-in", file.getFullPathName(), "-out", DownloadSignature::getSignatureFile (file).getFullPathName() })
               && p.waitForProcessToFinish (10000) && p.getExitCode() == 0;
    }

    juce::File pem;
    juce::String publicKey;
    // To be checked before the key is used; false when openssl is missing or one of the steps
    // failed.
    bool ok = false;
};

//==============================================================================
/**
    A marketplace test: the home, documents, Downloads and loops folders in the test's scratch
    folder, an in-memory secret store, and the desktop and notification seams recording what
    would have reached the user.
*/
class MarketplaceTest  : public SettingsStoresTest
{
protected:
    void SetUp() override
    {
        SettingsStoresTest::SetUp();

        // This home is the environment's text and hides the member of the same name inside the if.
        if (auto* home = std::getenv ("HOME"))
            previousHome = home;

        // createTempFile only picks an unused name, so the folder still has to be created.
        home = juce::File::createTempFile ("mkplhome");
        ASSERT_TRUE (home.createDirectory().wasOk());
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ASSERT_TRUE (home.getChildFile ("Documents").createDirectory().wasOk());

        // Only the path is set; the folder itself is not created, so an install has to do that.
        loops = home.getChildFile ("Loops");
        fervaline_engine::GlobalFunctions::setSettingValue (fervaline_engine::SettingKeys::userLoopPaths, loops.getFullPathName());

        previousSecrets = SecretStore::setInstance (&secrets);
        // A copy of the current seams, taken before the reference below changes the live ones.
        previousSeams = MarketplaceInstallers::getSeams();
        auto& seams = MarketplaceInstallers::getSeams();
        // The functions capture this, so they must not stay installed after the fixture is gone;
        // TearDown replaces them.
        seams.revealFile = [this] (const juce::File& f) { revealed.add (f.getFullPathName()); };
        // Describes a made-up plug-in without opening the file, so any text file can pass for a
        // module.
        seams.scanPlugin = [this] (const juce::File& f)
        {
            scanned.add (f.getFullPathName());
            juce::OwnedArray<juce::PluginDescription> found;
            auto* d = found.add (new juce::PluginDescription());
            d->name = "Test Chorus";
            d->manufacturerName = "Fervaline Tests";
            d->pluginFormatName = "VST3";
            d->fileOrIdentifier = f.getFullPathName();
            return found;
        };
        // A ValueTree is a shared handle, so a copy is stored to keep the contents as they were
        // when shown. The lock guards the list against other threads.
        seams.showNotification = [this] (const juce::ValueTree& n) { const juce::ScopedLock sl (lock); shown.add (n.createCopy()); };
        seams.keepNotification = [this] (const juce::ValueTree& n) { const juce::ScopedLock sl (lock); kept.add (n.createCopy()); };
    }

    // Undoes SetUp: the seams and the secret store stop referring to this object first, and the
    // base class, which was set up first, comes last.
    void TearDown() override
    {
        MarketplaceInstallers::getSeams() = previousSeams;
        SecretStore::setInstance (previousSecrets);

        if (previousHome.isNotEmpty())
            ::setenv ("HOME", previousHome.toRawUTF8(), 1);

        home.deleteRecursively();
        SettingsStoresTest::TearDown();
    }

    // Only the path, below the temporary home; nothing here creates the folder.
    juce::File getDownloads() const     { return home.getChildFile ("Downloads"); }

    /** Runs a python3 script with the arguments; true when it ended with 0. */
    static bool runPython (const juce::String& script, juce::StringArray args = {})
    {
        // Each insert goes to the front, so the command ends up as python3, -c, script, arguments.
        // The script sees the first argument as sys.argv[1].
        args.insert (0, script);
        args.insert (0, "-c");
        args.insert (0, "python3");
        juce::ChildProcess p;
        return p.start (args) && p.waitForProcessToFinish (30000) && p.getExitCode() == 0;
    }

    /** A short mono 16-bit WAV file. */
    static bool makeWav (const juce::File& file)
    {
        // 4410 frames of two bytes at 44100 Hz: a tenth of a second, 8820 bytes of sound plus the
        // header.
        return runPython ("import sys, wave\n"
                          "w = wave.open(sys.argv[1], 'wb'); w.setnchannels(1); w.setsampwidth(2); w.setframerate(44100)\n"
                          "w.writeframes(b'\\x00\\x10' * 4410); w.close()\n",
                          { file.getFullPathName() });
    }

    /** A zip with the entries "name=kind" where kind is "wav", "text", "zip:<file>" (the file's
        bytes) or "link:<target>" (a symbolic link entry). */
    static bool makeZip (const juce::File& zip, const juce::StringArray& entries)
    {
        // The zip's path becomes sys.argv[1] and the entries follow from sys.argv[2]; working on a
        // copy leaves the caller's list alone.
        auto args = entries;
        args.insert (0, zip.getFullPathName());
        // ZipInfo keeps names as given, so "../../escape.wav" and "/abs.wav" really get into the
        // archive. Only the first "=" splits an entry. A link is an entry marked as made on Unix,
        // with the symbolic link mode in the upper 16 bits of its attributes and the target as its
        // contents.
        return runPython ("import sys, zipfile, io, wave\n"
                          "def wav():\n"
                          "    b = io.BytesIO(); w = wave.open(b, 'wb'); w.setnchannels(1); w.setsampwidth(2); w.setframerate(44100)\n"
                          "    w.writeframes(b'\\x00\\x10' * 4410); w.close(); return b.getvalue()\n"
                          "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                          "    for e in sys.argv[2:]:\n"
                          "        name, kind = e.split('=', 1)\n"
                          "        if kind == 'wav': z.writestr(zipfile.ZipInfo(name), wav())\n"
                          "        elif kind == 'text': z.writestr(zipfile.ZipInfo(name), 'just words')\n"
                          "        elif kind.startswith('zip:'): z.writestr(zipfile.ZipInfo(name), open(kind[4:], 'rb').read())\n"
                          "        elif kind.startswith('link:'):\n"
                          "            i = zipfile.ZipInfo(name); i.create_system = 3; i.external_attr = (0o120777 << 16)\n"
                          "            z.writestr(i, kind[5:])\n",
                          args);
    }

    // Gives each notification as "name: description", in the order shown, reading under the same
    // lock the seam writes with.
    juce::StringArray getShownDescriptions()
    {
        const juce::ScopedLock sl (lock);
        juce::StringArray texts;

        for (auto& n : shown)
            texts.add (n["name"].toString() + ": " + n["description"].toString());

        return texts;
    }

    juce::File home, loops;
    // A member, because setInstance is given its address and it must live until TearDown puts the
    // old store back.
    SecretStore::InMemory secrets;
    juce::StringArray revealed, scanned;
    juce::CriticalSection lock;
    juce::Array<juce::ValueTree> shown, kept;

private:
    // What SetUp replaced, kept for TearDown.
    juce::String previousHome;
    SecretStore* previousSecrets = nullptr;
    MarketplaceInstallers::Seams previousSeams;
};

} // namespace fervaline_test
