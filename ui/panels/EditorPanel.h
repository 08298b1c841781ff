#pragma once

#include "processor/ProcessorStatus.h"
#include "ui/DesignCanvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <utility>

namespace bopwellui
{

// One part of the main screen: a layer over the editor's whole canvas that owns a few controls,
// places them from its own layout table, puts them in their Tab places and keeps them in step
// with the processor. Clicks between its controls fall through to the editor, where they tap the
// virtual desk.
class EditorPanel : public juce::Component
{
public:
    EditorPanel();

    // One tick of the status loop: the panel's share of bringing the screen up to date.
    virtual void show (const bopwell::ProcessorStatus& status, const bopwell::ProcessorTexts& texts, double nowMs) = 0;

    // The diagnostics panel makes the canvas taller; panels that place a control on it lay out again.
    void setDiagnosticsShown (bool shown);
    bool isDiagnosticsShown() const noexcept { return diagnosticsShown; }

    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;

protected:
    using Placement = std::pair<juce::Component*, juce::Rectangle<float>>;
    // The panel's controls and their design rectangles, as laid out now.
    virtual std::vector<Placement> layout() = 0;
    virtual void diagnosticsShownChanged() {}

    DesignCanvas canvas() const { return DesignCanvas (getLocalBounds(), DesignCanvas::heightWith (diagnosticsShown)); }

private:
    bool diagnosticsShown = false;
};

// The ids the accessibility tree and the tests find each control by, and what a screen reader
// says of it.
void describeControl (juce::Component& control, const juce::String& id, const juce::String& title, const juce::String& description);

// Adds the controls as children, hidden, in this order: later ones lie on top.
void addControls (juce::Component& panel, std::initializer_list<juce::Component*> controls);

} // namespace bopwellui
