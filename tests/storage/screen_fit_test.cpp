// Where a window's frame may lie: inside the available area of one screen, on one screen or
// on two side by side.

#include "trs_screen_fit.hpp"

#include <gtest/gtest.h>

namespace {

// Checks the geometry that keeps a window's frame on a screen. Each FitCase runs through
// TrsFitFrame, which moves a frame and shrinks it only when it is larger than the chosen screen; a
// separate test covers TrsCentreFrame, which centres a size and shrinks it likewise.
struct FitCase {
  const char* what;
  QRect frame;
  QList<QRect> screens;
  QRect expected;
};

// Two screens side by side, the right one lower and smaller; the left one has a panel on top.
const QRect kLeft(0, 30, 1280, 770);
// Its right edge is at 1280+1024=2304 and its bottom at 100+668=768, so a frame 500 wide can start
// no further right than 1804.
const QRect kRight(1280, 100, 1024, 668);

// A frame over both screens goes to the one holding more of it: of 600 columns from 1200, 80 are
// on the left and 520 on the right.
const FitCase kCases[] = {
    {"inside stays", QRect(100, 80, 600, 400), {kLeft}, QRect(100, 80, 600, 400)},
    {"under the panel comes down", QRect(100, 0, 600, 400), {kLeft}, QRect(100, 30, 600, 400)},
    {"below the edge comes up", QRect(300, 600, 600, 400), {kLeft}, QRect(300, 400, 600, 400)},
    {"off to the right comes back", QRect(5000, 200, 600, 400), {kLeft}, QRect(680, 200, 600, 400)},
    {"off to the left and above", QRect(-3000, -3000, 600, 400), {kLeft}, QRect(0, 30, 600, 400)},
    {"taller than the screen shrinks", QRect(10, 10, 903, 829), {kLeft}, QRect(10, 30, 903, 770)},
    {"larger than the screen fills it", QRect(-5, -5, 3000, 2000), {kLeft}, kLeft},
    {"mostly on the right screen stays there",
     QRect(1200, 200, 600, 400),
     {kLeft, kRight},
     QRect(1280, 200, 600, 400)},
    {"off every screen goes to the nearest",
     QRect(2600, 300, 500, 300),
     {kLeft, kRight},
     QRect(1804, 300, 500, 300)},
    {"nearest below the left screen",
     QRect(100, 1500, 500, 300),
     {kLeft, kRight},
     QRect(100, 500, 500, 300)},
    {"no screens: unchanged", QRect(-500, -500, 10, 10), {}, QRect(-500, -500, 10, 10)},
};

class ScreenFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(ScreenFit, FrameLiesInsideOneScreen) {
  const FitCase& c = GetParam();
  const QRect fitted = TrsFitFrame(c.frame, c.screens);
  EXPECT_EQ(fitted, c.expected) << c.what;
  if (!c.screens.isEmpty()) {
    bool inside = false;
    // The frame must fit within a single screen; being covered by two together does not count.
    for (const QRect& s : c.screens) inside = inside || s.contains(fitted);
    EXPECT_TRUE(inside) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenFit, ::testing::ValuesIn(kCases));

TEST(ScreenCentre, CentresAndShrinksToTheScreen) {
  EXPECT_EQ(TrsCentreFrame(QSize(900, 790), QRect(0, 0, 1280, 800)), QRect(190, 5, 900, 790));
  // The height 825 is cut to 770, and the odd remainder (1280-911)/2 rounds down to 184.
  EXPECT_EQ(TrsCentreFrame(QSize(911, 825), kLeft), QRect(184, 30, 911, 770));
  EXPECT_EQ(TrsCentreFrame(QSize(400, 300), kRight), QRect(1592, 284, 400, 300));
}

}  // namespace
