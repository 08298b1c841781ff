/*
 * Draws the full-screen safety notice: a card holding a title, a scrolling body and a Continue
 * key. Both resized and paint take every part from layoutFor on the current bounds, so the painted
 * card and title always line up with the placed child components. The Continue key, Return and
 * Space without modifiers all only call onDismiss. What closing does is left to whoever sets that
 * callback.
 */
#include "ui/OnboardingOverlay.h"

#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"

namespace bopwellui
{

namespace
{
    constexpr int minimumMargin = 8;
    constexpr int marginDivisor = 24;
    constexpr int buttonRowHeight = 39;
    constexpr int continueKeyWidth = 220;
    constexpr int continueKeyHeight = 35;
    constexpr int textInset = 16;
    constexpr int titleRowHeight = 29;
    constexpr int titleStripHeight = 25;
    constexpr int gapBesideScrollBar = 7; // so the thumb never covers the text's last letters
    constexpr float cardCorner = 14.0f;
    constexpr float outlineThickness = 2.0f;
    constexpr float titleHeight = 17.0f;

    // Rectangle::reduced keeps going below zero; the overlay's parts stop at nothing.
    juce::Rectangle<int> shrunk (juce::Rectangle<int> area, int by)
    {
        // With a width of 10 shrunk by 8, the width becomes 0 instead of −6.
        return { area.getX() + by, area.getY() + by, juce::jmax (0, area.getWidth() - 2 * by), juce::jmax (0, area.getHeight() - 2 * by) };
    }
} // namespace

OnboardingOverlay::Layout OnboardingOverlay::layoutFor (juce::Rectangle<int> bounds)
{
    Layout layout;
    // The margin is the larger of 8 and width/24. A width of 540 gives 22, and a width of 120
    // gives 5, which is raised to 8.
    layout.card = shrunk (bounds, juce::jmax (minimumMargin, bounds.getWidth() / marginDivisor));

    auto above = layout.card;
    // The button row takes up to 39 pixels from the card's bottom, and the rest of the card is
    // left for the text.
    layout.buttonRow = above.removeFromBottom (juce::jmin (buttonRowHeight, above.getHeight()));
    const auto keyWidth = juce::jmin (continueKeyWidth, layout.card.getWidth());
    // The key is centred in the row, with its width capped at the card's width and its height
    // fixed at 35. For a card 496 wide, the 220-wide key starts 138 pixels in.
    layout.continueKey = { layout.buttonRow.getX() + (layout.buttonRow.getWidth() - keyWidth) / 2,
                           layout.buttonRow.getY() + (layout.buttonRow.getHeight() - continueKeyHeight) / 2, keyWidth, continueKeyHeight };

    // Inside the text area, the top 29 pixels are the title row, and the painted title uses its
    // top 25. Everything below is the scroll view.
    layout.textArea = shrunk (above, textInset);
    auto text = layout.textArea;
    const auto titleRow = text.removeFromTop (juce::jmin (titleRowHeight, text.getHeight()));
    layout.title = titleRow.withHeight (juce::jmin (titleStripHeight, titleRow.getHeight()));
    layout.viewport = text;
    return layout;
}

// The body is owned by the unique_ptr, so the viewport is told not to delete it.
OnboardingOverlay::OnboardingOverlay() : body (std::make_unique<SafetyNoticeBody>())
{
    setOpaque (true);
    setWantsKeyboardFocus (true);
    // Tab stays among the notice's own keys while it covers the screen.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setTitle ("Bopwell safety and use notice");
    setDescription ("Read the Bopwell safety and use notice, then continue to the app");

    continueButton.setButtonText ("Continue");
    continueButton.setDescription ("Closes the safety and use notice and continues to Bopwell");
    continueButton.onClick = [this] { dismiss(); };

    viewport.setViewedComponent (body.get(), false);
    // Only a vertical scroll bar is shown, because the body is sized to the viewport's width.
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (scrollBarThickness);
    viewport.setOpaque (false);
    viewport.setTitle ("Safety and use notice text");
    viewport.setDescription ("Scrollable Bopwell safety and use notice");
    auto& scrollBar = viewport.getVerticalScrollBar();
    // A transparent scroll-bar background lets the card's colour show behind the track.
    scrollBar.setColour (juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
    scrollBar.setColour (juce::ScrollBar::trackColourId, palette::sky.withAlpha (static_cast<juce::uint8> (0x99)));
    scrollBar.setColour (juce::ScrollBar::thumbColourId, palette::blue);

    addAndMakeVisible (continueButton);
    addAndMakeVisible (viewport);
}

void OnboardingOverlay::resized()
{
    const auto layout = layoutFor (getLocalBounds());
    continueButton.setBounds (layout.continueKey);
    viewport.setBounds (layout.viewport);
    // The body is narrowed by the scroll bar and a gap, and kept at least 1 pixel wide. Its height
    // comes from SafetyNoticeBody::heightFor, given that width and the viewport's height.
    const auto bodyWidth = juce::jmax (1, layout.viewport.getWidth() - scrollBarThickness - gapBesideScrollBar);
    body->setSize (bodyWidth, SafetyNoticeBody::heightFor (bodyWidth, layout.viewport.getHeight()));
}

void OnboardingOverlay::paint (juce::Graphics& g)
{
    const auto layout = layoutFor (getLocalBounds());
    // Filling the whole overlay keeps the promise made by setOpaque(true).
    g.fillAll (palette::window);
    g.setColour (palette::blush);
    g.fillRoundedRectangle (layout.card.toFloat(), cardCorner);
    g.setColour (palette::ink);
    // The outline is inset by 1 pixel so its 2-pixel stroke, which is centred on the path, stays
    // inside the card.
    g.drawRoundedRectangle (layout.card.toFloat().reduced (1.0f), cardCorner, outlineThickness);
    g.setFont (makeFont (FontFace::handwritten, titleHeight, true));
    g.drawText ("Safety & Use Notice", layout.title, juce::Justification::centredLeft, true);
}

bool OnboardingOverlay::keyPressed (const juce::KeyPress& key)
{
    // Any modifier turns the press down by returning false, so combinations such as the
    // diagnostics shortcut pass on to other handlers.
    const bool continues = key.isKeyCode (juce::KeyPress::returnKey) || key.isKeyCode (juce::KeyPress::spaceKey);
    if (! continues || key.getModifiers().isAnyModifierKeyDown())
        return false;
    dismiss();
    return true;
}

void OnboardingOverlay::dismiss()
{
    // Without a handler set, dismissing does nothing.
    if (onDismiss != nullptr)
        onDismiss();
}

} // namespace bopwellui
