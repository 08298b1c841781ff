/*
 * Drives the pack box. Every press route (mouse, Return or Space, accessibility) goes through
 * press, which does nothing when disabled, cancels a running load, closes an open menu, or builds
 * a fresh menu from menuState. Menu choices come back through packMenuChose, which toggles a
 * section and rebuilds the menu later, opens the file chooser, or reports a built-in pack index.
 * Files picked in the chooser or dropped on the box leave through onFilesChosen. The editor feeds
 * state in with setPackNames, setPack and setLoading, and the last two repaint through repaintFace
 * so the shell's outline is redrawn with the face.
 */
#include "ui/views/SampleDropBox.h"

#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"

namespace bopwellui
{

namespace
{
    // Drawing lengths are in units of a 37-pixel-high box, and paint multiplies them by the real
    // height over this. At 74 pixels high, the 2-unit hover outline draws 4 pixels wide. The value
    // is also handed to showBelow, truncated to an int.
    constexpr float designHeight = 37.0f;
    constexpr int menuMinimumWidth = 200;
    constexpr int menuGap = 8;

    const juce::Colour loadingBar = palette::blue.withAlpha (static_cast<juce::uint8> (0x5c));
    const juce::Colour missingPackRed { 0xffd05749 };
    constexpr float iconStroke = 1.8f;
    constexpr float textStretch = 1.019f;
    constexpr float narrowestText = 0.78f;
    constexpr float dragHoverOutline = 2.0f;
    constexpr float dragHoverCorner = 9.0f;
    constexpr float disabledTextAlpha = 0.45f;

    // The folder icon in design units is 19 wide and 14 tall. It sits left of x 40, where the name
    // area begins, and paintFolderIcon scales it with the box.
    juce::Path folderOutline()
    {
        juce::Path folder;
        folder.startNewSubPath (12.0f, 12.0f);
        folder.lineTo (18.5f, 12.0f);
        folder.lineTo (20.5f, 14.5f);
        folder.lineTo (31.0f, 14.5f);
        folder.lineTo (31.0f, 26.0f);
        folder.lineTo (12.0f, 26.0f);
        folder.closeSubPath();
        return folder;
    }
} // namespace

const juce::String SampleDropBox::chooserTitle { "Choose one audio sample, sample folder, or Bopwell pack" };
const juce::String SampleDropBox::chooserPatterns { "*.bopwellpack;*.wav;*.aif;*.aiff;*.flac;*.mp3;*.m4a" };

SampleDropBox::SampleDropBox()
{
    // This is shown until the editor's first setPack.
    menuState.currentName = "(no sample)";
    setWantsKeyboardFocus (true);
    // The default launcher opens the system chooser. setFileChooserLauncher replaces it, so
    // openChooser can be answered without a dialog.
    launchChooser = [this] (const juce::String& title, const juce::String& patterns, std::function<void (const Files&)> answer)
    { launchSystemChooser (title, patterns, std::move (answer)); };
}

SampleDropBox::~SampleDropBox() = default;

void SampleDropBox::setPackNames (const juce::StringArray& names) { menuState.packNames = names; }

void SampleDropBox::setPack (const juce::String& name, int builtInIndex)
{
    // Both name and index must match to skip. A built-in pack swapped for a custom pack of the
    // same name still repaints.
    if (name == menuState.currentName && builtInIndex == menuState.currentBuiltInPack)
        return;
    menuState.currentName = name;
    menuState.currentBuiltInPack = builtInIndex;
    repaintFace();
}

void SampleDropBox::setLoading (bool isLoading, double progress)
{
    // Progress is compared exactly, so each new progress value repaints.
    if (isLoading == loading && progress == loadProgress)
        return;
    loading = isLoading;
    loadProgress = progress;
    repaintFace();
}

// A dismissed menu stays in the member but is off the desktop, so it counts as closed here.
BopwellPopupMenu* SampleDropBox::openMenu() const noexcept { return menu != nullptr && menu->isOnDesktop() ? menu.get() : nullptr; }

bool SampleDropBox::handledAsCancelOrRefusal()
{
    // isEnabled is false when any parent is disabled too.
    if (! isEnabled())
        return true;
    // The press is spent on the load even when onCancelLoad is unset, so a loading box never also
    // opens its menu.
    if (! loading)
        return false;
    if (onCancelLoad)
        onCancelLoad();
    return true;
}

void SampleDropBox::press()
{
    if (handledAsCancelOrRefusal())
        return;
    // A second press while the menu shows closes it rather than opening another.
    if (openMenu() != nullptr)
    {
        menu->dismiss();
        return;
    }
    // Replacing the unique_ptr destroys a dismissed menu left from an earlier press.
    menu = std::make_unique<BopwellPopupMenu>();
    rebuildPackMenu();
    menu->showBelow (*this, menuMinimumWidth, static_cast<int> (designHeight), menuGap);
}

void SampleDropBox::rebuildPackMenu()
{
    if (menu == nullptr)
        return;
    // Rows come fresh from menuState each time, so a section toggled in packMenuChose appears once
    // this runs again.
    menu->setItems (packMenuItems (menuState));
    menu->onSelect = [this] (int itemId) { packMenuChose (itemId); };
    menu->rebuildRows();
}

void SampleDropBox::packMenuChose (int itemId)
{
    if (itemId == packMenuIds::factoryHeader || itemId == packMenuIds::customHeader)
    {
        // Only the flag changes now. The rows on screen stay as they are until the queued rebuild
        // below.
        auto& expanded = itemId == packMenuIds::factoryHeader ? menuState.factoryExpanded : menuState.customExpanded;
        expanded = ! expanded;
        // The header's row is still answering its click: its replacement waits until it returns.
        juce::MessageManager::callAsync (
            [box = SafePointer<SampleDropBox> (this)]
            {
                // The SafePointer covers the box being deleted before the message runs. The
                // openMenu check skips the rebuild if the menu closed meanwhile.
                if (box != nullptr && box->openMenu() != nullptr)
                    box->rebuildPackMenu();
            });
        return;
    }
    if (itemId == packMenuIds::loadPack)
    {
        // A choice made while disabled or loading does nothing or cancels the load, as a press
        // would, instead of opening the chooser.
        if (! handledAsCancelOrRefusal())
            openChooser();
        return;
    }
    // Built-in rows carry index + 1, so id 3 reports pack 2. Any id outside 1 to the pack count,
    // or an unset onPackChosen, does nothing.
    if (itemId >= 1 && itemId <= menuState.packNames.size() && onPackChosen)
        onPackChosen (itemId - 1);
}

void SampleDropBox::openChooser()
{
    launchChooser (chooserTitle, chooserPatterns,
                   [box = SafePointer<SampleDropBox> (this)] (const Files& chosen)
                   {
                       // The answer is dropped if the box is gone when the chooser returns. An
                       // empty result, as from a cancel, is not passed on.
                       if (box != nullptr && ! chosen.isEmpty() && box->onFilesChosen)
                           box->onFilesChosen (chosen);
                   });
}

void SampleDropBox::launchSystemChooser (const juce::String& title, const juce::String& patterns, std::function<void (const Files&)> answer)
{
    // The chooser lives in a member so it outlives launchAsync until it answers. A later launch
    // replaces it.
    chooser = std::make_unique<juce::FileChooser> (title, juce::File(), patterns);
    // Both files and folders can be picked, and results are handed on without checking which they
    // are.
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::canSelectDirectories,
                          [answer = std::move (answer)] (const juce::FileChooser& finished) { answer (finished.getResults()); });
}

void SampleDropBox::mouseDown (const juce::MouseEvent&) { press(); }

bool SampleDropBox::keyPressed (const juce::KeyPress& key)
{
    // Only bare Return or Space count. With any modifier held, the key returns false so other
    // handlers see it.
    const auto pressKey = key.isKeyCode (juce::KeyPress::returnKey) || key.isKeyCode (juce::KeyPress::spaceKey);
    if (! pressKey || key.getModifiers().isAnyModifierKeyDown())
        return false;
    press();
    return true;
}

FocusRingShape SampleDropBox::focusRingShape (float unit) const
{
    auto shape = WithFocusRing<juce::Component>::focusRingShape (unit);
    shape.colour = palette::rose;
    return shape;
}

std::unique_ptr<juce::AccessibilityHandler> SampleDropBox::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::button,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [this] { press(); }));
}

// Any non-empty drag is accepted, and no file types are checked here.
bool SampleDropBox::isInterestedInFileDrag (const juce::StringArray& files) { return ! files.isEmpty(); }

void SampleDropBox::fileDragEnter (const juce::StringArray&, int, int) { showDragHover (true); }

void SampleDropBox::fileDragExit (const juce::StringArray&) { showDragHover (false); }

void SampleDropBox::filesDropped (const juce::StringArray& files, int, int)
{
    // A drop ends the drag, so the hover outline is cleared here as well as in fileDragExit.
    showDragHover (false);
    Files dropped;
    for (const auto& path : files)
        dropped.add (juce::File (path));
    // Unlike a press, a drop has no refusal check, so files pass on while loading or disabled too.
    if (onFilesChosen)
        onFilesChosen (dropped);
}

void SampleDropBox::showDragHover (bool hovering)
{
    dragHover = hovering;
    repaintFace();
}

// The box's paper and outline belong to the shell drawn beneath it. A repaint clipped at the box's
// own edge smooths that outline differently from a paint of the whole screen, leaving the box's
// edge a shade off until something repaints it all; a margin takes the outline in whole.
void SampleDropBox::repaintFace()
{
    // The box's bounds grown by 2 pixels on each side, in the parent's coordinates, so the parent
    // redraws the outline around the box whole.
    if (auto* parent = getParentComponent())
        parent->repaint (getBoundsInParent().expanded (2));
    else
        repaint();
}

void SampleDropBox::paint (juce::Graphics& g)
{
    // A box 37 pixels high draws at scale 1.
    const auto scale = static_cast<float> (getHeight()) / designHeight;
    const auto bounds = getLocalBounds().toFloat();
    if (loading)
    {
        g.setColour (loadingBar);
        // The bar grows from the left edge: progress 0.25 on a 200-pixel box fills 50 pixels.
        g.fillRect (bounds.withWidth (bounds.getWidth() * static_cast<float> (loadProgress)));
    }
    if (dragHover)
    {
        g.setColour (palette::blue);
        g.drawRoundedRectangle (bounds.reduced (dragHoverOutline * scale), dragHoverCorner * scale, dragHoverOutline * scale);
    }

    paintFolderIcon (g, scale);

    // At 37 pixels high the font is 16, and at 74 it is 32.
    auto font = makeFont (FontFace::handwritten, 16.0f * scale, false);
    font.setHorizontalScale (textStretch);
    g.setFont (font);
    g.setColour (isEnabled() ? palette::ink : palette::ink.withAlpha (disabledTextAlpha));
    // Clear of the folder icon on the left, and as far from the right edge.
    const auto nameArea = bounds.withTrimmedLeft (40.0f * scale).withTrimmedRight (32.0f * scale).reduced (0.0f, 2.0f * scale);
    // One line, squeezed to 78% width at most before it is cut. During a load, "Loading..."
    // replaces the pack name.
    g.drawFittedText (loading ? juce::String ("Loading...") : menuState.currentName, nameArea.toNearestInt(), juce::Justification::centred,
                      1, narrowestText);
}

void SampleDropBox::paintFolderIcon (juce::Graphics& g, float scale) const
{
    // A pack that could not be restored draws its folder red.
    g.setColour (isMissingPack (menuState.currentName) ? missingPackRed : palette::ink);
    g.strokePath (folderOutline(), juce::PathStrokeType (iconStroke * scale, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  juce::AffineTransform::scale (scale));
}

} // namespace bopwellui
