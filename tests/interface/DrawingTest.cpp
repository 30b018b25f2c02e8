// What views draw, pixel for pixel: rectangles, lines, the drawing modes,
// bitmaps, view bitmaps; and the colours, the palette and the fonts.
#include <gtest/gtest.h>

#include <QApplication>

#include <functional>
#include <memory>

#include "platform/interface/BBitmap.h"
#include "platform/interface/BFont.h"
#include "platform/interface/BView.h"
#include "platform/interface/BWindow.h"
#include "platform/interface/InterfaceDefs.h"
#include "tests/common/TestApp.h"

namespace {

// All three are opaque, since comparing them with ColorAt() takes in the alpha as well as the
// colour.
constexpr rgb_color RED = {255, 0, 0, 255};
constexpr rgb_color BLUE = {0, 0, 255, 255};
constexpr rgb_color WHITE = {255, 255, 255, 255};

// A view that draws what a test gives it, in a window of its own.
class Canvas : public BView {
public:
	// The view covers 40 x 30 pixels, as edges are inclusive, and fills its window exactly. The
	// window is not shown here; white is what remains wherever a test paints nothing.
	Canvas() : BView(BRect(0, 0, 39, 29), "canvas", B_FOLLOW_NONE, B_WILL_DRAW)
	{
		SetViewColor(WHITE);
		mWindow = new BWindow(BRect(10, 10, 49, 39), "canvas", B_TITLED_WINDOW, 0);
		mWindow->AddChild(this);
	}
	~Canvas() override = default;

	void Draw(BRect) override
	{
		// Calling an empty std::function throws, and a test may leave paint unset to see only the
		// background.
		if (paint)
			paint(this);
	}

	// Gives a new bitmap that the caller must delete; the tests put it in a unique_ptr.
	BBitmap* Picture() { return picture_of(this); }
	void Close()
	{
		mWindow->Lock();
		mWindow->Quit();
		mWindow->Unlock();
	}

	std::function<void(BView*)> paint;

private:
	BWindow* mWindow;
};

TEST(Drawing, RectanglesAndLinesCoverTheirInclusiveEdges)
{
	test_app();
	Canvas* canvas = new Canvas;
	canvas->paint = [](BView* view) {
		view->SetHighColor(RED);
		// Both edges belong to the rectangle: columns 2 to 5 and rows 2 to 4, four by three
		// pixels. The checks look at the last pixel inside and the first one outside.
		view->FillRect(BRect(2, 2, 5, 4));
		view->SetHighColor(BLUE);
		view->StrokeRect(BRect(10, 2, 19, 11));
		// The number announced matches the two lines added. Each line brings its own colour, so
		// the blue set above does not affect the red one.
		view->BeginLineArray(2);
		view->AddLine(BPoint(0, 20), BPoint(9, 20), RED);
		view->AddLine(BPoint(30, 15), BPoint(30, 18), BLUE);
		view->EndLineArray();
	};
	std::unique_ptr<BBitmap> picture(canvas->Picture());
	ASSERT_NE(picture, nullptr);
	EXPECT_EQ(picture->ColorAt(2, 2), RED);
	EXPECT_EQ(picture->ColorAt(5, 4), RED);
	EXPECT_EQ(picture->ColorAt(6, 4), WHITE);
	EXPECT_EQ(picture->ColorAt(5, 5), WHITE);
	EXPECT_EQ(picture->ColorAt(10, 2), BLUE);
	EXPECT_EQ(picture->ColorAt(19, 11), BLUE);
	// Inside the stroked rectangle, which must leave its middle alone.
	EXPECT_EQ(picture->ColorAt(15, 6), WHITE);
	EXPECT_EQ(picture->ColorAt(0, 20), RED);
	EXPECT_EQ(picture->ColorAt(9, 20), RED);
	EXPECT_EQ(picture->ColorAt(10, 20), WHITE);
	EXPECT_EQ(picture->ColorAt(30, 15), BLUE);
	EXPECT_EQ(picture->ColorAt(30, 18), BLUE);
	EXPECT_EQ(picture->ColorAt(30, 19), WHITE);
	canvas->Close();
}

TEST(Drawing, ModesDecideWhatABitmapLeavesOfTheBackground)
{
	test_app();
	// Two pixels: red, and the palette's transparent index.
	BBitmap icon(BRect(0, 0, 1, 0), B_CMAP8);
	// A row is padded to a multiple of four bytes, so two one-byte pixels are followed by two
	// bytes that are not part of the picture.
	const uint8 pixels[4] = {index_for_color(RED), B_TRANSPARENT_MAGIC_CMAP8, 0, 0};
	icon.SetBits(pixels, 4, 0, B_CMAP8);
	struct ModeCase {
		drawing_mode mode;
		rgb_color first;
		rgb_color second;
	};
	// The first pixel is red over blue, the second the transparent index over blue. Copying writes
	// the transparent colour itself; the other two modes leave the blue. Blending takes the mean:
	// 255 and 0 give 127 or 128, depending on rounding.
	const ModeCase cases[] = {
		{B_OP_COPY, RED, B_TRANSPARENT_COLOR},
		{B_OP_OVER, RED, BLUE},
		{B_OP_BLEND, {127, 0, 128, 255}, BLUE},
	};
	for (const ModeCase& c : cases) {
		Canvas* canvas = new Canvas;
		canvas->SetViewColor(BLUE);
		// Captures the case and the icon by reference, which holds because the picture is taken
		// within the same round.
		canvas->paint = [&](BView* view) {
			view->SetDrawingMode(c.mode);
			view->DrawBitmap(&icon, BPoint(3, 3));
		};
		std::unique_ptr<BBitmap> picture(canvas->Picture());
		rgb_color first = picture->ColorAt(3, 3), second = picture->ColorAt(4, 3);
		// One level either way is allowed for the rounding of the mean.
		EXPECT_NEAR(first.red, c.first.red, 1) << "mode " << c.mode;
		EXPECT_NEAR(first.blue, c.first.blue, 1) << "mode " << c.mode;
		// Both sides are rebuilt from three components, which leaves the alpha out of this
		// comparison.
		EXPECT_EQ(make_color(second.red, second.green, second.blue), make_color(c.second.red,
			c.second.green, c.second.blue)) << "mode " << c.mode;
		canvas->Close();
	}
}

TEST(Drawing, CopyDrawsOpaqueOnScreenWhateverTheColoursAlpha)
{
	test_app();
	Canvas* canvas = new Canvas;
	canvas->paint = [](BView* view) {
		// The colour parts must stay at 245 while the alpha, also 245, must come out as 255.
		view->SetLowColor(make_color(245, 245, 245, 245));
		view->FillRect(BRect(0, 0, 9, 9), B_SOLID_LOW);
	};
	std::unique_ptr<BBitmap> picture(canvas->Picture());
	EXPECT_EQ(picture->ColorAt(4, 4), make_color(245, 245, 245, 255));
	canvas->Close();
}

TEST(Drawing, ViewBitmapsTileFromTheirDestinationWithoutASeam)
{
	test_app();
	// A 2 x 1 tile, red then blue, placed so that it starts at x = -1.
	BBitmap tile(BRect(0, 0, 1, 0), B_RGBA32);
	// Bytes run blue, green, red, alpha: the first four are the red pixel, the last four the blue
	// one.
	const uint8 bgra[8] = {0, 0, 255, 255, 255, 0, 0, 255};
	tile.SetBits(bgra, 8, 0, B_RGBA32);
	Canvas* canvas = new Canvas;
	// Moved left by one, the tile covers columns -1 and 0, so even columns are blue and odd ones
	// red: 0 and 2 blue, 1 and 39 red. Being one pixel high, it repeats on every row.
	canvas->SetViewBitmap(&tile, tile.Bounds(), tile.Bounds().OffsetByCopy(-1, 0));
	std::unique_ptr<BBitmap> picture(canvas->Picture());
	EXPECT_EQ(picture->ColorAt(0, 0), BLUE);
	EXPECT_EQ(picture->ColorAt(1, 0), RED);
	EXPECT_EQ(picture->ColorAt(2, 5), BLUE);
	EXPECT_EQ(picture->ColorAt(39, 29), RED);
	canvas->Close();
}

// A view that counts its paints.
class Counting : public BView {
public:
	Counting(BRect frame) : BView(frame, "", B_FOLLOW_NONE, B_WILL_DRAW) {}
	void Draw(BRect) override { draws++; }
	int draws = 0;
};

// A view with a colour of its own paints all it is asked to: its repaint
// leaves the view behind it alone; a transparent one's repaints that too.
TEST(Drawing, ARepaintOfAViewWithAColourPaintsNothingBehindIt)
{
	test_app();
	BWindow* window = new BWindow(BRect(10, 10, 89, 69), "layers", B_TITLED_WINDOW, 0);
	Counting* behind = new Counting(BRect(0, 0, 79, 59));
	Counting* front = new Counting(BRect(10, 10, 49, 39));
	window->AddChild(behind);
	behind->AddChild(front);
	window->Show();
	// Handling one event can post another, such as a paint after an update request, so the queue
	// is worked through several times.
	auto pump = [] {
		for (int round = 0; round < 5; round++)
			QApplication::processEvents();
	};
	for (const rgb_color color : {RED, B_TRANSPARENT_VIEW_COLOR}) {
		window->Lock();
		front->SetViewColor(color);
		window->Unlock();
		pump();
		window->Lock();
		// Zeroed only after the change of colour has been pumped through, so what is counted is
		// the one repaint asked for on the next line.
		behind->draws = front->draws = 0;
		front->Invalidate();
		window->Unlock();
		pump();
		EXPECT_EQ(front->draws, 1);
		// The front view lies wholly within the one behind, which therefore has to draw once if
		// the front is transparent and not at all if it is red.
		EXPECT_EQ(behind->draws, color == RED ? 0 : 1);
	}
	window->Lock();
	window->Quit();
	pump();
}

TEST(Drawing, ABitmapAcceptsAViewThatDrawsWithAlpha)
{
	test_app();
	// The last argument makes the bitmap accept child views, which is what allows AddChild()
	// below.
	BBitmap image(BRect(0, 0, 19, 9), B_RGBA32, true);
	auto* view = new BView(image.Bounds(), "", B_FOLLOW_NONE, 0);
	image.AddChild(view);
	ASSERT_TRUE(image.Lock());
	// Still in the default copy mode, so this fill replaces the pixels and brings their alpha to
	// 0. Under B_OP_ALPHA a colour with no alpha would change nothing.
	view->SetHighColor(0, 0, 0, 0);
	view->FillRect(image.Bounds());
	view->SetDrawingMode(B_OP_ALPHA);
	// Constant alpha takes the opacity from the high colour; the 255 set next makes the outline
	// fully opaque.
	view->SetBlendingMode(B_CONSTANT_ALPHA, B_ALPHA_COMPOSITE);
	view->SetHighColor(0, 0, 0, 255);
	view->StrokeRect(image.Bounds());
	// Waits until the drawing has reached the bitmap, whose pixels are read below.
	view->Sync();
	image.Unlock();
	// Taken out before it is deleted, so the bitmap does not keep a pointer to a dead view.
	image.RemoveChild(view);
	delete view;
	EXPECT_EQ(image.ColorAt(5, 5).alpha, 0);
	EXPECT_EQ(image.ColorAt(0, 0), make_color(0, 0, 0, 255));
	EXPECT_EQ(image.ColorAt(19, 9), make_color(0, 0, 0, 255));
}

TEST(Colors, TintsLightenBelowOneAndDarkenAboveIt)
{
	const rgb_color panel = {216, 216, 216, 255};
	struct TintCase {
		rgb_color color;
		float tint;
		uint8 expected;
	};
	// Above 1 a component is scaled by 2 minus the tint: 216 x 0.95 = 205.2, giving 205. Below 1
	// its distance to 255 is scaled by the tint, so black at B_LIGHTEN_2_TINT rises to 157. A tint
	// of 1 changes nothing.
	const TintCase cases[] = {
		{panel, 1.0f, 216},
		{panel, 1.05f, 205},
		{panel, B_DARKEN_MAX_TINT, 0},
		{panel, B_LIGHTEN_MAX_TINT, 255},
		{{0, 0, 0, 255}, B_LIGHTEN_2_TINT, 157},
	};
	for (const TintCase& c : cases) {
		rgb_color tinted = tint_color(c.color, c.tint);
		EXPECT_EQ(tinted.red, c.expected) << c.tint;
		EXPECT_EQ(tinted.blue, c.expected) << c.tint;
		EXPECT_EQ(tinted.alpha, c.color.alpha);
	}
	EXPECT_EQ(ui_color(B_PANEL_BACKGROUND_COLOR), panel);
}

// The nearest colour the long way: every index tried, the first of equally
// near ones taken.
uint8 NearestByTrial(const color_map* map, int r, int g, int b)
{
	int best = 0;
	// Above any real distance, the largest being 9 x 255 x 255 = 585225, so the first index tried
	// is always taken.
	long bestDistance = 0x7fffffff;
	// Stops at 254, because the last index stands for transparent and must not be matched by its
	// colour.
	for (int i = 0; i < 255; i++) {
		const rgb_color& c = map->color_list[i];
		long dr = c.red - r, dg = c.green - g, db = c.blue - b;
		// Squared differences weighted 3, 4 and 2: being off by 10 costs 300 in red, 400 in green
		// and 200 in blue.
		long distance = dr * dr * 3 + dg * dg * 4 + db * db * 2;
		// Strictly less, so that of two equally near colours the lower index stays.
		if (distance < bestDistance) {
			bestDistance = distance;
			best = i;
		}
	}
	return uint8(best);
}

TEST(Colors, NearestIndexIsTheNearestOfAllColours)
{
	const color_map* map = system_colors();
	for (int i = 0; i < 32768; i++) {
		// The table index packs five bits each of red, green and blue, with red on top.
		int r = (i >> 10) & 31, g = (i >> 5) & 31, b = i & 31;
		// Widens five bits to eight by repeating the top bits below: 31 becomes 248 + 7 = 255, 16
		// becomes 128 + 4 = 132, and 0 stays 0.
		r = r << 3 | r >> 2, g = g << 3 | g >> 2, b = b << 3 | b >> 2;
		ASSERT_EQ(map->index_map[i], NearestByTrial(map, r, g, b)) << i;
		ASSERT_EQ(index_for_color(uint8(r), uint8(g), uint8(b)), map->index_map[i]) << i;
	}
	// Every grey and every blend near the corners of the cube, where ties are.
	for (int v = 0; v < 256; v++) {
		for (int other : {0, 25, 26, 51, 76, 77, 230, 255}) {
			ASSERT_EQ(index_for_color(uint8(v), uint8(v), uint8(v)), NearestByTrial(map, v, v, v)) << v;
			ASSERT_EQ(index_for_color(uint8(v), uint8(other), uint8(v)),
				NearestByTrial(map, v, other, v)) << v << " " << other;
		}
	}
}

TEST(Colors, EveryPaletteColourFindsItsOwnIndexAndConvertsBack)
{
	const color_map* map = system_colors();
	EXPECT_EQ(map->color_list[B_TRANSPARENT_MAGIC_CMAP8], B_TRANSPARENT_COLOR);
	for (int i = 0; i < 255; i++) {
		rgb_color c = map->color_list[i];
		// Compares colours and not indices, so a colour held by two entries may be found at either
		// of them.
		EXPECT_EQ(map->color_list[index_for_color(c)], c) << i;
	}
	// An alpha of 0 decides the index by itself, whatever the colour parts are.
	EXPECT_EQ(index_for_color(make_color(1, 2, 3, 0)), B_TRANSPARENT_MAGIC_CMAP8);
	// A B_RGB32 picture turned into B_CMAP8 and read back.
	BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
	uint8 rgb[16 * 16 * 4];
	for (int p = 0; p < 256; p++) {
		// There are 256 pixels for 255 colours: the last pixel takes entry 0 again, which keeps
		// the transparent index out of the picture.
		rgb_color c = map->color_list[p % 255];
		rgb[p * 4] = c.blue, rgb[p * 4 + 1] = c.green, rgb[p * 4 + 2] = c.red, rgb[p * 4 + 3] = 255;
	}
	icon.SetBits(rgb, sizeof(rgb), 0, B_RGB32);
	// Sixteen one-byte pixels already make a multiple of four, so the rows have no padding and 16
	// x 16 = 256.
	EXPECT_EQ(icon.BitsLength(), 256);
	for (int p = 0; p < 256; p++)
		EXPECT_EQ(icon.ColorAt(p % 16, p / 16), map->color_list[p % 255]) << p;
}

TEST(Fonts, SystemFontsMeasureLikeTheirFaces)
{
	test_app();
	font_height height;
	be_plain_font->GetHeight(&height);
	EXPECT_GT(height.ascent, 0);
	EXPECT_GT(height.descent, 0);
	EXPECT_EQ(be_plain_font->StringWidth(""), 0);
	EXPECT_GT(be_plain_font->StringWidth("MIME types"), be_plain_font->StringWidth("MIME"));
	// Not strictly wider, as a bold face may have the same widths as the plain one.
	EXPECT_GE(be_bold_font->StringWidth("Illegal MIME Types"), be_plain_font->StringWidth("Illegal MIME Types"));
	// The narrowest and the widest letters must advance equally, which only a fixed-width face
	// gives.
	EXPECT_FLOAT_EQ(be_fixed_font->StringWidth("iiii"), be_fixed_font->StringWidth("WWWW"));
}

}
