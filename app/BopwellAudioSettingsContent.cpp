/*
 * Builds the Audio Settings dialog's content: two styled labels above JUCE's device selector,
 * painted as an outlined rounded card with a paper header band. launchDialog creates the content,
 * sizes it once through sizeForDialog, and hands ownership to an asynchronous dialog window. From
 * that first sizing on, the content listens to the selector's resizes and refits its own height.
 * insideLayout keeps the sizes that resized() itself gives the selector from feeding back into
 * that loop.
 */
#include "app/BopwellAudioSettingsContent.h"

#include "ui/lookandfeel/Palette.h"

namespace
{
constexpr int padding = 16;
constexpr int titleHeight = 25;
constexpr int subtitleHeight = 22;
constexpr int gapAboveSelector = 12;
constexpr int headerBottom = 66;
constexpr float corner = 14.0f;
constexpr float lineThickness = 2.0f;

void styleLabel (juce::Label& label, const juce::String& text, bopwellui::DialogFont font)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (bopwellui::dialogFont (font));
    label.setColour (juce::Label::textColourId, bopwellui::palette::ink);
    label.setJustificationType (juce::Justification::centredLeft);
}
} // namespace

// No MIDI inputs, a MIDI output selector, channels shown as stereo pairs, and the advanced options
// behind a button, in the order of JUCE's constructor arguments.
BopwellAudioSettingsContent::BopwellAudioSettingsContent (juce::AudioDeviceManager& deviceManager, int maxInputChannels,
                                                          int maxOutputChannels) :
    selector (deviceManager, 0, maxInputChannels, 0, maxOutputChannels, false, true, true, true)
{
    styleLabel (title, "Audio Settings", bopwellui::DialogFont::dialogTitle);
    styleLabel (subtitle, "Choose the output device, sample rate and buffer size.", bopwellui::DialogFont::dialogSubtitle);
    setLookAndFeel (&lookAndFeel.get());
    setOpaque (true);
    addAndMakeVisible (title);
    addAndMakeVisible (subtitle);
    addAndMakeVisible (selector);
    // Listening to the selector is what lets its later growth resize this content.
    selector.addComponentListener (this);
}

BopwellAudioSettingsContent::~BopwellAudioSettingsContent()
{
    // The listener is removed before the members are destroyed, and the look-and-feel is cleared
    // before the shared pointer holding it is released.
    selector.removeComponentListener (this);
    setLookAndFeel (nullptr);
}

juce::DialogWindow* BopwellAudioSettingsContent::launchDialog (juce::AudioDeviceManager& deviceManager, int maxInputChannels,
                                                               int maxOutputChannels)
{
    auto content = std::make_unique<BopwellAudioSettingsContent> (deviceManager, maxInputChannels, maxOutputChannels);
    content->sizeForDialog();

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Bopwell Audio Settings";
    options.dialogBackgroundColour = bopwellui::palette::blush;
    // The window takes ownership of the released content; nothing here keeps a pointer to it.
    options.content.setOwned (content.release());
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    return options.launchAsync();
}

void BopwellAudioSettingsContent::sizeForDialog()
{
    // The selector is sized before fitToSelector reads its height: 550 + 91 gives a 500 × 641
    // content.
    selector.setSize (selectorWidth, selectorStartHeight);
    sizedOnce = true;
    fitToSelector();
}

// 91 is the padding, title, subtitle, gap and bottom padding: 16 + 25 + 22 + 12 + 16; 500 is the
// selector's 468 plus 16 on each side.
void BopwellAudioSettingsContent::fitToSelector() { setSize (width, selector.getHeight() + heightAroundSelector); }

void BopwellAudioSettingsContent::resized()
{
    // Restored to false when the method returns, so only resizes that happen during this layout
    // are ignored.
    const juce::ScopedValueSetter<bool> laying (insideLayout, true);
    // Clamping each strip to what is left keeps a tiny window from giving any label a negative
    // height.
    auto inner =
        juce::Rectangle<int> (padding, padding, juce::jmax (0, getWidth() - 2 * padding), juce::jmax (0, getHeight() - 2 * padding));
    title.setBounds (inner.removeFromTop (juce::jmin (inner.getHeight(), titleHeight)));
    subtitle.setBounds (inner.removeFromTop (juce::jmin (inner.getHeight(), subtitleHeight)));
    inner.removeFromTop (juce::jmin (inner.getHeight(), gapAboveSelector));
    // At 500 × 641 this leaves the selector 468 × 550, its starting size, so the first fit is
    // stable.
    selector.setBounds (inner);
}

void BopwellAudioSettingsContent::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // Only the selector's own growing counts: the sizes this content hands it are its own doing.
    if (wasResized && sizedOnce && ! insideLayout)
        fitToSelector();
}

void BopwellAudioSettingsContent::paint (juce::Graphics& g)
{
    g.fillAll (bopwellui::palette::blush);
    // Inset by one pixel so the 2-pixel outline, which is stroked centred on the card's edge,
    // stays inside the component.
    const auto card = getLocalBounds().toFloat().reduced (1.0f);
    {
        // The clip gives the header band the card's rounded top corners; the saved state removes
        // the clip again before the outline is stroked.
        juce::Graphics::ScopedSaveState clipped (g);
        juce::Path outline;
        outline.addRoundedRectangle (card, corner);
        g.reduceClipRegion (outline);
        // The band ends 66 pixels down, or at the component's height if that is smaller, and its
        // bottom 2 pixels form the dividing line.
        const auto header = juce::jmin (static_cast<float> (getHeight()), static_cast<float> (headerBottom));
        g.setColour (bopwellui::palette::paper);
        g.fillRect (card.withBottom (header));
        g.setColour (bopwellui::palette::ink);
        g.fillRect (card.withBottom (header).removeFromBottom (lineThickness));
    }
    g.setColour (bopwellui::palette::ink);
    g.drawRoundedRectangle (card, corner, lineThickness);
}
