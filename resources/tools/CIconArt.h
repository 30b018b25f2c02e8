#pragma once
// The program's icon: a warden's shield carrying a typed document. Drawn at
// any size; the platform's icons are the 8-bit colour-mapped form of it.
#include <string>

#include <QImage>

class CIconArt {
public:
	// The icon in full colour with alpha, size x size pixels.
	static QImage Render(int size, bool antialias);
	// size x size indices into the system colour map, row by row; 255 where
	// the icon is transparent.
	static std::string ColourMapped(int size);

private:
	static unsigned char NearestIndex(QRgb colour);
};
