// The fixture of a test that drives one window on the headless screen: the
// screen is installed afresh for each test, with no key held; the test makes
// its window, hands it over with Take() and shows it with ShowWindow(); the
// window quits when the test ends (one that stays busy is left alone: the
// test has failed then), and the keys the test left held are let go.
#pragma once

#include <gtest/gtest.h>

#include <Messenger.h>
#include <Window.h>
#include <headless/HeadlessDisplay.h>

#include "tests/support/WindowTestSupport.h"

namespace test_support
{

template <typename WindowType = BWindow> class HeadlessWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fScreen = &display::headless::Install();
        fScreen->ReleaseAll();
    }

    void TearDown() override
    {
        if (fWindow != nullptr &&
            fMessenger.LockTargetWithTimeout(test_support::kWatchdogMicros) == B_OK)
            fWindow->Quit();
        fWindow = nullptr;
        fScreen->ReleaseAll();
    }

    // Makes the window (made, not yet shown) the test's own.
    WindowType* Take(WindowType* window)
    {
        fWindow = window;
        fMessenger = BMessenger(window);
        fBarrier = window_test::Barrier::On(window);
        return window;
    }

    // Shows the window and waits until it has drawn; fId names it on the
    // screen.
    void ShowWindow()
    {
        fWindow->Show();
        fId = fScreen->FindWindow(fWindow->Title());
        ASSERT_NE(fId, display::kNoWindow);
        Sync();
    }

    // Waits until the window has handled what was sent to it before and
    // drawn.
    void Sync() { ASSERT_TRUE(fBarrier.Through()); }

    display::headless::HeadlessBackend* fScreen = nullptr;
    WindowType* fWindow = nullptr;
    BMessenger fMessenger;
    window_test::Barrier fBarrier;
    display::WindowId fId = display::kNoWindow;
};

} // namespace test_support
