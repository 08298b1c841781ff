#pragma once

#include "ui/lookandfeel/BopwellPopupMenu.h"
#include "ui/views/PackMenuItems.h"
#include "ui/widgets/FocusRing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace bopwellui
{

// The box that names the current sample pack. A press opens the pack menu (or cancels a load under
// way), files dropped on it or picked in its chooser become a custom pack, and a bar shows how far
// a load has come. It knows nothing of packs: the editor hands it the names and takes its choices.
class SampleDropBox final : public WithFocusRing<juce::Component>, public juce::FileDragAndDropTarget
{
public:
    using Files = juce::Array<juce::File>;
    // Asks the user for files and hands over what they chose, nothing if they cancelled. The app
    // asks through JUCE's file chooser; a test answers in the user's place.
    using FileChooserLauncher =
        std::function<void (const juce::String& title, const juce::String& patterns, std::function<void (const Files&)> answer)>;

    static const juce::String chooserTitle;
    static const juce::String chooserPatterns;

    SampleDropBox();
    ~SampleDropBox() override;

    void setPackNames (const juce::StringArray& names);
    // The pack shown and the built-in pack it is, or -1 for a custom pack.
    void setPack (const juce::String& name, int builtInIndex);
    void setLoading (bool isLoading, double progress);
    void setFileChooserLauncher (FileChooserLauncher launcher) { launchChooser = std::move (launcher); }

    const juce::String& packName() const noexcept { return menuState.currentName; }
    int currentBuiltInPack() const noexcept { return menuState.currentBuiltInPack; }
    bool isLoading() const noexcept { return loading; }
    bool isDragHovering() const noexcept { return dragHover; }
    // Rose, as the box's own accents are.
    FocusRingShape focusRingShape (float unit) const override;
    // The open pack menu, or null.
    BopwellPopupMenu* openMenu() const noexcept;

    // What a mouse press, Return, Space and the accessibility press all do.
    void press();
    void rebuildPackMenu();
    void openChooser();

    std::function<void (const Files&)> onFilesChosen;
    std::function<void (int builtInIndex)> onPackChosen;
    std::function<void()> onCancelLoad;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    // A disabled box does nothing, and one whose load runs cancels it: true when that was all.
    bool handledAsCancelOrRefusal();
    void packMenuChose (int itemId);
    void showDragHover (bool hovering);
    void paintFolderIcon (juce::Graphics& g, float scale) const;
    void repaintFace();
    void launchSystemChooser (const juce::String& title, const juce::String& patterns, std::function<void (const Files&)> answer);

    PackMenuState menuState;
    bool dragHover = false;
    bool loading = false;
    double loadProgress = 0.0;
    std::unique_ptr<BopwellPopupMenu> menu;
    std::unique_ptr<juce::FileChooser> chooser;
    FileChooserLauncher launchChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleDropBox)
};

} // namespace bopwellui
