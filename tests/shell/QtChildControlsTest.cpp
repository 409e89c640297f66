// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt window and its children against a recording core: what each event
// becomes, and what the program's own changes do not report.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QUrl>

#include "fakes/PlatformFakes.h"
#include "fakes/QtTestApp.h"
#include "platform/qt/QtModalGatedTicks.h"
#include "platform/qt/QtPopupMenus.h"
#include "shell/GuiEvents.h"
#include "shell/QtEditField.h"
#include "shell/QtListBox.h"
#include "shell/QtMainWindow.h"
#include "shell/RecordingClient.h"
#include "widgets/MWnd.h"

namespace tessarine {
namespace {

using gui::RecordingClient;
using Routed = RecordingClient::Routed;

// Puts the real Qt window and its child controls in front of a recording client, sends input
// through Qt, and compares what the client and the field owners were told. Owners write into the
// client's log as well, so one list shows the order between the two. Changes made through the
// controls' own methods must stay silent, while the user's must be reported. Other tests grab
// widgets as images to check colours pixel by pixel, and the last ones cover popup menus and the
// pausing of ticks behind a modal dialog.
class RecordingOwner : public EditControlOwner {
 public:
  explicit RecordingOwner(RecordingClient& c) : client(c) {}
  void OnEditChange(const std::string& text) override {
    changes.push_back(text);
    client.log.push_back("change " + text);
  }
  void OnEditKillFocus() override {
    ++killFocus;
    client.log.push_back("kill focus");
  }
  RecordingClient& client;
  std::vector<std::string> changes;
  int killFocus = 0;
};

class QtChildControls : public ::testing::Test {
 protected:
  // The client is set before the window is shown. The wait for activation is needed because the
  // focus checks in the tests fail in an inactive window.
  void SetUp() override {
    window.SetClient(&client);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // Finds the one child of a widget type. Returns null when there is none or more than one, so a
  // test that uses it must not create two of the same kind.
  template <class W>
  W* Only() {
    const auto found = window.findChildren<W*>();
    return found.size() == 1 ? found.front() : nullptr;
  }

  // The application must exist before the window is built.
  struct AppFirst {
    // Members are built in the order of their declaration, so this constructor runs before the
    // window's. Moving the member below the window would create a widget without an application,
    // which Qt does not allow.
    AppFirst() { fakes::EnsureQtApp(); }
  } app;
  // Declared before the window, which is given its address, so it is still there while the window
  // is destroyed.
  RecordingClient client;
  QtMainWindow window;
};

TEST_F(QtChildControls, WindowHasTheFixedClientAreaAndTitle) {
  EXPECT_EQ(window.size(), QSize(598, 282));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Tessarine9"));
  EXPECT_FALSE(window.windowIcon().isNull());
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
}

// A lost sound output is said after the title until it is back, through
// title changes; the word that it is back stays a while, then goes.
TEST_F(QtChildControls, SoundNoteFollowsTheTitleUntilTheOutputIsBack) {
  window.SetTitle("song  using:  Kit");
  window.ShowSoundNote(true, "no sound: JACK was lost; trying again");
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("song  using:  Kit  \u2014  no sound: JACK was lost; trying again"));
  window.SetTitle("other  using:  Kit");
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("other  using:  Kit  \u2014  no sound: JACK was lost; trying again"));
  // Waits past the time after which a "sound is back" note goes, to show that this time does not
  // apply to a loss.
  QTest::qWait(QtMainWindow::kSoundBackNoteMs + 300);
  EXPECT_TRUE(window.windowTitle().endsWith(QStringLiteral("trying again"))) << "a loss is said until it is over";

  window.ShowSoundNote(false, "sound is back: JACK");
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("other  using:  Kit  \u2014  sound is back: JACK"));
  QTest::qWait(QtMainWindow::kSoundBackNoteMs + 300);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("other  using:  Kit"));
}

// A second copy's client name stands after the title, through title changes
// and beside a sound note; the plain name (given as none) shows nothing.
TEST_F(QtChildControls, ClientNameTellsTheCopyApartInTheTitle) {
  window.SetTitle("song  using:  Kit");
  window.SetClientName("Tessarine-01");
  EXPECT_EQ(window.windowTitle(), QStringLiteral("song  using:  Kit  [Tessarine-01]"));
  window.SetTitle("other  using:  Kit");
  // Title, client name and note are kept apart and joined in that order, so changing one leaves
  // the other two standing.
  window.ShowSoundNote(true, "no sound: JACK was lost; trying again");
  EXPECT_EQ(window.windowTitle(),
            QString::fromUtf8("other  using:  Kit  [Tessarine-01]  \u2014  no sound: JACK was lost; trying again"));
  window.SetClientName("");
  EXPECT_EQ(window.windowTitle(),
            QString::fromUtf8("other  using:  Kit  \u2014  no sound: JACK was lost; trying again"));
}

TEST_F(QtChildControls, MouseMessagesReachTheCoreAndALeftPressTakesTheFocus) {
  RecordingOwner owner(client);
  auto field = window.CreateEditControl(1093, 0, 0, RectFromSize(10, 10, 30, 12), "center", &owner);
  QLineEdit* edit = Only<QLineEdit>();
  ASSERT_NE(edit, nullptr);
  // Gives the field the focus first; without it the press on the window would have no focus loss
  // to report.
  edit->setFocus();
  ASSERT_TRUE(edit->hasFocus());

  QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(300, 200));
  EXPECT_TRUE(window.WindowHasFocus());
  QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(300, 200));
  QTest::mouseDClick(&window, Qt::LeftButton, {}, QPoint(301, 201));
  QTest::mouseClick(&window, Qt::RightButton, {}, QPoint(5, 6));
  // A right double click's second press is a message of its own that the
  // window does not handle: one reset, so Undo still gives the old value.
  QTest::mouseDClick(&window, Qt::RightButton, {}, QPoint(5, 6));
  QTest::mouseMove(&window, QPoint(40, 50));

  std::vector<MouseMessage> kinds;
  for (const auto& m : client.mouse) kinds.push_back(m.message);
  using M = MouseMessage;
  // A right button's release means nothing to the window.
  const std::vector<M> expected = {M::LeftDown, M::LeftUp, M::LeftDoubleClick, M::RightDown, M::Move};
  EXPECT_EQ(kinds, expected);
  EXPECT_EQ(client.mouse.front().x, 300);
  EXPECT_EQ(client.mouse.back().y, 50);
  // Leaving the field for the window reported its focus loss first.
  EXPECT_EQ(owner.killFocus, 1);
  // The last value of a routed entry is the id the field was created with.
  EXPECT_EQ(client.routed.front(), (Routed{EventEditDone, 0, 0, 1093}));
}

TEST_F(QtChildControls, EditFieldReportsTypingButNotTextSetByTheProgram) {
  RecordingOwner owner(client);
  auto field = window.CreateEditControl(1073, 0, 0, RectFromSize(10, 10, 30, 12), "center", &owner);
  QLineEdit* edit = Only<QLineEdit>();
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->alignment() & Qt::AlignHCenter);

  client.consumeKeys = false;  // as the core does while a field has the focus
  // Goes through the control, not the keyboard, so neither the owner nor the client may hear of
  // it.
  field->SetText("12");
  EXPECT_EQ(field->GetText(), "12");
  EXPECT_TRUE(owner.changes.empty());
  EXPECT_TRUE(client.routed.empty());

  QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(2, 2));
  ASSERT_EQ(client.routed.size(), 1u);
  EXPECT_EQ(client.routed[0], (Routed{EventChildClick, 0, 0, 1073}));
  // With "12" selected the typed digit replaces it, so there is one change, to "5"; without the
  // selection the digit would be inserted beside the old text.
  edit->selectAll();
  QTest::keyClicks(edit, "5");
  ASSERT_EQ(owner.changes.size(), 1u);
  EXPECT_EQ(owner.changes[0], "5");
  // The owner hears the text first, then the window routes the field's id.
  const std::vector<std::string> order = {"route 11022", "change 5", "route 11023"};
  // 11022 is the child click from above and 11023 the notice that follows the change. The owner's
  // entry between them shows that it can act on the text before the window routes the id.
  EXPECT_EQ(client.log, order);

  // Clicking the window's background takes the focus: deselect, owner, routing.
  edit->selectAll();
  QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(300, 200));
  EXPECT_FALSE(edit->hasSelectedText());
  EXPECT_EQ(owner.killFocus, 1);
  EXPECT_EQ(client.routed.back(), (Routed{EventEditDone, 0, 0, 1073}));
}

TEST_F(QtChildControls, FieldWithoutOwnerReportsNothingAndEmptyFieldsAreNoTabStops) {
  auto info = window.CreateEditControl(3, 0, 0, RectFromSize(10, 10, 60, 12), "left", nullptr);
  // Zero width: such a field must not be reached with Tab, as the focus would go where nothing can
  // be seen.
  auto hidden = window.CreateEditControl(7, 0, 0, RectFromSize(10, 30, 0, 12), "left", nullptr);
  const auto edits = window.findChildren<QLineEdit*>();
  ASSERT_EQ(edits.size(), 2);
  QTest::mouseClick(edits[0], Qt::LeftButton, {}, QPoint(2, 2));
  QTest::keyClicks(edits[0], "ab");
  EXPECT_TRUE(client.routed.empty());
  EXPECT_EQ(edits[0]->focusPolicy(), Qt::StrongFocus);
  EXPECT_EQ(edits[1]->focusPolicy(), Qt::ClickFocus);
  // Takes away only the Tab key's way in; ClickFocus still lets the mouse give the field the
  // focus.
  window.RemoveTabStop(*info);
  EXPECT_EQ(edits[0]->focusPolicy(), Qt::ClickFocus);
}

TEST_F(QtChildControls, SoundListReportsOnlyTheUsersChoiceAfterTheChildClick) {
  auto list = window.CreateListBoxControl(1140, RectFromSize(455, 2, 141, 278));
  QtListBox* box = Only<QtListBox>();
  ASSERT_NE(box, nullptr);
  for (const char* name : {"bass.wav", "kick.wav", "snare.wav"}) list->InsertEntry(-1, name);
  // Index -1 appends and 0 inserts in front, so the order is now acid, bass, kick, snare, and the
  // entry at index 2 is kick.wav.
  list->InsertEntry(0, "acid.wav");
  list->SetSelection(1);
  EXPECT_EQ(list->Count(), 4);
  EXPECT_EQ(list->Text(0), "acid.wav");
  // An index past the end gives an empty text instead of failing.
  EXPECT_EQ(list->Text(9), "");
  EXPECT_EQ(list->GetSelection(), 1);
  EXPECT_EQ(client.selectionChanges, 0);

  const QRect third = box->visualItemRect(box->item(2));
  EXPECT_EQ(third.height(), QtListBox::kRowHeight);
  QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, third.center());
  EXPECT_EQ(list->GetSelection(), 2);
  const std::vector<std::string> order = {"route 11022", "selection"};
  EXPECT_EQ(client.log, order);
  // Unlike a field, the list routes its click with 0 in the place of an id, although it was
  // created with 1140.
  EXPECT_EQ(client.routed[0], (Routed{EventChildClick, 0, 0, 0}));

  // There are four entries, so index 7 does not exist, and asking for it clears the selection.
  list->SetSelection(7);
  EXPECT_EQ(list->GetSelection(), -1);
  list->ResetContent();
  EXPECT_EQ(list->Count(), 0);
  // Still the one mouse click: neither clearing the selection nor emptying the list is reported.
  EXPECT_EQ(client.selectionChanges, 1);
}

TEST_F(QtChildControls, SoundListIgnoresEveryButtonButTheLeft) {
  auto list = window.CreateListBoxControl(1140, RectFromSize(455, 2, 141, 278));
  QtListBox* box = Only<QtListBox>();
  ASSERT_NE(box, nullptr);
  for (const char* name : {"bass.wav", "kick.wav", "snare.wav"}) list->InsertEntry(-1, name);
  // Row 0 is chosen so that a wrongly accepted button on the second or third entry would show as a
  // moved selection.
  list->SetSelection(0);
  const QPoint second = box->visualItemRect(box->item(1)).center();
  const QPoint third = box->visualItemRect(box->item(2)).center();
  for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
    SCOPED_TRACE(button);
    QTest::mouseClick(box->viewport(), button, {}, second);
    QTest::mouseDClick(box->viewport(), button, {}, second);
    // A drag with that button held from one entry to the next.
    QTest::mousePress(box->viewport(), button, {}, second);
    // Built by hand to state the held button: a move has no button of its own, so that argument is
    // NoButton, and the held one goes into the set of pressed buttons after it.
    QMouseEvent drag(QEvent::MouseMove, QPointF(third), box->viewport()->mapToGlobal(QPointF(third)), Qt::NoButton,
                     button, Qt::NoModifier);
    QApplication::sendEvent(box->viewport(), &drag);
    QTest::mouseRelease(box->viewport(), button, {}, third);
    // The control's selection and Qt's current row are both checked, since either could move
    // without the other.
    EXPECT_EQ(list->GetSelection(), 0);
    EXPECT_EQ(box->currentRow(), 0);
  }
  EXPECT_EQ(client.selectionChanges, 0);
  EXPECT_TRUE(client.routed.empty());
  EXPECT_TRUE(client.log.empty());
  // The left button still chooses.
  QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, third);
  EXPECT_EQ(list->GetSelection(), 2);
  EXPECT_EQ(client.selectionChanges, 1);
}

TEST_F(QtChildControls, SoundListShowsFileNamesAsTextAndKeepsTheirBytes) {
  auto list = window.CreateListBoxControl(1140, RectFromSize(455, 2, 141, 278));
  QtListBox* box = Only<QtListBox>();
  ASSERT_NE(box, nullptr);
  const std::string utf8Name = "caf\xC3\xA9.wav";    // a Linux file name
  const std::string ansiName = "d\xE9j\xE0 vu.wav";  // bytes of an old Windows name
  list->InsertEntry(-1, utf8Name);
  list->InsertEntry(-1, ansiName);
  // A label is the row number counted from 01 and the name without its extension; the entry's own
  // text keeps both the extension and the bytes.
  EXPECT_EQ(box->Label(0), QString::fromUtf8(" 01  caf\u00E9"));
  EXPECT_EQ(box->Label(1), QString::fromUtf8(" 02  d\u00E9j\u00E0 vu"));
  // The engine loads the file by the entry's text: it must come back unchanged.
  EXPECT_EQ(list->Text(0), utf8Name);
  EXPECT_EQ(list->Text(1), ansiName);
}

TEST_F(QtChildControls, SoundListDrawsTheSelectedEntryInItsOwnColours) {
  auto list = window.CreateListBoxControl(1140, RectFromSize(455, 2, 141, 278));
  QtListBox* box = Only<QtListBox>();
  ASSERT_NE(box, nullptr);
  list->InsertEntry(-1, "bass.wav");
  list->InsertEntry(-1, "kick.wav");
  // Colours hold red in the lowest byte, so 0x000000FF is red and 0x0000FF00 green. The order is
  // text, background, selected text, selected background.
  list->SetColors(0x00FFFFFF, 0x00000000, 0x000000FF, 0x0000FF00);  // white on black; red on green
  list->SetSelection(1);
  const QImage picture = box->grab().toImage();
  const int x = box->width() - 30;  // right of the text
  EXPECT_EQ(QColor(picture.pixel(x, 6)), QColor(0, 0, 0)) << "unselected row";
  // Rows are 12 pixels high, so the second covers y 12 to 23 and 18 lies in its middle. The empty
  // area is probed at 100, well below the end of both rows at 24.
  EXPECT_EQ(QColor(picture.pixel(x, 12 + 6)), QColor(0, 255, 0)) << "selected row";
  EXPECT_EQ(QColor(picture.pixel(x, 100)), QColor(0, 0, 0)) << "empty area";
  // The selected row's green has no red in it, so a red value above 128 can only come from the
  // text. The threshold leaves room for smoothed glyph edges, which are not pure red.
  bool redText = false;
  for (int px = 0; px < 40 && !redText; ++px)
    for (int py = 12; py < 24 && !redText; ++py) redText = QColor(picture.pixel(px, py)).red() > 128;
  EXPECT_TRUE(redText) << "the selected entry's label is drawn in its text colour";
}

// The colours of the pixels of picture inside area.
std::set<QRgb> ColorsIn(const QImage& picture, const QRect& area) {
  std::set<QRgb> colors;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) colors.insert(picture.pixel(x, y) | 0xFF000000u);
  return colors;
}

TEST_F(QtChildControls, SoundListScrollBarIsDrawnInTheListsColours) {
  auto list = window.CreateListBoxControl(1140, RectFromSize(455, 2, 141, 278));
  QtListBox* box = Only<QtListBox>();
  ASSERT_NE(box, nullptr);
  // Sixty rows of 12 pixels need 720, far more than the list's 278, so the scroll bar has to
  // appear.
  for (int i = 0; i < 60; ++i) list->InsertEntry(-1, "s" + std::to_string(100 + i) + ".wav");
  const QColor text(255, 0, 255), back(0, 128, 0);
  list->SetColors(0x00FF00FF, 0x00008000, 0x00008000, 0x00FF00FF);
  // Lets Qt finish the pending layout, so that the bar has its range and is shown before it is
  // examined.
  QApplication::processEvents();
  QScrollBar* bar = box->verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  for (int position : {bar->minimum(), (bar->minimum() + bar->maximum()) / 2, bar->maximum()}) {
    SCOPED_TRACE(position);
    bar->setValue(position);
    const QImage picture = bar->grab().toImage();
    const std::set<QRgb> colors = ColorsIn(picture, picture.rect());
    // Nothing but the two colours: no desktop grey, no shading.
    EXPECT_EQ(colors, (std::set<QRgb>{text.rgb(), back.rgb()}));
    // The track around the thumb is the background, the thumb the text colour.
    QStyleOptionSlider option;
    // QScrollBar keeps its own way of filling this option protected, so the values are copied by
    // hand. Each must match the bar, or the style computes a different thumb and the pixel below
    // is taken from the wrong place.
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    ASSERT_FALSE(thumb.isEmpty());
    EXPECT_EQ(QColor(picture.pixel(thumb.center())), text);
  }
  // At the minimum the thumb sits at the top and covers well under half of the bar, since less
  // than half of the rows fit, so the middle shows the track.
  bar->setValue(bar->minimum());
  const QImage top = bar->grab().toImage();
  EXPECT_EQ(QColor(top.pixel(top.width() / 2, top.height() / 2)), back) << "track";
  // A change of scheme recolours it.
  list->SetColors(0x00FFFFFF, 0x00000000, 0x00000000, 0x00FFFFFF);
  const QImage recoloured = bar->grab().toImage();
  EXPECT_EQ(ColorsIn(recoloured, recoloured.rect()), (std::set<QRgb>{QColor(255, 255, 255).rgb(), QColor(0, 0, 0).rgb()}));
}

TEST_F(QtChildControls, NumberFieldCaretIsDrawnInTheTextColour) {
  RecordingOwner owner(client);
  auto field = window.CreateEditControl(1073, 0, 0, RectFromSize(10, 10, 40, 12), "center", &owner);
  QLineEdit* edit = Only<QLineEdit>();
  ASSERT_NE(edit, nullptr);
  // Red on green: an inverted caret would show magenta.
  const QColor text(255, 0, 0), back(0, 255, 0);
  field->SetColors(0x000000FF, 0x0000FF00);
  field->SetText("");  // only the caret can show
  // Without the focus no caret is drawn, so the empty field shows its background alone. This makes
  // the second colour found later attributable to the caret.
  EXPECT_EQ(ColorsIn(edit->grab().toImage(), edit->rect()), (std::set<QRgb>{back.rgb()}));
  edit->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(edit->hasFocus());
  const QImage picture = edit->grab().toImage();
  EXPECT_EQ(ColorsIn(picture, picture.rect()), (std::set<QRgb>{back.rgb(), text.rgb()}));
  // One upright line, as tall as a line of text.
  int caretPixels = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) caretPixels += QColor(picture.pixel(x, y)) == text;
  // The lower bound rules out a mere dot. The upper one is the height of the field: an upright
  // line one pixel wide cannot have more pixels than that.
  EXPECT_GE(caretPixels, 6);
  EXPECT_LE(caretPixels, picture.height());
}

TEST_F(QtChildControls, KeysAreOfferedFirstEvenWhileAFieldHasTheFocus) {
  RecordingOwner owner(client);
  auto field = window.CreateEditControl(1093, 0, 0, RectFromSize(10, 10, 30, 12), "center", &owner);
  QLineEdit* edit = Only<QLineEdit>();
  edit->setFocus();
  client.consumeKeys = false;  // the core takes only its shortcuts here
  // The helper sends the key to the focus widget, here the field, so the client can see it only if
  // the window looks at keys before they are delivered.
  gui::Press(Qt::Key_7, 16);
  gui::Release(Qt::Key_7, 16);
  ASSERT_EQ(client.keys.size(), 2u);
  EXPECT_EQ(client.keys[0].virtualKey, '7');
  EXPECT_EQ(edit->text(), QStringLiteral("7")) << "an unconsumed key still types";

  client.consumeKeys = true;
  // Pressed without a release, which is why the count below rises by exactly one.
  gui::Press(Qt::Key_8, 17);
  EXPECT_EQ(edit->text(), QStringLiteral("7")) << "a consumed key does not reach the field";
  EXPECT_EQ(client.keys.size(), 3u) << "offered once, not again on its way to the parents";
}

TEST_F(QtChildControls, HeldKeyOnTheWindowIsOnePressAndOneRelease) {
  // Needed because the helper drops a key silently when no widget has the focus and no fallback is
  // given.
  window.SetFocusToWindow();
  gui::Press(Qt::Key_A, gui::kScanA);
  // Each round sends a release and a press marked as repeats. In all 8 events go in: 1 press, 6
  // from the rounds and 1 release. Only 5 messages come out, because the repeated releases are
  // swallowed; passing them on would make a held key look let go.
  for (int i = 0; i < 3; ++i) gui::RepeatPair(Qt::Key_A, gui::kScanA);
  gui::Release(Qt::Key_A, gui::kScanA);
  std::vector<std::pair<KeyMessageKind, bool>> seen;
  for (const KeyMessage& k : client.keys) seen.emplace_back(k.kind, k.repeat);
  using K = KeyMessageKind;
  const std::vector<std::pair<K, bool>> expected = {
      {K::KeyDown, false}, {K::KeyDown, true}, {K::KeyDown, true}, {K::KeyDown, true}, {K::KeyUp, false}};
  EXPECT_EQ(seen, expected);
}

TEST_F(QtChildControls, CloseAsksTheCoreAndDestroysOnlyWhenAllowed) {
  client.allowClose = false;
  // Refused at first: the client is asked, but the window stays and nothing is destroyed. The
  // second request is asked anew, hence two questions and one destruction.
  window.RequestClose();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(client.destroyed, 0);
  client.allowClose = true;
  window.RequestClose();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(client.closeAsked, 2);
  EXPECT_EQ(client.destroyed, 1);
  EXPECT_TRUE(window.Destroyed());
}

TEST_F(QtChildControls, DropHandsOnTheFirstLocalFileOnly) {
  QMimeData data;
  // The web address stands first on purpose: the window must skip it rather than give up, and then
  // pass on one.tsn but neither of the two files after it.
  data.setUrls({QUrl(QStringLiteral("https://example.invalid/x.tsn")), QUrl::fromLocalFile("/tmp/one.tsn"),
                QUrl::fromLocalFile("/tmp/two.tsn"), QUrl::fromLocalFile("/tmp/three.tsn")});
  QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
  // The enter event comes before the drop, as in a real drag, where a widget that does not accept
  // it gets no drop.
  QApplication::sendEvent(&window, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(&window, &drop);
  ASSERT_EQ(client.drops.size(), 1u);
  EXPECT_EQ(client.drops[0], std::vector<std::string>{"/tmp/one.tsn"});
}

TEST(QtPopupMenusTest, ItemsKeepTheirStateAndTrackReturnsTheChoice) {
  fakes::EnsureQtApp();
  QtMainWindow window;
  window.show();
  // The values after the text mark a separator, a disabled item and a checked one, in that order;
  // those left out are false. The tab splits the label from the shortcut shown at the right.
  const std::vector<MenuItem> items = {{21001, "&Open...\tCtrl+O"},
                                       {0, "", true},
                                       {21002, "&Save\tCtrl+S", false, true},
                                       {23010, "Quick Fade", false, false, true}};
  auto menu = QtPopupMenus::Build(items, &window);
  const auto actions = menu->actions();
  ASSERT_EQ(actions.size(), 4);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("&Open...\tCtrl+O"));
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_FALSE(actions[2]->isEnabled());
  EXPECT_TRUE(actions[3]->isChecked());
  EXPECT_FALSE(actions[0]->isChecked());

  QtPopupMenus menus(&window);
  // Track does not return until the menu has closed, so the hook has to make the choice from
  // inside the call.
  menus.SetOpenHook([](QMenu& open) {
    open.setActiveAction(open.actions()[3]);
    QTest::keyClick(&open, Qt::Key_Return);
  });
  EXPECT_EQ(menus.Track(items, 10, 20), 23010);
  menus.SetOpenHook([](QMenu& open) { QTest::keyClick(&open, Qt::Key_Escape); });
  // A menu closed without a choice gives 0, so an item that can be chosen must not have 0 as its
  // id.
  EXPECT_EQ(menus.Track(items, 10, 20), 0);
}

class CountingSink : public TickSink {
 public:
  void OnTick() override { ++ticks; }
  int ticks = 0;
};

TEST(QtModalGatedTicksTest, TicksPauseWhileAModalDialogIsOpen) {
  fakes::EnsureQtApp();
  fakes::FakeTicks inner;
  QtModalGatedTicks gated(inner);
  CountingSink sink;
  ASSERT_TRUE(gated.Start(1, sink));
  inner.Tick();
  EXPECT_EQ(sink.ticks, 1);
  // Stays -1 if the callback below never runs, so that case cannot pass for a paused tick.
  int duringDialog = -1;
  QDialog dialog;
  // Registered before exec, which blocks until the dialog closes. The callback must also reject
  // the dialog, or exec would not return.
  fakes::WhenModalOpens([&](QWidget* open) {
    inner.Tick();
    inner.Tick();
    duringDialog = sink.ticks;
    if (open) static_cast<QDialog*>(open)->reject();
  });
  dialog.exec();
  EXPECT_EQ(duringDialog, 1);
  // The count goes from 1 to 2, not to 4: the two ticks that came during the dialog are dropped,
  // not saved up and delivered later.
  inner.Tick();
  EXPECT_EQ(sink.ticks, 2);
  gated.Stop();
  // Stopping the gate also detaches the source behind it, which would otherwise go on ticking into
  // it.
  EXPECT_EQ(inner.sink, nullptr);
}

}  // namespace
}  // namespace tessarine
