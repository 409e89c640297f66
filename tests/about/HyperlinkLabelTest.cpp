// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/HyperlinkLabel.h"

#include <gtest/gtest.h>

#include "fakes/PlatformFakes.h"
#include "fakes/RecordingHyperlinkHost.h"

namespace tessarine {
namespace {

using namespace fakes;

using fakes::RecordingHyperlinkHost;
using Calls = std::vector<std::string>;

// Drives a hyperlink label through its whole life: attaching to a host, hovering, being clicked,
// and reporting a link that would not open. The fake shell is told which result code to return and
// keeps the addresses and command lines it was given; the recording host logs font, repaint, timer
// and beep requests in one ordered list and keeps warnings and the tooltip apart. Hovering begins
// with a pointer move and ends with a timer tick outside the label or with a click.
TEST(HyperlinkLabel, ErrorTextsNameEveryKnownCodeAndNumberTheRest) {
  const std::string prefix = "Unable to open hyperlink:\n\n";
  struct Case {
    int code;
    const char* text;
  };
  // Codes without a text of their own, such as 1 and 7, are quoted as a number, negative ones
  // included. The lowest int is written as a subtraction because 2147483648 does not fit in an
  // int.
  for (const Case& c : {
           Case{0, "The operating system is out\nof memory or resources."},
           Case{2, "The specified file was not found."},
           Case{3, "The specified path was not found."},
           Case{5, "The operating system denied\naccess to the specified file."},
           Case{8, "There was not enough memory to complete the operation."},
           Case{11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
           Case{26, "A sharing violation occurred. "},
           Case{27, "The filename association is\nincomplete or invalid."},
           Case{28, "The DDE transaction could not\nbe completed because the request timed out."},
           Case{29, "The DDE transaction failed."},
           Case{30,
                "The DDE transaction could not\nbe completed because other DDE "
                "transactions\nwere being processed."},
           // What the desktop answers when nothing is set up to open web pages.
           Case{31, "No web browser is set up on this system."},
           Case{32, "The specified dynamic-link library was not found."},
           Case{7, "Unknown Error (7) occurred."},
           Case{1, "Unknown Error (1) occurred."},
           Case{-2147483647 - 1, "Unknown Error (-2147483648) occurred."},
       }) {
    EXPECT_EQ(HyperlinkLabel::ErrorText(c.code), prefix + c.text) << c.code;
  }
}

TEST(HyperlinkLabel, GotoUrlFallsBackToTheBrowserCommandLine) {
  const std::string url = "https://example.invalid/p";
  struct Case {
    int openResult;
    bool hasBrowser;
    const char* browser;
    const char* expectedCommand;  // nullptr: no command run
    int expected;
  };
  // Result 32 still falls back to the browser command, while 42 is returned as it is although a
  // browser is set. The quoted "%1" is looked for first, then the bare one; the command is cut
  // there, the rest dropped, and a space and the address added. So "browser -new %1 --x" loses
  // "--x" and keeps two spaces, and with both forms present the bare %1 stays in. With no
  // placeholder the address goes at the end.
  for (const Case& c : {
           Case{42, true, "never used", nullptr, 42},
           Case{33, false, "", nullptr, 33},
           Case{31, false, "", nullptr, 31},
           Case{2, true, "\"/usr/bin/browser\" \"%1\"", "\"/usr/bin/browser\"  https://example.invalid/p", 77},
           Case{2, true, "browser -new %1 --x", "browser -new  https://example.invalid/p", 77},
           Case{2, true, "browser %1 \"%1\"", "browser %1  https://example.invalid/p", 77},
           Case{2, true, "browser", "browser https://example.invalid/p", 77},
           Case{32, true, "", " https://example.invalid/p", 77},
       }) {
    fakes::FakeShell shell;
    shell.openUrlResult = c.openResult;
    shell.hasBrowser = c.hasBrowser;
    shell.browserCommandLine = c.browser;
    // 77 matches no open result in the table, so getting it back shows that the answer came from
    // the command.
    shell.runResult = 77;
    HyperlinkLabel label(shell);
    EXPECT_EQ(label.GotoURL(url), c.expected) << c.browser;
    EXPECT_EQ(shell.openedUrls, std::vector<std::string>{url});
    if (c.expectedCommand)
      EXPECT_EQ(shell.commandLines, std::vector<std::string>{c.expectedCommand});
    else
      EXPECT_TRUE(shell.commandLines.empty()) << c.browser;
  }
}

TEST(HyperlinkLabel, AttachSharesTextAndUrlAndLeavesThePlainFont) {
  fakes::FakeShell shell;
  {
    HyperlinkLabel label(shell);
    RecordingHyperlinkHost host;
    // With no address set, the label's text serves as the address too.
    EXPECT_EQ(label.Attach(host, "https://a.invalid/"), "https://a.invalid/");
    EXPECT_EQ(label.url, "https://a.invalid/");
    EXPECT_EQ(host.tooltip, "https://a.invalid/");
    EXPECT_TRUE(host.calls.empty());
    EXPECT_FALSE(label.Underlined());
  }
  {
    HyperlinkLabel label(shell);
    label.url = "https://b.invalid/";
    RecordingHyperlinkHost host;
    // The other way round: an empty text is filled from the address set beforehand.
    EXPECT_EQ(label.Attach(host, ""), "https://b.invalid/");
    label.SetURL("https://c.invalid/");
    EXPECT_EQ(host.tooltip, "https://c.invalid/");
  }
}

TEST(HyperlinkLabel, HoverColoursUnderlinesByModeAndEndsWhenThePointerLeaves) {
  struct Case {
    int mode;
    bool underlinedWhileHovering;
    bool underlinedAfter;
  };
  for (const Case& c : {Case{HyperlinkLabel::kUnderlineHover, true, false},
                        Case{HyperlinkLabel::kUnderlineNever, false, false},
                        Case{HyperlinkLabel::kUnderlineAlways, true, true}}) {
    fakes::FakeShell shell;
    HyperlinkLabel label(shell);
    RecordingHyperlinkHost host;
    label.Attach(host, " ");
    // The mode has to be set after Attach, which puts it back to underlining while hovering.
    label.SetUnderline(c.mode);
    EXPECT_EQ(label.TextColor(), 0xEE0000u);

    label.OnMouseMove();
    label.OnMouseMove();  // a second move while hovering changes nothing
    EXPECT_TRUE(label.hovering);
    EXPECT_TRUE(host.timerRunning);
    EXPECT_EQ(label.TextColor(), 0x0000FFu);
    EXPECT_EQ(label.Underlined(), c.underlinedWhileHovering) << c.mode;

    // Emptied so that the next check sees only what the tick inside the label asks for, which is
    // nothing.
    host.calls.clear();
    label.OnHoverTimer(true);
    EXPECT_TRUE(host.calls.empty());
    label.OnHoverTimer(false);
    EXPECT_FALSE(label.hovering);
    EXPECT_FALSE(host.timerRunning);
    EXPECT_EQ(label.Underlined(), c.underlinedAfter) << c.mode;
    EXPECT_EQ(host.calls.back(), "invalidate:10");
    EXPECT_EQ(label.TextColor(), 0xEE0000u);
  }
}

TEST(HyperlinkLabel, ModeChangesAndTheHoverTimerAskTheHostInOrder) {
  fakes::FakeShell shell;
  HyperlinkLabel label(shell);
  RecordingHyperlinkHost host;
  label.SetUnderline(HyperlinkLabel::kUnderlineAlways);  // no window yet: only remembered
  EXPECT_TRUE(host.calls.empty());
  label.Attach(host, " ");  // back to underline-while-hovering, with the plain font
  label.SetUnderline(HyperlinkLabel::kUnderlineAlways);
  label.SetUnderline(HyperlinkLabel::kUnderlineNever);
  label.OnMouseMove();
  label.OnHoverTimer(false);
  // By step: Attach undoes the remembered mode (normal font, repaint), the two mode changes each
  // set a font and repaint, the move repaints and starts the timer, and the tick outside stops the
  // timer, sets the normal font and repaints. In the never-underline mode the move asks for no
  // font, but the tick still does.
  EXPECT_EQ(host.calls, (Calls{"font:normal", "invalidate:0", "font:underlined", "invalidate:0",
                               "font:normal", "invalidate:0", "invalidate:0", "start:100/100",
                               "stop:100", "font:normal", "invalidate:10"}));
}

TEST(HyperlinkLabel, AFollowedLinkTurnsVisitedAndAFailureBeepsAndExplains) {
  fakes::FakeShell shell;
  HyperlinkLabel label(shell);
  RecordingHyperlinkHost host;
  label.Attach(host, "https://p.invalid/");
  label.OnMouseMove();

  label.OnClick();
  EXPECT_FALSE(label.hovering);
  EXPECT_TRUE(label.visited);
  EXPECT_EQ(label.TextColor(), 0x8B1A55u);
  EXPECT_TRUE(host.warnings.empty());
  EXPECT_EQ(shell.openedUrls, std::vector<std::string>{"https://p.invalid/"});

  shell.openUrlResult = 26;
  host.calls.clear();
  label.OnClick();
  // The flag follows the latest click, so a failure clears what the earlier success had set.
  EXPECT_FALSE(label.visited);
  // The click before had already ended the hover, so no timer stop or repaint comes with the beep.
  EXPECT_EQ(host.calls, Calls{"beep"});
  EXPECT_EQ(host.warnings, std::vector<std::string>{"Unable to open hyperlink:\n\nA sharing violation occurred. "
                                                    "\n\nThe page's address:\nhttps://p.invalid/"});
}

// The warning names the address, so that it can be copied by hand; a label
// without one says only why.
TEST(HyperlinkLabel, TheReportNamesTheAddressWhenThereIsOne) {
  fakes::FakeShell shell;
  HyperlinkLabel label(shell);
  // The report needs no attached host, only the code and the address, if one is set.
  EXPECT_EQ(label.ReportText(31), "Unable to open hyperlink:\n\nNo web browser is set up on this system.");
  label.SetURL("https://example.invalid/page?a=1");
  EXPECT_EQ(label.ReportText(31),
            "Unable to open hyperlink:\n\nNo web browser is set up on this system.\n\n"
            "The page's address:\nhttps://example.invalid/page?a=1");
  EXPECT_EQ(label.ReportText(7),
            "Unable to open hyperlink:\n\nUnknown Error (7) occurred.\n\nThe page's address:\n"
            "https://example.invalid/page?a=1");
}

}  // namespace
}  // namespace tessarine
