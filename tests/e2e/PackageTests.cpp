// The Debian package, as a user meets it: made from the build by cpack in a scratch folder,
// checked by lintian, installed with apt-get, its files where the desktop looks for them,
// the installed program run without a window and driven through the remote, then removed
// without a trace. The machine must not have the package installed already (the test would
// replace and remove someone's installation): then it is skipped and says why.
#include "e2e/ProgramRig.h"
#include "ports/JackTestServer.h"

#include <gtest/gtest.h>

using namespace partivox::test;

namespace
{
struct Ran
{
    int status = -1;
    juce::String output;
};

/** Runs a command to its end (bounded), its standard output and error together. */
Ran run (const juce::StringArray& command, int timeoutMs = 300000)
{
    juce::ChildProcess process;
    Ran ran;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return ran;
    ran.output = process.readAllProcessOutput();
    if (process.waitForProcessToFinish (timeoutMs))
        ran.status = (int) process.getExitCode();
    else
        process.kill();
    return ran;
}

bool isInstalled (const juce::String& package)
{
    return run ({ "dpkg-query", "-W", "-f=${Status}", package }).output.contains ("install ok installed");
}

/** Every file the package must install, where the desktop, man and systemd look. */
const juce::StringArray expectedFiles {
    "/usr/bin/partivox",
    "/usr/share/applications/partivox.desktop",
    "/usr/share/icons/hicolor/scalable/apps/partivox.svg",
    "/usr/share/icons/hicolor/256x256/apps/partivox.png",
    "/usr/share/metainfo/com.orvella.partivox.metainfo.xml",
    "/usr/share/man/man1/partivox.1.gz",
    "/usr/share/doc/partivox/Manual.pdf",
    "/usr/share/doc/partivox/copyright",
    "/usr/share/doc/partivox/changelog.gz",
    "/usr/share/doc-base/partivox-manual",
    "/usr/lib/systemd/user/partivox.service",
};
} // namespace

TEST (DebianPackage, BuildsPassesLintianInstallsRunsAndRemovesCleanly)
{
    const auto cpackConfig = juce::File (juce::SystemStats::getEnvironmentVariable ("PARTIVOX_CPACK_CONFIG", {}));
    ASSERT_TRUE (cpackConfig.existsAsFile()) << "PARTIVOX_CPACK_CONFIG=" << cpackConfig.getFullPathName();
    const std::pair<const char*, const char*> tools[] = { { "/usr/bin/lintian", "lintian" },
                                                          { "/usr/bin/dpkg-shlibdeps", "dpkg-dev" },
                                                          { "/usr/bin/desktop-file-validate", "desktop-file-utils" },
                                                          { "/usr/bin/appstreamcli", "appstream" },
                                                          { "/usr/bin/man", "man-db" },
                                                          { "/usr/bin/rsvg-convert", "librsvg2-bin" },
                                                          { "/usr/bin/jackd", "jackd2" } };
    for (const auto& [tool, package] : tools)
        ASSERT_TRUE (juce::File (tool).existsAsFile()) << tool << " is missing: install the Debian package " << package;
    if (isInstalled ("partivox"))
        GTEST_SKIP() << "partivox is installed on this machine; this test would replace and then remove it";
    ASSERT_EQ (getuid(), 0u) << "installing a package needs root";

    // The package, made in a scratch folder from the built program.
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("partivox-package-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    ASSERT_TRUE (scratch.createDirectory());
    struct Cleanup
    {
        juce::File folder;
        ~Cleanup()
        {
            folder.deleteRecursively();
            if (isInstalled ("partivox"))
                run ({ "apt-get", "-o", "DPkg::Lock::Timeout=120", "purge", "-y", "-q", "partivox" });
        }
    } cleanup { scratch };

    const auto made = run ({ "cpack", "--config", cpackConfig.getFullPathName(), "-B", scratch.getFullPathName() });
    ASSERT_EQ (made.status, 0) << made.output;
    const auto debs = scratch.findChildFiles (juce::File::findFiles, false, "partivox_*.deb");
    ASSERT_EQ (debs.size(), 1) << made.output;
    const auto deb = debs[0].getFullPathName();

    // What it holds: everything above, nothing outside /usr, nothing of the build or tests.
    const auto contents = run ({ "dpkg-deb", "--contents", deb });
    ASSERT_EQ (contents.status, 0) << contents.output;
    for (const auto& file : expectedFiles)
        EXPECT_TRUE (contents.output.contains (" ." + file + "\n")) << file << " is not in the package:\n" << contents.output;
    for (const auto& line : juce::StringArray::fromLines (contents.output.trim()))
    {
        const auto path = line.fromFirstOccurrenceOf (" ./", false, false);
        EXPECT_TRUE (path.isEmpty() || path.startsWith ("usr/")) << line;
        EXPECT_FALSE (path.containsIgnoreCase ("test") || path.startsWith ("usr/local") || path.startsWith ("usr/include")) << line;
    }

    // Its dependencies come from the binary: the JACK library and X11 it links, the X11
    // extension the framework opens by name.
    const auto depends = run ({ "dpkg-deb", "--field", deb, "Depends" }).output;
    for (const auto* package : { "libjack-jackd2-0", "libx11-6", "libcurl", "libxext6" })
        EXPECT_TRUE (depends.contains (package)) << package << " missing from Depends: " << depends;

    const auto lintian = run ({ "lintian", "--fail-on", "error,warning", deb }, 600000);
    EXPECT_EQ (lintian.status, 0) << "lintian:\n" << lintian.output;

    // Installed as a user installs it.
    const auto installed = run ({ "apt-get", "-o", "DPkg::Lock::Timeout=120", "install", "-y", "-q", "--no-install-recommends", deb });
    ASSERT_EQ (installed.status, 0) << installed.output;
    for (const auto& file : expectedFiles)
        EXPECT_TRUE (juce::File (file).existsAsFile()) << file;
    const auto desktop = run ({ "desktop-file-validate", "/usr/share/applications/partivox.desktop" });
    EXPECT_EQ (desktop.status, 0) << desktop.output;
    const auto metainfo = run ({ "appstreamcli", "validate", "--no-net", "/usr/share/metainfo/com.orvella.partivox.metainfo.xml" });
    EXPECT_EQ (metainfo.status, 0) << metainfo.output;
    const auto man = run ({ "sh", "-c", "MANWIDTH=80 man -l /usr/share/man/man1/partivox.1.gz | cat" });
    EXPECT_EQ (man.status, 0) << man.output;
    EXPECT_TRUE (man.output.contains ("--no-window") && man.output.contains ("--remote-port")) << man.output;
    const auto unit = juce::File ("/usr/lib/systemd/user/partivox.service").loadFileAsString();
    EXPECT_TRUE (unit.contains ("\nExecStart=/usr/bin/partivox --no-window\n")) << unit;
    EXPECT_FALSE (juce::File ("/etc/systemd/user/default.target.wants/partivox.service").exists()) << "installed, not enabled";

    // The installed program: no window, a private JACK server, a chord through the remote's preset.
    {
        JackTestServer server;
        const auto problem = server.start();
        ASSERT_TRUE (problem.isEmpty()) << problem;
        ProgramRig rig;
        rig.writeSettings (0, rig.writePreset ("Three", 3));
        ASSERT_TRUE (rig.startWithoutWindow ("/usr/bin/partivox", { "--no-window", "--no-update-check" }));
        ASSERT_EQ (rig.connectRemote (RemoteIds::defaultPort).size(), 3u) << rig.program.errors();
        ASSERT_NO_FATAL_FAILURE (rig.startProbe (3));
        ASSERT_EQ (rig.loadSlotThroughRemote (0), 3);
        ASSERT_NO_FATAL_FAILURE (rig.playChordAndHearItDivided());
        rig.remote.close();
        EXPECT_EQ (rig.program.stop (SIGTERM), 0) << rig.program.errors();
        EXPECT_TRUE (rig.settingsFile().existsAsFile());
    }

    // Removed: no file of it is left, and dpkg no longer knows it.
    const auto removed = run ({ "apt-get", "-o", "DPkg::Lock::Timeout=120", "purge", "-y", "-q", "partivox" });
    ASSERT_EQ (removed.status, 0) << removed.output;
    EXPECT_FALSE (isInstalled ("partivox"));
    for (const auto& file : expectedFiles)
        EXPECT_FALSE (juce::File (file).exists()) << file << " was left behind";
    EXPECT_FALSE (juce::File ("/usr/share/doc/partivox").exists());
}
