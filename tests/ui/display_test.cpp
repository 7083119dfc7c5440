/*
 * Hands display and colour change messages to the handler and expects both high-colour answers to
 * stay true, while WM_PAINT is left unhandled.
 */
#include "ui/display.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayGui, TheAnswersSurviveAChangeOfTheDisplay) {
    for (const UINT message : {WM_DISPLAYCHANGE, WM_SYSCOLORCHANGE}) {
        EXPECT_TRUE(HandleDisplayChangeMessage(nullptr, message, 0, 0));
        EXPECT_TRUE(IsDisplayHighColor());
        EXPECT_TRUE(AreAllMonitorsHighColor());
    }
    EXPECT_FALSE(HandleDisplayChangeMessage(nullptr, WM_PAINT, 0, 0));
}

}  // namespace
