// From launch to the first painted window, and the peak memory once started, of Bopwell against the
// plainest app that JUCE's standalone wrapper makes (bench-app-start-peer), launched in turn in a
// private X server. Both are watched from outside, so neither carries code for the measurement: the
// clock runs from the fork to the first time the app's window, read back from the X server, holds a
// pixel that is not black (the server's background is black, and JUCE leaves a new window's
// background alone until it paints). The peak is the kernel's VmHWM a while after that.

#include "BenchFolder.h"
#include "PeerReport.h"

#include <juce_core/juce_core.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using namespace bopwell;

constexpr int defaultLaunches = 7;
constexpr auto pollInterval = std::chrono::milliseconds (5);
// A first paint fills the whole window, so every fourth pixel of every fourth row tells it; the
// fewer the pixels read, the less the watching takes from the app being watched.
constexpr int pixelStride = 4;
constexpr auto paintTimeout = std::chrono::seconds (30);
constexpr auto quitTimeout = std::chrono::seconds (10);
// What a start sets going besides its window (the audio device, the first pack, the timers) has
// had its first round by then, so the peak is the started app's rather than a snapshot mid-start.
constexpr auto settleTime = std::chrono::seconds (1);
constexpr const char* inXVariable = "BOPWELL_APP_START_IN_X";
constexpr double timeGoal = 1.5;
constexpr double memoryGoal = 2.0;

using Clock = std::chrono::steady_clock;

struct App
{
    const char* label;
    const char* path;
};

struct Launch
{
    double firstPaintNs = 0.0;
    double peakBytes = 0.0;
};

// The app, with a home, settings, runtime and cache folder of its own for this launch only: every
// launch is a first start, and no launch finds another's settings or instance socket.
pid_t startApp (const App& app, const juce::File& folder)
{
    const auto place = [&folder] (const char* name)
    {
        const auto made = folder.getChildFile (name);
        ::mkdir (made.getFullPathName().toRawUTF8(), 0700);
        return made.getFullPathName().toStdString();
    };
    const auto home = place ("home"), config = place ("config"), runtime = place ("runtime"), cache = place ("cache");

    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;

    ::prctl (PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit (1);
    ::setenv ("HOME", home.c_str(), 1);
    ::setenv ("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv ("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv ("XDG_CACHE_HOME", cache.c_str(), 1);
    const int nothing = ::open ("/dev/null", O_RDWR);
    for (const int fd : { 0, 1, 2 })
        ::dup2 (nothing, fd);
    ::execl (app.path, app.path, static_cast<char*> (nullptr));
    ::_exit (127);
}

// Stops the app as Ctrl+C would, and for good when it does not go.
void stopApp (pid_t pid)
{
    ::kill (pid, SIGINT);
    const auto deadline = Clock::now() + quitTimeout;
    while (::waitpid (pid, nullptr, WNOHANG) == 0)
    {
        if (Clock::now() >= deadline)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for (pollInterval);
    }
}

bool hasExited (pid_t pid) { return ::waitpid (pid, nullptr, WNOHANG) != 0; }

// The process's peak resident memory so far, in bytes, or 0 when it cannot be read.
double peakResidentBytes (pid_t pid)
{
    juce::StringArray lines;
    lines.addLines (juce::File ("/proc/" + juce::String (pid) + "/status").loadFileAsString());
    for (const auto& line : lines)
        if (line.startsWith ("VmHWM:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue() * 1024.0;
    return 0.0;
}

// Windows come and go while an app starts; a request about one that has gone is no failure here.
int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

// The shown top-level window that the process names as its own.
std::optional<Window> shownWindowOf (Display* display, pid_t pid)
{
    const auto pidAtom = XInternAtom (display, "_NET_WM_PID", False);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return std::nullopt;

    std::optional<Window> found;
    for (unsigned int i = 0; i < count && ! found; ++i)
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        if (XGetWindowProperty (display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &value) == Success
            && value != nullptr && items == 1 && static_cast<pid_t> (*reinterpret_cast<unsigned long*> (value)) == pid)
            found = children[i];
        if (value != nullptr)
            XFree (value);
    }
    if (children != nullptr)
        XFree (children);
    return found;
}

bool hasPainted (Display* display, Window window)
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.width <= 0 || attributes.height <= 0)
        return false;
    auto* image = XGetImage (display, window, 0, 0, static_cast<unsigned int> (attributes.width),
                             static_cast<unsigned int> (attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;

    const auto colourBits = image->red_mask | image->green_mask | image->blue_mask;
    bool painted = false;
    for (int y = 0; y < image->height && ! painted; y += pixelStride)
        for (int x = 0; x < image->width && ! painted; x += pixelStride)
            painted = (XGetPixel (image, x, y) & colourBits) != 0;
    XDestroyImage (image);
    return painted;
}

std::optional<Launch> launchOnce (const App& app, Display* display, const juce::File& folder, juce::String& why)
{
    const auto started = Clock::now();
    const pid_t pid = startApp (app, folder);
    if (pid < 0)
    {
        why = "cannot fork";
        return std::nullopt;
    }

    std::optional<Launch> launch;
    for (;;)
    {
        if (hasExited (pid))
        {
            why = juce::String (app.label) + " exited before its window was painted";
            return std::nullopt;
        }
        const auto window = shownWindowOf (display, pid);
        if (window && hasPainted (display, *window))
        {
            launch = Launch { static_cast<double> (std::chrono::duration_cast<std::chrono::nanoseconds> (Clock::now() - started).count()) };
            break;
        }
        if (Clock::now() - started > paintTimeout)
        {
            why = juce::String (app.label) + " painted no window in " + juce::String (paintTimeout.count()) + " s";
            break;
        }
        std::this_thread::sleep_for (pollInterval);
    }

    if (launch)
    {
        std::this_thread::sleep_for (settleTime);
        launch->peakBytes = peakResidentBytes (pid);
        if (launch->peakBytes <= 0.0)
        {
            why = "cannot read the peak memory of " + juce::String (app.label);
            launch.reset();
        }
    }
    stopApp (pid);
    return launch;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0.0 : values[(values.size() - 1) / 2];
}

std::vector<double> column (const std::vector<Launch>& launches, double Launch::*field)
{
    std::vector<double> values;
    for (const auto& launch : launches)
        values.push_back (launch.*field);
    return values;
}

// The measurement wants an X server of its own, the same for every run and undisturbed by
// whatever is on a desktop: this program runs itself again under xvfb-run, on a black background.
[[noreturn]] void rerunInPrivateXServer (int argc, char** argv)
{
    ::setenv (inXVariable, "1", 1);
    std::vector<std::string> args { "xvfb-run", "-a", "-s", "-screen 0 1280x800x24 -br",
                                    juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString() };
    for (int i = 1; i < argc; ++i)
        args.emplace_back (argv[i]);
    std::vector<char*> pointers;
    for (auto& arg : args)
        pointers.push_back (arg.data());
    pointers.push_back (nullptr);
    ::execvp (pointers[0], pointers.data());
    std::fprintf (stderr, "bench app-start: cannot run xvfb-run\n");
    std::exit (1);
}

void printReport (const App (&apps)[2], const std::vector<Launch> (&launches)[2])
{
    std::printf ("App start in a private X server, %zu launches each, in turn, each a first start with folders of its own:\n"
                 "from the fork to the first non-black pixel of the app's window, and VmHWM %lld ms after that.\n\n",
                 launches[0].size(), static_cast<long long> (std::chrono::milliseconds (settleTime).count()));
    std::printf ("%-44s %-11s %-9s %-9s %s\n", "app", "median ms", "min ms", "max ms", "median peak MiB");
    for (size_t i = 0; i < 2; ++i)
    {
        const auto times = column (launches[i], &Launch::firstPaintNs);
        std::printf ("%-44s %-11.1f %-9.1f %-9.1f %.1f\n", apps[i].label, median (times) / 1e6,
                     *std::min_element (times.begin(), times.end()) / 1e6, *std::max_element (times.begin(), times.end()) / 1e6,
                     median (column (launches[i], &Launch::peakBytes)) / 1048576.0);
    }
    std::printf ("\nGoals: our time at most %.1fx the peer's (ratio at least %.2f), our memory at most %.1fx (ratio at least %.2f).\n",
                 timeGoal, 1.0 / timeGoal, memoryGoal, 1.0 / memoryGoal);
}
} // namespace

int main (int argc, char** argv)
{
    int launchCount = defaultLaunches;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--launches" && i + 1 < argc && juce::String (argv[i + 1]).getIntValue() > 0)
            launchCount = juce::String (argv[++i]).getIntValue();
        else
        {
            std::fprintf (stderr, "Usage: bench-app-start [--launches N]\n");
            return 2;
        }
    }
    if (std::getenv (inXVariable) == nullptr)
        rerunInPrivateXServer (argc, argv);

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "bench app-start: cannot open the X display\n");
        return 1;
    }
    XSetErrorHandler (ignoreXErrors);

    const App apps[2] = { { "Bopwell", BOPWELL_APP_PATH }, { "plain JUCE standalone (generic editor)", BOPWELL_APP_START_PEER_PATH } };
    std::vector<Launch> launches[2];
    const bench::BenchFolder folder ("bopwell-app-start");
    for (int round = 0; round < launchCount; ++round)
        for (size_t i = 0; i < 2; ++i)
        {
            std::fprintf (stderr, "Launch %d of %d: %s...\n", round + 1, launchCount, apps[i].label);
            juce::String why;
            const auto launchFolder = folder.get().getChildFile (juce::String (i) + "-" + juce::String (round));
            launchFolder.createDirectory();
            const auto launch = launchOnce (apps[i], display, launchFolder, why);
            if (! launch)
            {
                std::fprintf (stderr, "bench app-start: %s\n", why.toRawUTF8());
                XCloseDisplay (display);
                return 1;
            }
            launches[i].push_back (*launch);
        }
    XCloseDisplay (display);

    printReport (apps, launches);
    return bench::printComparison ("app-start", median (column (launches[0], &Launch::firstPaintNs)),
                                   "the plainest JUCE standalone app: one parameter, JUCE's generic editor",
                                   median (column (launches[1], &Launch::firstPaintNs)),
                                   "ns, median from launch to the first painted window",
                                   { { "memory", median (column (launches[0], &Launch::peakBytes)),
                                       median (column (launches[1], &Launch::peakBytes)), "bytes, median VmHWM once started" } });
}
