#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace bopwell
{

// The XDG base-directory variables as the process found them ("" when unset), and the home folder
// that their defaults hang off.
struct XdgVariables
{
    juce::File home;
    juce::String configHome; // XDG_CONFIG_HOME
    juce::String cacheHome;  // XDG_CACHE_HOME
    juce::String runtimeDir; // XDG_RUNTIME_DIR

    static XdgVariables ofThisProcess();
};

// The files Bopwell keeps for one user, wherever the platform wants them.
struct AppPlaces
{
    juce::File settingsFile;     // Bopwell.settings: window place, audio setup, processor state
    juce::File onboardingMarker; // exists once the safety notice has been read
    juce::File sensorLock;       // held by the one instance that drives the motion sensor
    juce::File instanceSocket;   // where the running instance takes the command lines of later starts

    // Linux: settings and marker under $XDG_CONFIG_HOME/Bopwell; the lock and the socket are per
    // session, so they go under $XDG_RUNTIME_DIR/Bopwell, or $XDG_CACHE_HOME/Bopwell when there is
    // no runtime folder. Unset or relative values fall back to ~/.config and ~/.cache, as XDG asks.
    static AppPlaces forXdg (const XdgVariables& variables);

    // macOS: the Application Support and Caches folders of the user's Library folder.
    static AppPlaces forLibrary (const juce::File& library);

    // This user's places on this platform.
    static AppPlaces forThisUser();
};

// The storage parameters of the settings file, so that the application's properties and the tests
// open the same file in the same way: XML, written only when asked (see SettingsSaver).
juce::PropertiesFile::Options settingsFileOptions (const AppPlaces& places);

} // namespace bopwell
