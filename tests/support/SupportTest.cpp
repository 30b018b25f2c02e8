/*
 * Pins down the edge cases of the small support classes: inclusive rectangle edges, byte offsets
 * in strings, and list order and removal. The tests share no state.
 */
#include <gtest/gtest.h>

#include "platform/support/BList.h"
#include "platform/support/BRect.h"
#include "platform/support/BString.h"

TEST(BRect, RightAndBottomAreInclusive)
{
	BRect rect(0, 0, 9, 4);
	EXPECT_EQ(rect.Width(), 9);
	EXPECT_EQ(rect.IntegerWidth(), 9);
	EXPECT_TRUE(rect.Contains(BPoint(9, 4)));
	EXPECT_FALSE(rect.Contains(BPoint(10, 4)));
	EXPECT_FALSE(BRect().IsValid());
}

TEST(BString, EditingKeepsBytes)
{
	BString text("### application|2000-09-11");
	EXPECT_EQ(text.FindLast('|'), 15);
	BString date;
	text.CopyInto(date, 16, 10);
	EXPECT_STREQ(date.String(), "2000-09-11");
	// Truncating first keeps 15 a valid offset; removing the four leading bytes first would shift
	// the bar to 11.
	text.Truncate(15).Remove(0, 4);
	EXPECT_STREQ(text.String(), "application");
	EXPECT_STREQ(BString("A-Z").ToLower().String(), "a-z");
	EXPECT_STREQ(BString().String(), "");
	EXPECT_STREQ(BString("a.b.c").ReplaceAll(".", ",").String(), "a,b,c");
}

TEST(BList, InsertRemoveAndSort)
{
	int a = 3, b = 1, c = 2;
	BList list;
	list.AddItem(&a);
	list.AddItem(&b, 0);
	list.AddItem(&c);
	EXPECT_EQ(list.CountItems(), 3);
	EXPECT_EQ(list.ItemAt(0), &b);
	EXPECT_EQ(list.ItemAt(3), nullptr);
	// The comparator receives pointers to the list's slots, not the items themselves, hence the
	// double dereference.
	list.SortItems([](const void* x, const void* y) {
		return **static_cast<int* const*>(x) - **static_cast<int* const*>(y);
	});
	EXPECT_EQ(list.ItemAt(0), &b);
	EXPECT_EQ(list.ItemAt(2), &a);
	// An index returns the removed item, a pointer returns whether it was found.
	EXPECT_EQ(list.RemoveItem(1), &c);
	EXPECT_FALSE(list.RemoveItem(&c));
}
