// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/QtAboutBox.h"

#include <gtest/gtest.h>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>
#include <algorithm>

#include "fakes/DialogKeys.h"
#include "fakes/PlatformFakes.h"
#include "fakes/QtTestApp.h"

namespace tessarine {
namespace {

// Drives a real about box with synthetic mouse and key events and reads the outcome from a fake
// shell, a list of warnings and the box's own state. SetUp shows one box for each test; tests that
// need several close or replace it, since a shown box takes the mouse. Clicks are sent straight to
// the box in its own coordinates, so the link's position, near x 20 to 200 and y 75 to 80, is
// built into the points used. The pointer grab is replaced by a function to play out refusals.
class QtAboutBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes::EnsureQtApp();
    box = std::make_unique<QtAboutBox>(nullptr, shell);
    // Failed links end up in this list, where their wording can be compared.
    box->SetWarningHandler([this](const std::string& text) { warnings.push_back(text); });
    box->show();
  }
  void Move(QPoint at) {
    // Sent directly to the box, so the result does not depend on where the real pointer stands.
    // Local and global positions are both given and must agree.
    QMouseEvent move(QEvent::MouseMove, at, box->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(box.get(), &move);
  }
  void Press(QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, box->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box.get(), &press);
  }
  // Declared before the box, which is given a reference to it, so the shell is destroyed after the
  // box.
  fakes::FakeShell shell;
  std::unique_ptr<QtAboutBox> box;
  std::vector<std::string> warnings;
};

TEST_F(QtAboutBoxTest, ABorderlessModalPictureSizedBox) {
  EXPECT_EQ(box->size(), QSize(501, 175));
  EXPECT_TRUE(box->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(box->isModal());
  EXPECT_EQ(box->TooltipText().toStdString(), AboutBox::Homepage());
  QImage shown = box->grab().toImage();
  EXPECT_EQ(shown.size(), QSize(501, 175));
  // One point near the top and one near the bottom: a box filled with a single colour would give
  // equal pixels.
  EXPECT_NE(shown.pixel(10, 10), shown.pixel(10, 170)) << "the picture or its placeholder is drawn";
}

TEST_F(QtAboutBoxTest, TheLinkOpensTheProductPageAndKeepsTheBoxOpen) {
  Press(QPoint(20, 75));
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(shell.openedUrls, std::vector<std::string>{AboutBox::Homepage()});
  EXPECT_TRUE(box->Logic().Link().visited);
  EXPECT_TRUE(warnings.empty());
}

TEST_F(QtAboutBoxTest, ALinkThatCannotBeOpenedExplainsAndKeepsTheBoxOpen) {
  // With this result from the shell the box takes its failure path: it warns with the address and
  // stays open.
  shell.openUrlResult = 31;
  Press(QPoint(200, 80));
  EXPECT_TRUE(box->isVisible());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0],
            "Unable to open hyperlink:\n\nNo web browser is set up on this system.\n\n"
            "The page's address:\n" +
                std::string(AboutBox::Homepage()));
}

// The warning's text, the address in it, can be selected and copied; the box
// has a dialog's frame and Enter or Escape closes it.
TEST_F(QtAboutBoxTest, TheWarningsTextCanBeSelectedAndCopied) {
  const QString text =
      "Unable to open hyperlink:\n\nNo web browser is set up on this system.\n\n"
      "The page's address:\nhttps://example.invalid/p";
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    // Built anew for each key, because the key closes the box at the end of the round.
    auto warning = QtAboutBox::BuildWarning(box.get(), text);
    EXPECT_EQ(warning->text(), text);
    EXPECT_EQ(warning->textFormat(), Qt::PlainText);
    EXPECT_TRUE(warning->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(warning->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    EXPECT_EQ(warning->windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_FALSE(warning->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    ASSERT_TRUE(fakes::ShowActive(*warning));
    // The text is a label the user can select in and copy from.
    QLabel* label = nullptr;
    for (QLabel* l : warning->findChildren<QLabel*>())
      if (l->text() == text) label = l;
    ASSERT_NE(label, nullptr);
    QApplication::clipboard()->clear();
    label->setFocus();
    label->setSelection(static_cast<int>(text.indexOf("https:")), 25);
    QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "https://example.invalid/p");
    // The focus stays on OK, so the keys close the box.
    ASSERT_TRUE(fakes::TabTo(warning->button(QMessageBox::Ok)));
    fakes::KeyAtFocus(key);
    EXPECT_FALSE(warning->isVisible()) << QTest::toString(key);
  }
}

TEST_F(QtAboutBoxTest, ClicksElsewhereAndKeysClose) {
  struct Case {
    bool key;
    QPoint at;
  };
  // The points lie right of the link, above it, and outside the 501 by 175 box altogether; the
  // last case sends a key and ignores its point.
  for (const Case& c : {Case{false, {300, 100}}, Case{false, {20, 20}}, Case{false, {-50, 400}},
                        Case{true, {}}}) {
    // A closed box cannot be tested again, so each case gets its own.
    box = std::make_unique<QtAboutBox>(nullptr, shell);
    box->show();
    if (c.key)
      QTest::keyClick(box.get(), Qt::Key_A);
    else
      Press(c.at);
    EXPECT_FALSE(box->isVisible()) << c.at.x() << "," << c.at.y();
    EXPECT_EQ(box->result(), QDialog::Accepted);
  }
  EXPECT_TRUE(shell.openedUrls.empty());
}

TEST_F(QtAboutBoxTest, ThePointerOverTheLinkHoversItAndChangesTheCursor) {
  // The cursor away from the link is sampled first, as the reference for the comparison below.
  Move(QPoint(300, 120));
  const Qt::CursorShape elsewhere = box->cursor().shape();
  const QPixmap elsewhereBitmap = box->cursor().pixmap();
  EXPECT_FALSE(box->Logic().Link().hovering);
  Move(QPoint(30, 80));
  EXPECT_TRUE(box->Logic().Link().hovering);
  EXPECT_EQ(box->Logic().Link().TextColor(), HyperlinkLabel::kHoverColor);
  // The hover cursor may be a standard shape or a picture, so a difference in shape, pixmap or
  // bitmap counts as a change.
  const bool changed = box->cursor().shape() != elsewhere ||
                       box->cursor().pixmap().toImage() != elsewhereBitmap.toImage() ||
                       box->cursor().bitmap().toImage() != QCursor(elsewhere).bitmap().toImage();
  EXPECT_TRUE(changed);
  Move(QPoint(30, 150));
  QTest::qWait(150);  // the hover test runs on the link's 100 ms timer
  EXPECT_FALSE(box->Logic().Link().hovering);
}

TEST_F(QtAboutBoxTest, ThePointerGrabIsTakenOnceTheBoxIsOnTheScreenAndTriedAgain) {
  const struct {
    const char* name;
    int refusals;  // before the system grants the grab; -1: never
  } cases[] = {{"granted at once", 0}, {"granted after a window manager mapped it", 3}, {"never granted", -1}};
  box.reset();  // one box at a time holds the mouse
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto shown = std::make_unique<QtAboutBox>(nullptr, shell);
    std::vector<bool> exposedAtEachTry;
    // Set before show, so that the first try already goes through it. The try is recorded before
    // the answer is worked out: with 3 refusals the list sizes 1, 2 and 3 give false and size 4
    // gives true, making four tries.
    shown->SetPointerGrab([&] {
      exposedAtEachTry.push_back(shown->windowHandle() && shown->windowHandle()->isExposed());
      return c.refusals >= 0 && static_cast<int>(exposedAtEachTry.size()) > c.refusals;
    });
    shown->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.get()));
    // The first try plus kGrabTries repeats.
    const int allTries = QtAboutBox::kGrabTries + 1;
    const auto expected = static_cast<std::size_t>(c.refusals >= 0 ? c.refusals + 1 : allTries);
    // The count is judged below, whether or not the wait ran out.
    (void)QTest::qWaitFor([&] { return exposedAtEachTry.size() >= expected; },
                          QtAboutBox::kGrabRetryMs * (allTries + 40));
    // Time for surplus tries to turn up before the count is taken.
    QTest::qWait(QtAboutBox::kGrabRetryMs * 4);
    const std::size_t tries = exposedAtEachTry.size();
    if (c.refusals >= 0) {
      EXPECT_EQ(tries, static_cast<std::size_t>(c.refusals + 1));
    } else {
      // With no grant the count is only bounded: at least one repeat, and no more than the limit.
      EXPECT_GE(tries, 2u);
      EXPECT_LE(tries, static_cast<std::size_t>(allTries));
    }
    // No try may come before the window is exposed.
    EXPECT_EQ(std::count(exposedAtEachTry.begin(), exposedAtEachTry.end(), false), 0);
    // Nothing more once granted or given up.
    QTest::qWait(QtAboutBox::kGrabRetryMs * 4);
    EXPECT_EQ(exposedAtEachTry.size(), tries);
    // Holds for the refused case too: Qt counts the box as mouse grabber whatever the replaced
    // function answered.
    EXPECT_EQ(QWidget::mouseGrabber(), shown.get());
  }
}

}  // namespace
}  // namespace tessarine
