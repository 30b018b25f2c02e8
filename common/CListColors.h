#pragma once
// The colours of the lists' rows: on a light palette the design's white,
// black and greys; on any other (a dark one) the same steps between the
// palette's list background and text, so rows stay readable. The selection's
// colour is the design's on every palette, with black text on it.
#include "platform/interface/InterfaceDefs.h"
#include "platform/support/SupportDefs.h"
#include "platform/support/rgb_color.h"

class CListColors {
public:
	static rgb_color Base() { return ui_color(B_LIST_BACKGROUND_COLOR); }
	static rgb_color Text() { return ui_color(B_LIST_ITEM_TEXT_COLOR); }
	// The text on a row: black on the selection's colour.
	static rgb_color Ink(bool selected) { return selected ? rgb_color{0, 0, 0, 255} : Text(); }
	// steps of 255 from the base toward the text: on white and black the
	// grey 255 − steps.
	static rgb_color Toward(uint8 steps, uint8 alpha = 255)
	{
		const rgb_color base = Base();
		const rgb_color text = Text();
		auto mix = [steps](uint8 from, uint8 to) {
			return static_cast<uint8>((from * (255 - steps) + to * steps + 127) / 255);
		};
		return {mix(base.red, text.red), mix(base.green, text.green), mix(base.blue, text.blue), alpha};
	}
	// The design's greys as such steps.
	static rgb_color GroupBackground() { return Toward(10, 245); }
	static rgb_color GroupLine() { return Toward(47, 245); }
	static rgb_color Dim() { return Toward(127); }
	static rgb_color Faint() { return Toward(63); }
};
