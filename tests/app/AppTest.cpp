/*
 * Passes when the program links GApp and it is null.
 */
#include <gtest/gtest.h>

#include "app/CApplication.h"

TEST(App, Links)
{
	EXPECT_EQ(GApp, nullptr);
}
