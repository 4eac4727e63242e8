/*
 * Registers the program's file types with a Linux desktop by writing three files under a data home
 * and then running the tools that index them. registerFileTypes drives it all: it builds the
 * desktop entry, writes the MIME package, the icon and the entry, refreshes both databases and
 * sets the default program. The table in getFileTypes feeds the package, the entry and the
 * default, which keeps their MIME types in step. A failed write stops the run with an error, while
 * a failed tool is just logged.
 */
#include "FileTypeRegistrar.h"

#include <BinaryData.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_UserFolders.h>

namespace
{
    /** Runs a desktop tool with XDG_DATA_HOME set to the data home and XDG_CONFIG_HOME to the
        settings folder; a failure is logged. */
    void runTool (const juce::File& dataHome, juce::StringArray arguments)
    {
        // Read before the inserts below shift the list. Each insert goes to the front, so the
        // command ends up as env, the data home, the settings folder, then the tool with its own
        // arguments.
        const auto tool = arguments[0];
        // xdg-mime keeps the default in the settings folder: the user's, or a test run's stand-in.
        arguments.insert (0, "XDG_CONFIG_HOME=" + fervaline_engine::UserFolders::getConfigHome().getFullPathName());
        arguments.insert (0, "XDG_DATA_HOME=" + dataHome.getFullPathName());
        arguments.insert (0, "/usr/bin/env");

        juce::ChildProcess process;

        // What starts here is env, so a tool that is not installed does not fail at this point:
        // env then exits with 127, which the exit code test below reports.
        if (! process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        {
            fervaline_engine::logError ("Couldn't start " + tool);
            return;
        }

        // The tools say little, so their output fits the pipe while they run.
        if (! process.waitForProcessToFinish (FileTypeRegistrar::toolTimeoutMs))
        {
            process.kill();
            fervaline_engine::logError (tool + " did not finish in time");
            return;
        }

        if (auto code = process.getExitCode(); code != 0)
            fervaline_engine::logError (tool + " failed (" + juce::String (code) + "): " + process.readAllProcessOutput().trim().substring (0, 500));
    }

    juce::Result writeFile (const juce::File& file, const void* data, size_t size)
    {
        if (! file.getParentDirectory().createDirectory())
            return juce::Result::fail ("Couldn't create the folder " + file.getParentDirectory().getFullPathName());

        // JUCE writes to a temporary file and swaps it in, so a failed write does not leave a
        // half-written target. With a size of zero it deletes the file instead.
        if (! file.replaceWithData (data, size))
            return juce::Result::fail ("Couldn't write " + file.getFullPathName());

        return juce::Result::ok();
    }

    juce::Result writeText (const juce::File& file, const juce::String& text)
    {
        // The local string keeps the bytes alive until writeFile returns, and its size leaves out
        // the terminating zero.
        auto utf8 = text.toStdString();
        return writeFile (file, utf8.data(), utf8.size());
    }
}

const std::array<FileTypeRegistrar::FileType, 3>& FileTypeRegistrar::getFileTypes()
{
    static const std::array<FileType, 3> types
    {{
        { ".fervaline",      "application/x-fervaline-project",     "Fervaline Project File" },
        { ".fvlnedit",       "application/x-fervaline-legacy-edit", "Fervaline Edit File" },
        { ".fervalineedit",  "application/x-fervaline-edit",        "Fervaline Edit File" }
    }};

    return types;
}

juce::File FileTypeRegistrar::getUserDataHome()
{
    return fervaline_engine::UserFolders::getDataHome();
}

juce::String FileTypeRegistrar::createMimePackage()
{
    juce::XmlElement package ("mime-info");
    package.setAttribute ("xmlns", "http://www.freedesktop.org/standards/shared-mime-info");

    for (auto& type : getFileTypes())
    {
        auto* e = package.createNewChildElement ("mime-type");
        e->setAttribute ("type", type.mimeType);
        e->createNewChildElement ("comment")->addTextElement (type.description);
        // The extensions carry their dot, so ".fvlnedit" gives the pattern "*.fvlnedit".
        e->createNewChildElement ("glob")->setAttribute ("pattern", juce::String ("*") + type.extension);
    }

    return package.toString();
}

juce::String FileTypeRegistrar::quoteExecArgument (const juce::String& path)
{
    // Quoted only when it must be: simple desktop helpers (xdg-mime among them) take the Exec
    // key's first word as the program and cannot read quotes.
    const bool needsQuotes = path.containsAnyOf (" \t\n\"'\\><~|&;$*?#()`");
    juce::String argument (needsQuotes ? "\"" : "");

    // The path /opt/my $app first becomes "/opt/my \$app" in quotes, and the last step turns that
    // into "/opt/my \\$app". A backslash in the path ends up as four.
    for (auto c : path)
    {
        if (needsQuotes && (c == '"' || c == '`' || c == '$' || c == '\\'))
            argument << '\\';

        // A percent sign starts a field code in an Exec line, so a literal one is doubled, with or
        // without quotes: /opt/50% becomes /opt/50%%.
        if (c == '%')
            argument << '%';

        argument << c;
    }

    if (needsQuotes)
        argument << '"';

    // The string-value escape comes on top of the quoting: each backslash is written twice.
    return argument.replace ("\\", "\\\\");
}

juce::Result FileTypeRegistrar::createDesktopEntry (const juce::File& executable, juce::String& entry)
{
    const auto path = executable.getFullPathName();

    // The entry is read line by line, so a newline in the path would end the Exec line and let the
    // rest pass as another key. On failure the caller's entry is left untouched.
    for (auto c : path)
        if (c < 0x20 || c == 0x7f)
            return juce::Result::fail ("The program's path holds a control character: " + path.quoted());

    juce::StringArray mimeTypes;

    for (auto& type : getFileTypes())
        mimeTypes.add (type.mimeType);

    // The %F is added after the quoting, which would double its percent sign; the desktop replaces
    // it with the files to open. The MimeType list closes with a semicolon after its last item
    // too.
    juce::StringArray lines { "[Desktop Entry]",
                              "Type=Application",
                              "Name=Fervaline",
                              "GenericName=Digital Audio Workstation",
                              "Comment=Record, arrange and mix music",
                              "Exec=" + quoteExecArgument (path) + " %F",
                              juce::String ("Icon=") + iconName,
                              "Terminal=false",
                              "Categories=AudioVideo;Audio;",
                              "MimeType=" + mimeTypes.joinIntoString (";") + ";" };

    entry = lines.joinIntoString ("\n") + "\n";
    return juce::Result::ok();
}

juce::Result FileTypeRegistrar::registerFileTypes (const juce::File& executable, const juce::File& dataHome)
{
    auto fail = [] (const juce::String& message)
    {
        fervaline_engine::logError ("File types not registered: " + message);
        return juce::Result::fail (message);
    };

    juce::String entry;

    // Made before anything is written, so a path that is refused leaves the data home as it was. A
    // write that fails later leaves the earlier files in place.
    if (auto made = createDesktopEntry (executable, entry); made.failed())
        return fail (made.getErrorMessage());

    const auto mimeFolder = dataHome.getChildFile ("mime");
    const auto applications = dataHome.getChildFile ("applications");

    if (auto r = writeText (mimeFolder.getChildFile ("packages").getChildFile (mimePackageName), createMimePackage()); r.failed())
        return fail (r.getErrorMessage());

    // The file name without .svg has to equal the entry's Icon value, since the desktop looks the
    // icon up by that name in its theme folders.
    if (auto r = writeFile (dataHome.getChildFile ("icons/hicolor/scalable/apps").getChildFile (juce::String (iconName) + ".svg"),
                            BinaryData::fervaline_cog_blue_svg, (size_t) BinaryData::fervaline_cog_blue_svgSize); r.failed())
        return fail (r.getErrorMessage());

    if (auto r = writeText (applications.getChildFile (desktopEntryName), entry); r.failed())
        return fail (r.getErrorMessage());

    // The tools index what is on disk, so they run after the writes. This one takes the mime
    // folder itself, not the packages folder inside it.
    runTool (dataHome, { "update-mime-database", mimeFolder.getFullPathName() });
    runTool (dataHome, { "update-desktop-database", applications.getFullPathName() });

    juce::StringArray setDefault { "xdg-mime", "default", desktopEntryName };

    for (auto& type : getFileTypes())
        setDefault.add (type.mimeType);

    // A single call sets the entry as default for all the types. The result is ok even if a tool
    // failed, because runTool returns nothing.
    runTool (dataHome, setDefault);
    return juce::Result::ok();
}
