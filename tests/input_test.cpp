/*
 * Feeds keys, clicks and focus changes to the game's window and checks what they do to the hero
 * and to the NPC "teste". Arrow keys set bits that the next ticks turn into movement; a click
 * turns the last pointer position into a target cell for "teste". InputTest mostly calls the
 * handlers directly, while the two delivery fixtures build SDL events and pass them through the
 * window, which adds the tracking of held keys and the capture of the mouse.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/virtual_keys.h"
#include "support/game_fixture.h"

namespace kelmoran_test {
namespace {

using InputTest = GameTest;

using platform::TMouseButton;
using platform::VK_DOWN;
using platform::VK_LEFT;
using platform::VK_RIGHT;
using platform::VK_UP;
using sprites_u::HeroOffsetX;
using sprites_u::HeroOffsetY;

TEST_F(InputTest, ArrowsSetAndClearMoveBits) {
  KeyDown(VK_RIGHT);
  KeyDown(VK_UP);
  // Right is 4 and up is 1, so both held give 5, and letting go of right leaves 1.
  EXPECT_EQ(Hero().MoveBits, 5);
  Tick();
  KeyUp(VK_RIGHT);
  EXPECT_EQ(Hero().MoveBits, 1);
  EXPECT_FALSE(Hero().Standing) << "another arrow is still held";
  const double y = HeroOffsetY;
  Tick();
  EXPECT_EQ(HeroOffsetY, y - 4.5);
  // The 4.5 is from the first tick, when right was still held. The second tick moved the hero up
  // alone.
  EXPECT_EQ(HeroOffsetX, 4.5);
  KeyUp(VK_UP);
  EXPECT_EQ(Hero().MoveBits, 0);
  EXPECT_TRUE(Hero().Standing);
  EXPECT_EQ(Hero().CurrentPattern(), 12) << "at once, the resting pose facing up";
}

// The codes 36 and 41 lie just outside the arrows' 37 to 40, so a range check off by one would
// show.
TEST_F(InputTest, EachArrowHasItsBitAndOtherKeysNone) {
  const struct {
    std::uint16_t key;
    std::uint8_t bit;
  } cases[] = {{VK_RIGHT, 4}, {VK_LEFT, 8}, {VK_UP, 1}, {VK_DOWN, 2}, {'A', 0}, {32, 0}, {36, 0}, {41, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // There is no key-up in this loop, so the bit of the case before would still be set.
    Hero().MoveBits = 0;
    KeyDown(c.key);
    // A repeated press must set the bit again, not add it: 4 + 4 for right would be 8, which is
    // left.
    KeyDown(c.key);  // auto-repeat
    EXPECT_EQ(Hero().MoveBits, c.bit);
  }
}

TEST_F(InputTest, AKeyReachesTheSameHandlerThroughTheWindowAndTheSurface) {
  int seen = 0;
  // Wraps a handler in one that counts and then calls the former handler, copied into the lambda
  // before it is replaced. With both the window's and the surface's handler wrapped, one key press
  // shows how often it is delivered.
  const auto count = [&seen](platform::TKeyEvent& handler) {
    handler = [&seen, inner = handler](platform::TObject* sender, std::uint16_t& key,
                                      platform::TShiftState shift) {
      ++seen;
      inner(sender, key, shift);
    };
  };
  count(Form().OnKeyDown);
  count(Form().Draw.OnKeyDown);
  KeyDown(VK_LEFT);
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(Hero().MoveBits, 8) << "running twice gives the same bits as once";
}

TEST_F(InputTest, ANonArrowKeyUpWithNothingHeldMakesTheHeroStand) {
  KeyDown(VK_DOWN);
  Tick(2);
  // Clears the bits behind the handlers' back, so the hero still counts as walking with nothing
  // held. The key-up of 'Q' has no bit to clear, but must still notice that none is left and put
  // him in the resting pose.
  Hero().MoveBits = 0;
  ASSERT_FALSE(Hero().Standing);
  KeyUp('Q');
  EXPECT_TRUE(Hero().Standing);
  EXPECT_EQ(Hero().Phase, 0.0);
  EXPECT_EQ(Hero().CurrentPattern(), 0);
}

TEST_F(InputTest, LosingTheFocusReleasesHeldArrows) {
  KeyDown(VK_RIGHT);
  KeyDown(VK_DOWN);
  Tick(2);
  Form().Deactivate();
  EXPECT_EQ(Hero().MoveBits, 0);
  EXPECT_TRUE(Hero().Standing);
  const double x = HeroOffsetX;
  Tick(3);
  EXPECT_EQ(HeroOffsetX, x) << "the hero does not walk on by itself";
}

TEST_F(InputTest, TheWindowsFocusEventsDriveActivityAndTheRelease) {
  KeyDown(VK_LEFT);
  SendWindowEvent(Form(), SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_FALSE(HeadlessApplication().Active()) << "the frame timer pauses";
  EXPECT_EQ(Hero().MoveBits, 0);
  // Getting the focus back makes the application active again, which also leaves the shared
  // application ready for the tests that follow.
  SendWindowEvent(Form(), SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_TRUE(HeadlessApplication().Active());
  EXPECT_EQ(Hero().MoveBits, 0) << "the released key stays released";
}

// Keys and focus changes as SDL delivers them to the window, and what the game's handlers
// receive: each key-up, and the deactivation (as 0).
class KeyDeliveryTest : public GameTest {
 protected:
  enum Kind { Down, Up, FocusLost, FocusGained };
  struct Step {
    Kind kind;
    SDL_Scancode key = SDL_SCANCODE_UNKNOWN;
  };

  // The base class has to go first, as it provides the window whose handlers are wrapped here.
  // Each wrapper notes the event before it calls the game's own handler, so the list keeps the
  // order of delivery, with the key-ups ahead of the 0 of the deactivation.
  void SetUp() override {
    GameTest::SetUp();
    Form().OnKeyUp = [this, inner = Form().OnKeyUp](platform::TObject* sender, std::uint16_t& key,
                                                    platform::TShiftState shift) {
      received_.push_back(key);
      inner(sender, key, shift);
    };
    Form().OnDeactivate = [this, inner = Form().OnDeactivate](platform::TObject* sender) {
      received_.push_back(0);
      inner(sender);
    };
  }

  // Only the scancode of the key is filled in and the rest of the event stays zero, so the
  // translation to a virtual key has to work from the scancode alone.
  void Send(const Step& step) {
    if (step.kind == FocusLost || step.kind == FocusGained) {
      SendWindowEvent(Form(), step.kind == FocusLost ? SDL_WINDOWEVENT_FOCUS_LOST
                                                     : SDL_WINDOWEVENT_FOCUS_GAINED);
      return;
    }
    SDL_Event event{};
    event.type = step.kind == Down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = SDL_GetWindowID(Form().Window());
    event.key.keysym.scancode = step.key;
    Form().HandleEvent(event);
  }

  std::vector<std::uint16_t> received_;
};

TEST_F(KeyDeliveryTest, TheKeyboardGoneEveryKeyStillDownIsDeliveredUpOnce) {
  // A key is delivered up once, by its own key-up or by the loss of the focus, whichever comes
  // first. In the second case up is let go by hand, so the loss adds just left and then 0. A
  // repeated press still counts as one key, and a second loss finds nothing held and adds only 0.
  // A key pressed while the focus was away is released at the next loss.
  const struct {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::uint16_t> received;
  } cases[] = {
      {"two arrows held",
       {{Down, SDL_SCANCODE_RIGHT}, {Down, SDL_SCANCODE_UP}, {FocusLost}},
       {VK_RIGHT, VK_UP, 0}},
      {"one let go before, one held",
       {{Down, SDL_SCANCODE_UP}, {Down, SDL_SCANCODE_LEFT}, {Up, SDL_SCANCODE_UP}, {FocusLost}},
       {VK_UP, VK_LEFT, 0}},
      {"an auto-repeated arrow, the focus lost twice",
       {{Down, SDL_SCANCODE_DOWN}, {Down, SDL_SCANCODE_DOWN}, {FocusLost}, {FocusLost}},
       {VK_DOWN, 0, 0}},
      {"the focus back, then lost again",
       {{Down, SDL_SCANCODE_RIGHT}, {FocusLost}, {FocusGained}, {FocusLost}},
       {VK_RIGHT, 0, 0}},
      {"a key that went down while the focus was away",
       {{FocusLost}, {Down, SDL_SCANCODE_LEFT}, {FocusGained}, {FocusLost}},
       {0, VK_LEFT, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    received_.clear();
    for (const Step& step : c.steps) Send(step);
    EXPECT_EQ(received_, c.received);
    // The last step of these cases leaves the application inactive. It is made active again before
    // the ticks, so that a hero left with a bit set would be seen to walk, and the next case
    // starts with the focus.
    SendWindowEvent(Form(), SDL_WINDOWEVENT_FOCUS_GAINED);
    const double x = HeroOffsetX, y = HeroOffsetY;
    Tick(2);
    EXPECT_EQ(HeroOffsetX, x) << "the hero does not walk on by itself";
    EXPECT_EQ(HeroOffsetY, y);
  }
}

// The division by 32 rounds towards zero: -20 gives column 0 and -40 gives -1, where rounding down
// would give -1 and -2. Nothing is clamped to the view, so 2432 gives column 76.
TEST_F(InputTest, AClickOrdersTesteToThePointersScreenCell) {
  const struct {
    int x, y;
    int column, row;
  } cases[] = {{0, 0, 0, 0}, {31, 31, 0, 0}, {32, 63, 1, 1}, {100, 70, 3, 2}, {474, 263, 14, 8},
               {-20, 10, 0, 0}, {-40, 10, -1, 0}, {2432, 5, 76, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    Form().Draw.MouseMove(0, c.x, c.y);
    EXPECT_EQ(Form().MouseX, c.x);
    EXPECT_EQ(Form().MouseY, c.y);
    Form().Draw.MouseUp(TMouseButton::mbLeft, 0, 999, 999);  // the release's own place is unused
    sprites_u::TNPC& teste = *Npc("teste");
    // No tick runs in this loop, so "teste" stays in its cell. When the click is in its own column
    // or row, that target is not checked; the bits for left and right (8 and 4) must then be
    // clear.
    if (c.column != teste.Column) {
      EXPECT_EQ(teste.TargetColumn, c.column);
    }
    if (c.row != teste.Row) {
      EXPECT_EQ(teste.TargetRow, c.row);
    }
    EXPECT_EQ((teste.MoveBits & 12) != 0, c.column != teste.Column);
  }
}

// The hero is moved far off so that the view scrolls. The pointer position starts at (0, 0) and
// the release does not change it, so the order is for cell (0, 0). After the move, (100, 70) / 32
// gives (3, 2) as screen cells.
TEST_F(InputTest, AClickBeforeAnyMoveOrdersTheTopLeftCellWhereverTheViewIs) {
  PutHero(40, 30, 0, 0);
  Tick();
  Form().Draw.MouseUp(TMouseButton::mbRight, 0, 300, 200);
  EXPECT_EQ(Npc("teste")->TargetColumn, 0);
  EXPECT_EQ(Npc("teste")->TargetRow, 0);
  EXPECT_EQ(Npc("teste")->MoveBits, sprites_u::MoveLeft | sprites_u::MoveUp);
  Form().Draw.MouseMove(0, 100, 70);
  Form().Draw.MouseUp(TMouseButton::mbLeft, 0, 100, 70);
  EXPECT_EQ(Npc("teste")->TargetColumn, 3) << "the scroll is not added";
  EXPECT_EQ(Npc("teste")->TargetRow, 2);
}

TEST_F(InputTest, EveryButtonGivesTheOrderAndASecondClickMidWalkANewOne) {
  for (TMouseButton button : {TMouseButton::mbLeft, TMouseButton::mbRight, TMouseButton::mbMiddle,
                              TMouseButton::mbExtra1, TMouseButton::mbExtra2}) {
    SCOPED_TRACE(static_cast<int>(button));
    Npc("teste")->PlaceAt(4, 6);
    Form().Draw.MouseMove(0, 300, 100);
    Form().Draw.MouseUp(button, 0, 300, 100);
    EXPECT_EQ(Npc("teste")->TargetColumn, 9);
  }
  Tick(10);
  const double offsetX = Npc("teste")->OffsetX;
  // Needed for the last check, which would prove little if "teste" stood exactly on a cell.
  ASSERT_GT(offsetX, 0.0);
  // (40, 230) / 32 is cell (1, 7), to the left of "teste" and below it, so both directions turn
  // round in the middle of the walk.
  Form().Draw.MouseMove(0, 40, 230);
  Form().Draw.MouseUp(TMouseButton::mbLeft, 0, 40, 230);
  EXPECT_EQ(Npc("teste")->MoveBits, sprites_u::MoveLeft | sprites_u::MoveDown);
  EXPECT_EQ(Npc("teste")->OffsetX, offsetX) << "the walk goes on from between cells";
}

TEST_F(InputTest, ClicksDoNothingOnceTesteIsGoneAndNeverOrderTeste2) {
  Form().Draw.MouseMove(0, 300, 200);
  Form().Draw.MouseUp(TMouseButton::mbLeft, 0, 300, 200);
  EXPECT_EQ(Npc("teste2")->MoveBits, 0);
  // Later clicks must cope with there being no "teste" in the roster, and must not pass the order
  // on to the NPC that is left.
  Form().RemoveNpc(Form().NpcRoster->IndexOf("teste"));
  ASSERT_EQ(Form().Engine.Engine.Count(), 2) << "teste was freed with its roster entry";
  Form().Draw.MouseUp(TMouseButton::mbLeft, 0, 300, 200);
  EXPECT_EQ(Npc("teste2")->MoveBits, 0);
  EXPECT_EQ(Npc("teste2")->TargetColumn, 2);
}

// Mouse events as SDL delivers them to the window.
class MouseDeliveryTest : public GameTest {
 protected:
  // SDL_Event is a union, so only the member that belongs to the type is filled. A motion carries
  // a mask of the buttons held, a press or release the number of one button.
  void Send(Uint32 type, int x, int y, Uint8 button = 0, Uint32 held = 0) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
      event.motion.windowID = SDL_GetWindowID(Form().Window());
      event.motion.x = x;
      event.motion.y = y;
      event.motion.state = held;
    } else {
      event.button.windowID = SDL_GetWindowID(Form().Window());
      event.button.x = x;
      event.button.y = y;
      event.button.button = button;
    }
    Form().HandleEvent(event);
  }
};

// The surface is 475 x 264, so (-50, 30) lies outside and is ignored until the left button goes
// down over it. While it is held, (-50, 600) counts and gives cell (-1, 18). After the release the
// mouse is free again and the last position stays.
TEST_F(MouseDeliveryTest, TheLeftButtonPressedOverTheSurfaceKeepsTheMouseOutsideIt) {
  Send(SDL_MOUSEMOTION, 100, 70);
  Send(SDL_MOUSEMOTION, -50, 30);
  EXPECT_EQ(Form().MouseX, 100) << "outside, without the left button, moves are not ours";
  Send(SDL_MOUSEBUTTONDOWN, 100, 70, SDL_BUTTON_LEFT);
  Send(SDL_MOUSEMOTION, -50, 600, 0, SDL_BUTTON_LMASK);
  EXPECT_EQ(Form().MouseX, -50);
  EXPECT_EQ(Form().MouseY, 600);
  Send(SDL_MOUSEBUTTONUP, -50, 600, SDL_BUTTON_LEFT);
  EXPECT_EQ(Npc("teste")->TargetColumn, -1) << "the release outside still gives the order";
  EXPECT_EQ(Npc("teste")->TargetRow, 18);
  Send(SDL_MOUSEMOTION, -70, 600);
  EXPECT_EQ(Form().MouseX, -50) << "released: moves outside are no longer ours";
}

// With the right button held, x = 600 is beyond the surface and the position stays at its initial
// 0. Back over the surface the move counts, and the right button's release orders column 200 / 32
// = 6.
TEST_F(MouseDeliveryTest, AnotherButtonHeldDoesNotCaptureTheMouse) {
  Send(SDL_MOUSEBUTTONDOWN, 100, 70, SDL_BUTTON_RIGHT);
  Send(SDL_MOUSEMOTION, 600, 70, 0, SDL_BUTTON_RMASK);
  EXPECT_EQ(Form().MouseX, 0);
  Send(SDL_MOUSEMOTION, 200, 70, 0, SDL_BUTTON_RMASK);
  Send(SDL_MOUSEBUTTONUP, 200, 70, SDL_BUTTON_RIGHT);
  EXPECT_EQ(Form().MouseX, 200);
  EXPECT_EQ(Npc("teste")->TargetColumn, 6);
}

}  // namespace
}  // namespace kelmoran_test
