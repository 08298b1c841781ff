#pragma once

#include "ui/SafetyNoticeBody.h"
#include "ui/widgets/TextKeyButton.h"

#include <functional>
#include <memory>

namespace bopwellui
{

// The safety and use notice over the whole editor: a card with a title, the notice scrolling in
// its viewport and a Continue key. Return or Space (without modifiers) continue too.
class OnboardingOverlay final : public juce::Component
{
public:
    static constexpr int scrollBarThickness = 7;

    // Where everything sits for the overlay's size; a short overlay shrinks the parts to nothing
    // rather than to negative sizes.
    struct Layout
    {
        juce::Rectangle<int> card, buttonRow, continueKey, textArea, title, viewport;
    };
    static Layout layoutFor (juce::Rectangle<int> bounds);

    OnboardingOverlay();

    std::function<void()> onDismiss;

    juce::Button& continueKey() noexcept { return continueButton; }
    juce::Viewport& noticeViewport() noexcept { return viewport; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void dismiss();

    TextKeyButton continueButton { TextKeyButton::Kind::calibrate };
    std::unique_ptr<SafetyNoticeBody> body;
    juce::Viewport viewport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnboardingOverlay)
};

} // namespace bopwellui
