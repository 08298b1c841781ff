/*
 * Renders the app icon at six square sizes and writes each as a PNG into a folder named on the
 * command line. The folder is resolved against the working directory. The tool exits with 2 on
 * wrong usage and with 1 on the first folder or file failure.
 */
#include "ui/art/AppIcon.h"

#include <iostream>

// Writes the app's icon as bopwell-SIZE.png at each size a desktop's icon theme looks for.
int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "Usage: bopwell-render-icons OUTPUT_FOLDER\n";
        return 2;
    }

    // Sets up JUCE's GUI subsystems, which drawing and encoding the icon images rely on.
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (const auto created = folder.createDirectory(); created.failed())
    {
        std::cerr << "Cannot create " << folder.getFullPathName() << ": " << created.getErrorMessage() << "\n";
        return 1;
    }
    for (const int size : { 16, 32, 48, 64, 128, 256 })
    {
        const auto file = folder.getChildFile ("bopwell-" + juce::String (size) + ".png");
        // FileOutputStream appends to an existing file, so any older icon is deleted first so that
        // the new bytes replace it.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        if (out.failedToOpen() || ! png.writeImageToStream (bopwellui::appIcon (size), out))
        {
            std::cerr << "Cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }
    return 0;
}
