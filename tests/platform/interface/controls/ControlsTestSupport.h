// What the control, menu and alert tests share: the window test helpers and
// the headless screen.
#pragma once

#include <gtest/gtest.h>

#include <AppDefs.h>
#include <headless/HeadlessDisplay.h>

#include "tests/support/WindowTestSupport.h"

namespace controls_test = window_test;
