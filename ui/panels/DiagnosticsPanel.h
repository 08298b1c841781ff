#pragma once

#include "core/FileReplacement.h"
#include "diagnostics/StrikeCapture.h"
#include "ui/EditorServices.h"
#include "ui/SaveFileChooser.h"
#include "ui/panels/EditorPanel.h"
#include "ui/views/CueView.h"
#include "ui/views/CurveEditor.h"
#include "ui/views/ScopeView.h"

#include <functional>
#include <memory>
#include <optional>

namespace bopwellui
{

// What a developer scores detection with, below the main screen while it shows: the last strike's
// scope, the velocity curve, the session cue and its scenario, the readouts, session recording and
// strike export, and the Advanced key that hides and shows it again.
class DiagnosticsPanel final : public EditorPanel
{
public:
    explicit DiagnosticsPanel (EditorServices& services);
    // A session still recording when the screen goes (the app quits) is stopped and kept, as the
    // Stop key would; its file would otherwise go with the panel.
    ~DiagnosticsPanel() override;

    void show (const bopwell::ProcessorStatus& status, const bopwell::ProcessorTexts& texts, double nowMs) override;

    // The Advanced key asks for the panel to be shown or hidden; the editor decides.
    std::function<void()> onToggleRequested;
    // The key appears with the first shortcut and stays from then on.
    void showAdvancedKey (bool shouldShow);

    // Starts a session, scripted or the scenario box's free run, in a file the user chooses; or,
    // while one records, stops it.
    void startSession();
    // Saves the strike capture last taken over, as a CSV file the user chooses.
    void exportCapture();
    bool hasCaptureToExport() const noexcept { return exportCopy.has_value(); }
    // Where the session and export choosers go; JUCE's save chooser unless a test answers.
    void setSaveFileChooser (SaveFileChooser chooser) { chooseSaveFile = std::move (chooser); }

private:
    std::vector<Placement> layout() override;
    void diagnosticsShownChanged() override;

    void showCurve();
    void showReadouts (const bopwell::ProcessorStatus& status, const bopwell::ProcessorTexts& texts);
    void takeOverStrikeCapture();
    void sessionFileChosen (const juce::File& file, const char* scenario);
    // Once the session has ended: its file replaces the chosen one unless the session failed.
    void publishSessionFile (int sessionStatus);
    void captureFileChosen (const juce::File& file, const bopwell::StrikeCaptureSnapshot& capture);

    EditorServices& services;
    // The curve the curve editor shapes; the processor's own copy changes only through setCurve.
    bopwell::VelocityCurve editedCurve;
    CurveEditor curveEditor { editedCurve };
    ScopeView scopeView;
    CueView cueView;
    juce::Label curveCaption, statusReadout, hitsReadout, residualReadout;
    juce::TextButton exportCsvButton { "Export CSV" }, recordSessionButton { "Record session" };
    juce::ComboBox scenarioBox;
    juce::TextButton advancedButton { "Advanced" };

    int lastStateRevision;
    int shownHits = -1;
    std::unique_ptr<juce::FileChooser> saveChooser;
    // Where the running session writes: beside the chosen file, as `bopwell-cli record` does, so a
    // failed session leaves whatever the file held before.
    std::unique_ptr<bopwell::FileReplacement> sessionFile;
    SaveFileChooser chooseSaveFile = [this] (const SaveFileRequest& request, std::function<void (const juce::File&)> onChosen)
    { launchSaveChooser (saveChooser, request, std::move (onChosen)); };
    // The capture the export writes: the last one the panel took over, kept until the next.
    std::optional<bopwell::StrikeCaptureSnapshot> exportCopy;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DiagnosticsPanel)
};

} // namespace bopwellui
