// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/ControlPanel.h"

#include "panel/PanelHost.h"
#include "platform/WidgetHost.h"
#include "platform/SystemColors.h"
#include "setup/Setup.h"
#include "widgets/MBar.h"

namespace tessarine {

namespace {

// The three key dials: arrows below a 93-pixel bar, the number between them.
DialLayout KeyDialLayout(int minimum, int defaultValue, int maximum, int fastStep) {
  // The offsets chain together: the bar fills rows 0 to 92, the up arrow starts at 93 and the down
  // arrow nine pixels below it at 102. Changing barHeight alone would leave a gap or an overlap,
  // so move the arrows and the number field with it.
  return {.upArrowBase = "UPARROW", .upArrowDx = 0, .upArrowDy = 93,
          .downArrowBase = "DNARROW", .downArrowDx = 0, .downArrowDy = 102,
          .editDx = 7, .editDy = 96, .editWidth = 22, .editHeight = 15,
          .minimum = minimum, .defaultValue = defaultValue, .maximum = maximum, .fastStep = fastStep,
          .barDx = 0, .barDy = 0, .barWidth = 7, .barHeight = 93, .thumbSize = 2, .horizontal = false};
}

// The bend spins: arrows and a number, no bar.
DialLayout SpinLayout(int minimum, int defaultValue, int maximum, int fastStep) {
  // With no bar above them the arrows start at the top, nine pixels apart as on the key dials. The
  // bar's width, height and thumb are all zero.
  return {.upArrowBase = "UPARROW", .upArrowDx = 0, .upArrowDy = 0,
          .downArrowBase = "DNARROW", .downArrowDx = 0, .downArrowDy = 9,
          .editDx = 7, .editDy = 3, .editWidth = 22, .editHeight = 15,
          .minimum = minimum, .defaultValue = defaultValue, .maximum = maximum, .fastStep = fastStep,
          .barDx = 0, .barDy = 0, .barWidth = 0, .barHeight = 0, .thumbSize = 0, .horizontal = false};
}

// The master dials: a 72-pixel bar; the pitch dial has no number field.
DialLayout MasterDialLayout(int minimum, int defaultValue, int maximum, int fastStep, bool withEdit) {
  // The arrows follow the 72-pixel bar as on the key dials, at 72 and 81. Without withEdit the
  // number field's place and size are all zero, and the caller still has to hide it with
  // HideEditField.
  return {.upArrowBase = "UPARROW", .upArrowDx = 0, .upArrowDy = 72,
          .downArrowBase = "DNARROW", .downArrowDx = 0, .downArrowDy = 81,
          .editDx = withEdit ? 7 : 0, .editDy = withEdit ? 75 : 0,
          .editWidth = withEdit ? 22 : 0, .editHeight = withEdit ? 15 : 0,
          .minimum = minimum, .defaultValue = defaultValue, .maximum = maximum, .fastStep = fastStep,
          .barDx = 0, .barDy = 0, .barWidth = 7, .barHeight = 72, .thumbSize = 2, .horizontal = false};
}

// A bare horizontal bar: the pan bar and the colour sliders.
DialLayout BarOnlyLayout(int minimum, int defaultValue, int maximum, int fastStep, int width, int height,
                         int thumbSize) {
  // Arrows and number field get neither place nor size here. BuildControls hides both on every
  // dial made with this layout.
  return {.upArrowBase = "", .upArrowDx = 0, .upArrowDy = 0,
          .downArrowBase = "", .downArrowDx = 0, .downArrowDy = 0,
          .editDx = 0, .editDy = 0, .editWidth = 0, .editHeight = 0,
          .minimum = minimum, .defaultValue = defaultValue, .maximum = maximum, .fastStep = fastStep,
          .barDx = 0, .barDy = 0, .barWidth = width, .barHeight = height, .thumbSize = thumbSize,
          .horizontal = true};
}

// CreateDial runs before the pointer is handed over, so the caller owns a dial that already has
// its id, place and layout.
std::unique_ptr<MDial> MakeDial(int id, int x, int y, WidgetHost* host, const DialLayout& layout) {
  auto dial = std::make_unique<MDial>();
  dial->CreateDial(id, x, y, host, layout);
  return dial;
}

// A dial whose number field is absent still has a field window; keep it out of sight.
void HideEditField(MDial& dial) {
  // GetEditField can return null, in which case there is nothing to hide.
  if (EditControl* field = dial.GetEditField()) field->Hide();
}

void HideArrows(MDial& dial) {
  dial.GetUpArrow().Hide();
  dial.GetDownArrow().Hide();
}

std::unique_ptr<MBmpButton> MakeBitmapButton(int id, const std::string& text, int x, int y, WidgetHost* host,
                                             const std::string& upName, const std::string& downName,
                                             const char* cursorName) {
  auto button = std::make_unique<MBmpButton>();
  button->CreateBitmapButton(id, text, x, y, host, upName, downName);
  // A null cursorName leaves the button's cursor as it was created; the colour editor's background
  // is made that way.
  if (cursorName != nullptr) button->SetCursorByName(cursorName);
  return button;
}

// Slider fills: bright red, green and blue.
constexpr ColorRef kRedSliderFill = 0x1E1EFF;
// Red is the low byte and blue the high one, so 0x1EFF1E means red 30, green 255, blue 30.
constexpr ColorRef kGreenSliderFill = 0x1EFF1E;
constexpr ColorRef kBlueSliderFill = 0xFF1E1E;

}  // namespace

ControlPanel::ControlPanel(WidgetHost* panelHost, const ControlPanelServices& services)
    : host(panelHost),
      scheme(services.clipboard, services.colorDialog, services.notes),
      setup(services.setup),
      children(services.children) {
  // BuildControls reads color0 and color1 for the sound list and the info field, so the scheme
  // must hold its colours first. The other controls get theirs only when ApplyColors runs, which
  // this constructor leaves to its caller.
  scheme.GenerateFromBase(kSystemHighlightColor);
  BuildControls();
  infoField.SetText(kInfoFieldStartText);
  // Both the child host and the field's own control may be missing, and each is tested before the
  // field is taken out of the tab order.
  if (children != nullptr && infoField.GetControl() != nullptr) children->RemoveTabStop(*infoField.GetControl());
  // Only hidden: the start text stays in the field and appears with the first ShowInfoField unless
  // it has been replaced by then.
  infoField.Hide();
}

ControlPanel::~ControlPanel() = default;

// Creation order is stacking order: each control lies above those made before it.
void ControlPanel::BuildControls() {
  using namespace control_id;

  // Made first so that the picture lies beneath all the other controls.
  backgroundPicture = std::make_unique<MPicture>();
  backgroundPicture->CreatePicture(kBackgroundPicture, "GLOBALBMP", 0, 0, host, "GLOBALBMP");

  // The three key dials stand 49 pixels apart, at x 190, 239 and 288.
  pitchDial = MakeDial(kPitchDial, 190, 3, host, KeyDialLayout(-59, 0, 67, 12));
  pitchDial->SetValue(0);
  fineTuneDial = MakeDial(kFineTuneDial, 239, 3, host, KeyDialLayout(-100, 0, 100, 10));
  fineTuneDial->SetValue(0);
  volumeDial = MakeDial(kVolumeDial, 288, 3, host, KeyDialLayout(0, 70, 100, 10));
  volumeDial->SetValue(70);

  bendShiftSpin = MakeDial(kBendShiftSpin, 7, 99, host, SpinLayout(1, 10, 20, 1));
  bendShiftSpin->SetValue(100);
  bendRangeSpin = MakeDial(kBendRangeSpin, 48, 99, host, SpinLayout(0, 0, 48, 12));
  bendRangeSpin->SetValue(100);

  panBar = MakeDial(kPanBar, 18, 48, host, BarOnlyLayout(1, 100, 200, 10, 47, 9, 11));
  HideEditField(*panBar);
  panBar->SetValue(64);
  HideArrows(*panBar);

  masterVolumeDial = MakeDial(kMasterVolumeDial, 21, 189, host, MasterDialLayout(0, 0, 100, 10, true));
  masterVolumeDial->SetValue(100);
  masterPitchDial = MakeDial(kMasterPitchDial, 31, 189, host, MasterDialLayout(-59, 0, 67, 12, false));
  HideEditField(*masterPitchDial);
  masterPitchDial->SetValue(100);
  // The dial stays out of sight but must exist, because ApplyColors and GetMasterPitchDial
  // dereference it without a test.
  masterPitchDial->Hide();

  killButton = MakeBitmapButton(kKillButton, "KILLBTN", 397, 252, host, "KILLBTNUP", "KILLBTNDN", "PUSHCUR");

  // The bar is only placed here. Its wiring includes a pointer to this panel, so Wire and
  // AttachSetup are left for later.
  commandBar = std::make_unique<CommandBar>("menu", 0, 0, host);

  muteButton = std::make_unique<MToggleButton>();
  muteButton->CreateBitmapButton(kMuteButton, "MUTEBTN", 301, 74, host, "ONOFFUP", "ONOFFDN");
  muteButton->SetCursorByName("PUSHCUR");
  muteButton->SetOn(true);

  playModeGroup = std::make_unique<MButtonGroup>();
  playModeGroup->CreateGroup(kPlayModeGroup, "LOOPCTRL", 95, 37, host, 4, false);
  // The four buttons form a square of two rows and two columns, 35 pixels apart each way.
  playModeGroup->MoveButton(0, 95, 37);
  playModeGroup->MoveButton(1, 130, 37);
  playModeGroup->MoveButton(2, 95, 72);
  playModeGroup->MoveButton(3, 130, 72);
  // Buttons count from 0, so this selects the upper right one, which reports itself as 1130 + 1 +
  // 1 = 1132.
  playModeGroup->Select(1);

  keyGrid.CreateGrid(kFirstKey, 3, 155, host);

  soundList.Create(kSoundList, children, scheme.color1, scheme.color0, 455, 2, 141, 278, "center");
  // The placeholder gives the list an entry at index 0, which the next line selects.
  soundList.AddString(kNoSoundsEntry);
  soundList.SetCurSel(0);

  pitchBendBar = std::make_unique<MDragBar>();
  pitchBendBar->Create(kPitchBendBar, "PITCHBENDCTRL", 4, 118, 447, 31, host);
  pitchBendBar->SetLineWidth(3);
  pitchBendBar->SetCursorByName("BARHCUR");

  // Must be made before the editor's other seven parts, or it would cover them. Up and down use
  // the same picture, so a press does not change its look.
  colorEditorBackground =
      MakeBitmapButton(kColorEditorBackground, "COLORIZEBKG", 329, 7, host, "COLORIZEBKG", "COLORIZEBKG", nullptr);

  swatchGroup = std::make_unique<MButtonGroup>();
  swatchGroup->CreateGroup(kSwatchGroup, "SWATCHCTRL", 0, 0, host, 5, true);
  // The five swatches stand in a row at x 336, 356, 376, 396 and 416.
  for (int i = 0; i < 5; ++i) swatchGroup->MoveButton(i, 336 + 20 * i, 14);
  swatchGroup->Select(0);

  // The range 0 to 255 is one colour byte. On a 100-pixel bar one pixel stands for more than two
  // values, while the fast step is 1. The bars are 7 pixels high and set 8 apart, which leaves one
  // pixel between them.
  const DialLayout sliderLayout = BarOnlyLayout(0, 0, 255, 1, 100, 7, 2);
  redSlider = MakeDial(kRedSlider, 336, 35, host, sliderLayout);
  greenSlider = MakeDial(kGreenSlider, 336, 43, host, sliderLayout);
  blueSlider = MakeDial(kBlueSlider, 336, 51, host, sliderLayout);
  for (MDial* slider : {redSlider.get(), greenSlider.get(), blueSlider.get()}) {
    HideEditField(*slider);
    HideArrows(*slider);
  }

  pickColorButton =
      MakeBitmapButton(kPickColorButton, "COLORPOPBTN", 346, 65, host, "COLORPOPUP", "COLORPOPDN", "PUSHCUR");
  autoColorButton =
      MakeBitmapButton(kAutoColorButton, "COLORAUTOBTN", 377, 65, host, "COLORAUTOUP", "COLORAUTODN", "PUSHCUR");
  randomSchemeButton =
      MakeBitmapButton(kRandomSchemeButton, "COLORRANDBTN", 408, 65, host, "COLORRANDUP", "COLORRANDDN", "PUSHCUR");

  infoField.Create(kInfoField, host, scheme.color0, scheme.color1, 328, 95, 115, 15, "center");
}

// The array counts from 0 and the parameters from 1: c[0] becomes c1 and c[4] becomes c5.
void ControlPanel::ApplyColors(const std::array<std::uint32_t, 5>& c) { ApplyColors(c[0], c[1], c[2], c[3], c[4]); }

void ControlPanel::ApplyColors(ColorRef c1, ColorRef c2, ColorRef c3, ColorRef c4, ColorRef c5) {
  scheme.SetSchemeColors(c1, c2, c3, c4, c5);
  // Keeps the setup in step with the screen. The colours of a setup file arrive by this path too,
  // and the setup's modified flag is not touched here.
  if (setup != nullptr) setup->colors = {c1, c2, c3, c4, c5};
  // Read after SetSchemeColors, so the accents are those of the scheme as it now stands.
  const ColorRef f1 = scheme.accentRed;
  const ColorRef f2 = scheme.accentRedLight;
  const ColorRef f3 = scheme.accentBlue;
  const ColorRef f4 = scheme.accentBlueLight;
  const ColorRef f5 = scheme.greyDark;
  const ColorRef f6 = scheme.greyLight;

  backgroundPicture->SetColors(c3, c2);
  // The key dials leave their bar's empty part unpainted.
  const DialColors dialColors{.arrowText = c4, .arrowBack = c1, .editText = c4, .editBack = c2,
                              .barFill = c4, .barEmpty = kNoPaint, .barThumb = c1};
  // Differs from dialColors only in painting the bar's empty part. The spins have no bar, so this
  // matters just for the master pitch dial.
  const DialColors spinColors{.arrowText = c4, .arrowBack = c1, .editText = c4, .editBack = c2,
                              .barFill = c4, .barEmpty = c2, .barThumb = c1};
  masterVolumeDial->SetDialColors(dialColors);
  masterPitchDial->SetDialColors(spinColors);
  for (MDial* dial : {pitchDial.get(), fineTuneDial.get(), volumeDial.get()}) dial->SetDialColors(dialColors);
  // Filled and empty parts share c4, so the bar looks the same on both sides and only the thumb
  // shows the position.
  panBar->SetDialColors({.arrowText = c1, .arrowBack = c4, .editText = c4, .editBack = c1,
                         .barFill = c4, .barEmpty = c4, .barThumb = c1});
  for (MDial* spin : {bendShiftSpin.get(), bendRangeSpin.get()}) spin->SetDialColors(spinColors);
  killButton->SetColors(c1, c3);
  muteButton->SetStateColors(c1, c4, f2, f1);
  commandBar->SetMenuButtonColors(c3, c1);
  playModeGroup->SetGroupColors(c1, c4, c2, c4, f1, f1, f1, f1, f1, f1);
  pitchBendBar->SetBarColors(c5, c4, c1);
  // One set serves the whole grid. The accents mark a key's state: red for latched, blue for
  // sounding, grey for muted.
  const KeyColors keyColors{.text = c5, .back = c4, .pressedText = c1, .pressedBack = c2,
                            .labelText = c2, .labelTextDown = c4, .latchedText = f2, .latchedBack = f1,
                            .soundingText = f4, .soundingBack = f3, .mutedText = f6, .mutedBack = f5};
  for (int i = 0; i < kGridKeyCount; ++i) keyGrid.GetKey(i).SetKeyColors(keyColors);
  soundList.SetColors(c2, c4, c3, c1);
  colorEditorBackground->SetColors(c2, c3);
  // Swatch i leads with scheme colour i + 1 and pairs it with the next one. The last has no next
  // colour and takes c3.
  const ColorRef swatches[5][2] = {{c1, c2}, {c2, c3}, {c3, c4}, {c4, c5}, {c5, c3}};
  for (int i = 0; i < 5; ++i) swatchGroup->GetButton(i).SetSwatchColors(swatches[i][0], swatches[i][1]);
  // The sliders name only their bar colours; arrows and number field keep the DialColors defaults,
  // as BuildControls has hidden them.
  redSlider->SetDialColors({.barFill = kRedSliderFill, .barEmpty = c2, .barThumb = c5});
  greenSlider->SetDialColors({.barFill = kGreenSliderFill, .barEmpty = c2, .barThumb = c5});
  blueSlider->SetDialColors({.barFill = kBlueSliderFill, .barEmpty = c2, .barThumb = c5});
  for (MBmpButton* button : {pickColorButton.get(), autoColorButton.get(), randomSchemeButton.get()})
    button->SetColors(c2, c5);
  infoField.SetColors(c2, c3);

  // Comes last so that the repaint finds every control in its new colours. The background must be
  // redrawn too, since the key dials leave the empty part of their bars unpainted.
  if (host != nullptr) host->InvalidateRect(RectFromSize(0, 0, kPanelWidth, kPanelHeight), true);
}

void ControlPanel::ApplyBaseColor(ColorRef color) {
  // Generating alone changes just the scheme; passing its colours on to ApplyColors brings the
  // setup and the controls along.
  scheme.GenerateFromBase(color);
  ApplyColors(scheme.Colors());
}

void ControlPanel::SetInfoText(const std::string& text) { infoField.SetText(text); }

void ControlPanel::SetInfoStatus(PerformanceStatus status) {
  // Blank writes a single space and leaves the field shown; hiding it is the job of HideInfoField.
  switch (status) {
    case PerformanceStatus::Recording: SetInfoText(kRecordingText); break;
    case PerformanceStatus::Playing: SetInfoText(kPlayingText); break;
    case PerformanceStatus::Blank: SetInfoText(kBlinkBlankText); break;
  }
}

std::array<MWnd*, 8> ControlPanel::ColorEditorParts() const {
  // A new part of the editor must be added here and the array size raised, or it would stay on
  // screen when the editor closes. The pointers are borrowed; the panel keeps ownership.
  return {colorEditorBackground.get(), swatchGroup.get(),     redSlider.get(),       greenSlider.get(),
          blueSlider.get(),            pickColorButton.get(), autoColorButton.get(), randomSchemeButton.get()};
}

void ControlPanel::ShowColorEditor() {
  // Showing the background along with the rest is what makes IsColorEditorVisible return true.
  for (MWnd* part : ColorEditorParts()) part->Show();
}

void ControlPanel::HideColorEditor() {
  for (MWnd* part : ColorEditorParts()) part->Hide();
}

}  // namespace tessarine
