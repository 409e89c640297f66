// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "colors/ColorScheme.h"
#include "panel/CommandBar.h"
#include "panel/ControlIds.h"
#include "panel/PanelEdit.h"
#include "panel/SoundListBox.h"
#include "recorder/PerformanceView.h"
#include "setup/ColorApplier.h"
#include "widgets/MBmpButton.h"
#include "widgets/MButtonGroup.h"
#include "widgets/MDial.h"
#include "widgets/MDragBar.h"
#include "widgets/MKeyGrid.h"
#include "widgets/MPicture.h"
#include "widgets/MToggleButton.h"

namespace tessarine {

class Clipboard;
class ColorDialog;
class Notes;
class PanelHost;
class Setup;
class WidgetHost;

// The client area the panel covers.
inline constexpr int kPanelWidth = 598;
inline constexpr int kPanelHeight = 282;

// The window spells its version as the program always has ("Tessarine
// 9.000" in the info field, "version 9.000" in the About box); the package,
// the man page and --version use the same version in its dotted form, 9.0.0
// (PROJECT_VERSION in CMakeLists.txt).
#define TESSARINE_WINDOW_VERSION "9.000"
inline constexpr const char* kInfoFieldStartText = "Tessarine " TESSARINE_WINDOW_VERSION;
inline constexpr const char* kNoSoundsEntry = "No Sounds Loaded.wav";
// What the info field says while the performance records or plays.
inline constexpr const char* kRecordingText = "   Recording...";
inline constexpr const char* kPlayingText = "   Playing...";
inline constexpr const char* kBlinkBlankText = " ";

// What the panel reaches besides the widget host. Any may be null: the list
// is then empty, the scheme cannot copy, paste or pick, and colours are not
// kept in a setup.
struct ControlPanelServices {
  PanelHost* children = nullptr;  // without it there is no sound list child
  Setup* setup = nullptr;
  Clipboard* clipboard = nullptr;
  ColorDialog* colorDialog = nullptr;
  Notes* notes = nullptr;
};

// Builds every control of the main window and recolours them; owns the
// window's colour scheme. What a control does is the controller's business.
// It is also the status field and the master dial the performance drives,
// and takes the colours a setup file brings. GUI thread.
class ControlPanel : public PerformanceView, public ColorApplier {
 public:
  ControlPanel(WidgetHost* host, const ControlPanelServices& services);
  ~ControlPanel() override;
  ControlPanel(const ControlPanel&) = delete;
  ControlPanel& operator=(const ControlPanel&) = delete;

  // Stores the five colours in the scheme and the setup, recolours every
  // control and has the whole window repainted with its background.
  void ApplyColors(ColorRef c1, ColorRef c2, ColorRef c3, ColorRef c4, ColorRef c5);
  void ApplyColors(const std::array<std::uint32_t, 5>& colors) override;
  // The scheme derives five colours from color, which are then applied.
  void ApplyBaseColor(ColorRef color);
  void SetInfoText(const std::string& text);
  void SetInfoStatus(PerformanceStatus status) override;
  void ShowInfoField() override { infoField.Show(); }
  void HideInfoField() override { infoField.Hide(); }
  void SetMasterDial(int value) override { masterVolumeDial->SetValue(value); }

  MDragBar& GetPitchBendBar() { return *pitchBendBar; }
  MDial& GetBendShiftSpin() { return *bendShiftSpin; }
  MDial& GetBendRangeSpin() { return *bendRangeSpin; }
  MDial& GetPitchDial() { return *pitchDial; }
  MDial& GetFineTuneDial() { return *fineTuneDial; }
  MDial& GetVolumeDial() { return *volumeDial; }
  MDial& GetPanBar() { return *panBar; }
  MBmpButton& GetKillButton() { return *killButton; }
  MButtonGroup& GetPlayModeGroup() { return *playModeGroup; }
  MToggleButton& GetMuteButton() { return *muteButton; }
  MKeyGrid& GetKeyGrid() { return keyGrid; }
  SoundListBox& GetSoundList() { return soundList; }
  MPicture& GetBackgroundPicture() { return *backgroundPicture; }
  MDial& GetMasterVolumeDial() { return *masterVolumeDial; }
  MDial& GetMasterPitchDial() { return *masterPitchDial; }
  CommandBar& GetCommandBar() { return *commandBar; }
  ColorScheme& GetScheme() { return scheme; }
  PanelEdit& GetInfoField() { return infoField; }
  MBmpButton& GetColorEditorBackground() { return *colorEditorBackground; }
  MButtonGroup& GetSwatchGroup() { return *swatchGroup; }
  MDial& GetRedSlider() { return *redSlider; }
  MDial& GetGreenSlider() { return *greenSlider; }
  MDial& GetBlueSlider() { return *blueSlider; }
  MBmpButton& GetPickColorButton() { return *pickColorButton; }
  MBmpButton& GetAutoColorButton() { return *autoColorButton; }
  MBmpButton& GetRandomSchemeButton() { return *randomSchemeButton; }
  WidgetHost* GetHost() const { return host; }

  // The colour editor's eight widgets together; the background's visibility
  // is the editor's open state.
  bool IsColorEditorVisible() const { return colorEditorBackground->IsVisible(); }
  void ShowColorEditor();
  void HideColorEditor();

 private:
  void BuildControls();
  // Every control of the colour editor, shown and hidden together.
  std::array<MWnd*, 8> ColorEditorParts() const;

  std::unique_ptr<MDragBar> pitchBendBar;
  std::unique_ptr<MDial> bendShiftSpin;
  std::unique_ptr<MDial> bendRangeSpin;
  std::unique_ptr<MDial> pitchDial;
  std::unique_ptr<MDial> fineTuneDial;
  std::unique_ptr<MDial> volumeDial;
  std::unique_ptr<MDial> panBar;
  std::unique_ptr<MBmpButton> killButton;
  std::unique_ptr<MButtonGroup> playModeGroup;
  std::unique_ptr<MToggleButton> muteButton;
  MKeyGrid keyGrid;
  SoundListBox soundList;
  WidgetHost* host = nullptr;
  std::unique_ptr<MPicture> backgroundPicture;
  std::unique_ptr<MDial> masterVolumeDial;
  std::unique_ptr<MDial> masterPitchDial;
  std::unique_ptr<CommandBar> commandBar;
  ColorScheme scheme;
  PanelEdit infoField;
  std::unique_ptr<MBmpButton> colorEditorBackground;
  std::unique_ptr<MButtonGroup> swatchGroup;
  std::unique_ptr<MDial> redSlider;
  std::unique_ptr<MDial> greenSlider;
  std::unique_ptr<MDial> blueSlider;
  std::unique_ptr<MBmpButton> pickColorButton;
  std::unique_ptr<MBmpButton> autoColorButton;
  std::unique_ptr<MBmpButton> randomSchemeButton;
  Setup* setup = nullptr;
  PanelHost* children = nullptr;
};

}  // namespace tessarine
