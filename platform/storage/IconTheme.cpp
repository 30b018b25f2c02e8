#include "platform/storage/IconTheme.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QMimeType>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <unordered_map>
#include <utility>

#include "platform/interface/BBitmap.h"
#include "platform/interface/BitmapPrivate.h"
#include "platform/interface/GraphicsDefs.h"
#include "platform/storage/BMimeType.h"

namespace {

// After the user's theme and those it inherits: the desktop's default theme
// and the fallback every theme inherits.
const char* const FALLBACK_THEMES[] = {"Adwaita", "hicolor"};

struct ThemeDir {
	std::string path;  // relative to the theme: "16x16/mimetypes"
	int size;          // in pixels: the folder's size times its scale
	int minSize;       // the pixel sizes a scalable folder's pictures fit
	int maxSize;
};

// The user's theme, as the desktop names it to Qt; guarded by the cache's lock.
std::string GUserTheme;

// The folders that may hold themes, the user's before the shared ones, because the first match
// wins later. An empty XDG_DATA_DIRS counts as unset.
std::vector<std::string> IconBases()
{
	std::vector<std::string> bases;
	const char* home = getenv("HOME");
	const char* dataHome = getenv("XDG_DATA_HOME");
	if (dataHome != nullptr && dataHome[0] == '/')
		bases.push_back(std::string(dataHome) + "/icons");
	else if (home != nullptr && home[0] == '/')
		bases.push_back(std::string(home) + "/.local/share/icons");
	if (home != nullptr && home[0] == '/')
		bases.push_back(std::string(home) + "/.icons");
	const char* dataDirs = getenv("XDG_DATA_DIRS");
	std::string dirs = dataDirs != nullptr && dataDirs[0] != '\0' ? dataDirs
		: "/usr/local/share:/usr/share";
	size_t start = 0;
	while (start <= dirs.size()) {
		// The last piece has no colon after it, so the minimum turns "not found" into the end of
		// the text. "/a::/b" gives "/a/icons" and "/b/icons"; the empty piece is skipped.
		size_t end = std::min(dirs.find(':', start), dirs.size());
		if (end > start)
			bases.push_back(dirs.substr(start, end - start) + "/icons");
		start = end + 1;
	}
	return bases;
}

struct ThemeIndex {
	std::vector<ThemeDir> dirs;
	std::vector<std::string> inherits;
};

std::vector<std::string> SplitList(const std::string& text)
{
	std::vector<std::string> items;
	std::istringstream list(text);
	std::string item;
	while (std::getline(list, item, ',')) {
		item.erase(0, item.find_first_not_of(" \t\r"));
		item.erase(item.find_last_not_of(" \t\r") + 1);
		if (!item.empty())
			items.push_back(item);
	}
	return items;
}

// The theme's index: its folders (plain and scaled ones, each with its size
// in pixels) and the themes it inherits.
ThemeIndex ReadIndex(const std::vector<std::string>& bases, const std::string& theme)
{
	ThemeIndex index;
	for (const std::string& base : bases) {
		std::ifstream file(base + "/" + theme + "/index.theme");
		if (!file)
			continue;
		std::vector<std::string> listed;
		std::map<std::string, std::map<std::string, std::string>> sections;
		std::string line, section;
		while (std::getline(file, line)) {
			line.erase(line.find_last_not_of(" \t\r") + 1);
			if (!line.empty() && line[0] == '[' && line.back() == ']') {
				section = line.substr(1, line.size() - 2);
				continue;
			}
			const size_t equals = line.find('=');
			if (equals == std::string::npos || line[0] == '#')
				continue;
			std::string key = line.substr(0, equals), value = line.substr(equals + 1);
			key.erase(key.find_last_not_of(" \t") + 1);
			value.erase(0, value.find_first_not_of(" \t"));
			if (section == "Icon Theme" && (key == "Directories" || key == "ScaledDirectories")) {
				for (const std::string& dir : SplitList(value))
					listed.push_back(dir);
			} else if (section == "Icon Theme" && key == "Inherits")
				index.inherits = SplitList(value);
			else
				sections[section][key] = value;
		}
		for (const std::string& dir : listed) {
			std::map<std::string, std::string>& keys = sections[dir];
			const int size = std::atoi(keys["Size"].c_str());
			const int scale = std::max(1, std::atoi(keys["Scale"].c_str()));
			if (size <= 0)
				continue;
			int minSize = size, maxSize = size;
			const std::string type = keys["Type"];
			if (type == "Scalable") {
				minSize = keys.count("MinSize") != 0 ? std::atoi(keys["MinSize"].c_str()) : size;
				maxSize = keys.count("MaxSize") != 0 ? std::atoi(keys["MaxSize"].c_str()) : size;
			} else if (type == "Threshold") {
				const int threshold = keys.count("Threshold") != 0
					? std::atoi(keys["Threshold"].c_str()) : 2;
				minSize = size - threshold;
				maxSize = size + threshold;
			}
			index.dirs.push_back({dir, size * scale, minSize * scale, maxSize * scale});
		}
		break;
	}
	return index;
}

// The themes to look in, in turn: the user's, those it inherits (each before
// the ones they inherit), then the fallbacks.
std::vector<std::string> ThemeChain(const std::vector<std::string>& bases)
{
	std::vector<std::string> chain;
	std::vector<std::string> pending;
	if (!GUserTheme.empty())
		pending.push_back(GUserTheme);
	for (const char* theme : FALLBACK_THEMES)
		pending.push_back(theme);
	while (!pending.empty() && chain.size() < 32) {
		const std::string theme = pending.front();
		pending.erase(pending.begin());
		if (theme.empty() || theme.find('/') != std::string::npos
			|| std::find(chain.begin(), chain.end(), theme) != chain.end())
			continue;
		chain.push_back(theme);
		std::vector<std::string> inherits = ReadIndex(bases, theme).inherits;
		pending.insert(pending.begin(), inherits.begin(), inherits.end());
	}
	// hicolor last, whoever inherits it.
	auto hicolor = std::find(chain.begin(), chain.end(), "hicolor");
	if (hicolor != chain.end())
		std::rotate(hicolor, hicolor + 1, chain.end());
	return chain;
}

// The picture files of one folder of a theme, listed once: a name that the
// theme lacks (most type names) then costs no look-up on the disk.
class Folder {
public:
	explicit Folder(std::string path) : mPath(std::move(path)) {}

	// The file of the name's picture here, or "".
	std::string File(const std::string& name)
	{
		std::call_once(mListed, [this] { List(); });
		auto found = mNames.find(name);
		return found != mNames.end() ? mPath + "/" + name + found->second : std::string();
	}

private:
	void List()
	{
		DIR* dir = opendir(mPath.c_str());
		if (dir == nullptr)
			return;
		// Drawings only where an image reader knows them; a PNG beside one wins.
		static const bool svg = QImageReader::supportedImageFormats().contains("svg");
		while (const struct dirent* entry = readdir(dir)) {
			const std::string file = entry->d_name;
			if (file.size() <= 4)
				continue;
			const std::string suffix = file.substr(file.size() - 4);
			if (suffix == ".png")
				mNames[file.substr(0, file.size() - 4)] = suffix;
			else if (suffix == ".svg" && svg)
				mNames.emplace(file.substr(0, file.size() - 4), suffix);
		}
		closedir(dir);
	}

	std::string mPath;
	std::once_flag mListed;
	std::unordered_map<std::string, std::string> mNames;  // name and suffix
};

class Theme {
public:
	Theme()
	{
		const std::vector<std::string> bases = IconBases();
		for (const std::string& theme : ThemeChain(bases)) {
			// Most bases hold no folder of the theme: theirs would list nothing.
			std::vector<std::string> roots;
			for (const std::string& base : bases) {
				struct stat status;
				const std::string root = base + "/" + theme;
				if (stat(root.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
					roots.push_back(root + "/");
			}
			for (const ThemeDir& dir : ReadIndex(bases, theme).dirs) {
				for (const std::string& root : roots)
					mFolders.push_back({dir, std::make_unique<Folder>(root + dir.path)});
			}
			mThemeEnds.push_back(mFolders.size());
		}
		for (const std::string& base : bases)
			mPixmaps.push_back(std::make_unique<Folder>(base + "/../pixmaps"));
	}

	// The picture file of the name nearest the size, bigger ones before
	// smaller, in the first theme that has one; then the pixmaps.
	std::string Find(const std::string& name, int size)
	{
		for (const std::vector<const Entry*>& theme : Order(size)) {
			for (const Entry* entry : theme) {
				std::string file = entry->folder->File(name);
				if (!file.empty())
					return file;
			}
		}
		for (const auto& pixmaps : mPixmaps) {
			std::string file = pixmaps->File(name);
			if (!file.empty())
				return file;
		}
		return "";
	}

private:
	struct Entry {
		ThemeDir dir;
		std::unique_ptr<Folder> folder;
	};

	// Folders whose pictures fit the size first, then bigger ones (made
	// smaller they stay sharp), then smaller ones.
	static int Rank(const ThemeDir& dir, int size)
	{
		if (size >= dir.minSize && size <= dir.maxSize)
			return dir.size == size ? 0 : 1;
		return dir.minSize > size ? 2 + dir.minSize - size : 100000 + size - dir.maxSize;
	}

	// Each theme's folders in the order they are asked for a size; sorted
	// once per size.
	const std::vector<std::vector<const Entry*>>& Order(int size)
	{
		std::vector<std::vector<const Entry*>>& order = mOrders[size];
		if (!order.empty())
			return order;
		size_t begin = 0;
		for (size_t end : mThemeEnds) {
			std::vector<const Entry*>& sorted = order.emplace_back();
			for (size_t at = begin; at < end; at++)
				sorted.push_back(&mFolders[at]);
			std::stable_sort(sorted.begin(), sorted.end(), [size](const Entry* a, const Entry* b) {
				return Rank(a->dir, size) < Rank(b->dir, size);
			});
			begin = end;
		}
		return order;
	}

	// The folders of every theme in turn, each theme's in the order of its
	// index, each folder once per base; where each theme's end.
	std::vector<Entry> mFolders;
	std::vector<size_t> mThemeEnds;
	std::vector<std::unique_ptr<Folder>> mPixmaps;
	std::map<int, std::vector<std::vector<const Entry*>>> mOrders;
};

// An icon at one size: palette indices for the plain bitmap, and the picture
// at twice the size for scaled screens.
struct Icon {
	std::vector<uint8> pixels;
	QImage detail;
};

// Icons repeat across a million files: each name and size is read once.
class IconCache {
public:
	// The icon, with no pixels when the theme has none of the name.
	Icon Find(const std::string& name, int size)
	{
		std::lock_guard<std::mutex> guard(mLock);
		if (mTheme == nullptr)
			mTheme = std::make_unique<Theme>();
		auto key = std::make_pair(name, size);
		auto found = mIcons.find(key);
		if (found != mIcons.end())
			return found->second;
		Icon icon;
		QImage plain = Load(mTheme->Find(name, size), size);
		if (!plain.isNull()) {
			icon.pixels = Palette(plain, size);
			icon.detail = Load(mTheme->Find(name, 2 * size), 2 * size);
		}
		mIcons[key] = icon;
		return icon;
	}

	void UseTheme(const std::string& theme)
	{
		std::lock_guard<std::mutex> guard(mLock);
		if (theme == GUserTheme)
			return;
		GUserTheme = theme;
		mTheme.reset();
		mIcons.clear();
	}

private:
	// The picture at the size, centred on a transparent square.
	static QImage Load(const std::string& file, int size)
	{
		if (file.empty())
			return QImage();
		QFile picture(QString::fromStdString(file));
		if (!picture.open(QIODevice::ReadOnly))
			return QImage();
		QImage image;
		if (file.size() > 4 && file.compare(file.size() - 4, 4, ".svg") == 0) {
			// A drawing is drawn at the size, not drawn small and scaled.
			QImageReader reader(&picture, "svg");
			reader.setScaledSize(QSize(size, size));
			image = reader.read();
		} else
			image = bitmap_private::read_image(&picture);
		if (image.isNull())
			return image;
		image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
			.convertToFormat(QImage::Format_ARGB32);
		QImage square(size, size, QImage::Format_ARGB32);
		square.fill(Qt::transparent);
		const int left = (size - image.width()) / 2, top = (size - image.height()) / 2;
		for (int y = 0; y < image.height(); y++)
			std::copy_n(reinterpret_cast<const QRgb*>(image.constScanLine(y)), image.width(),
				reinterpret_cast<QRgb*>(square.scanLine(top + y)) + left);
		return square;
	}

	// The plain bitmap's palette indices: 8 bits a pixel, as the bitmaps
	// that ask for icons are.
	static std::vector<uint8> Palette(const QImage& image, int size)
	{
		std::vector<uint8> pixels(static_cast<size_t>(size * size), B_TRANSPARENT_MAGIC_CMAP8);
		for (int y = 0; y < size; y++) {
			for (int x = 0; x < size; x++) {
				QRgb pixel = image.pixel(x, y);
				if (qAlpha(pixel) >= 128)
					pixels[static_cast<size_t>(y * size + x)] = index_for_color(
						static_cast<uint8>(qRed(pixel)), static_cast<uint8>(qGreen(pixel)),
						static_cast<uint8>(qBlue(pixel)));
			}
		}
		return pixels;
	}

	std::mutex mLock;
	std::unique_ptr<Theme> mTheme;
	std::map<std::pair<std::string, int>, Icon> mIcons;
};

IconCache& Cache()
{
	// Built by the first caller; the language makes other threads wait until it is complete.
	static IconCache cache;
	return cache;
}

}  // namespace

status_t IconTheme::FillIcon(const std::vector<std::string>& names, BBitmap* icon,
	icon_size which)
{
	int size = static_cast<int>(which);
	if (icon == nullptr || icon->InitCheck() != B_OK || icon->ColorSpace() != B_CMAP8
		|| icon->Bounds().IntegerWidth() + 1 != size || icon->Bounds().IntegerHeight() + 1 != size)
		return B_BAD_VALUE;
	for (const std::string& name : names) {
		const Icon found = Cache().Find(name, size);
		if (found.pixels.empty())
			continue;
		uint8* bits = static_cast<uint8*>(icon->Bits());
		for (int y = 0; y < size; y++)
			std::copy_n(found.pixels.data() + y * size, size, bits + y * icon->BytesPerRow());
		icon->SetDetail(bitmap_private::from_image(found.detail));
		return B_OK;
	}
	return B_ERROR;
}

void IconTheme::UseTheme(const char* theme)
{
	Cache().UseTheme(theme != nullptr ? theme : "");
}

std::vector<std::string> IconTheme::NamesForType(const char* type)
{
	std::vector<std::string> names;
	if (!BMimeType::IsValid(type))
		return names;
	std::string text = type;
	// A prefix test; the executable icon goes first because FillIcon takes the first name that has
	// a picture.
	if (text.rfind(B_APP_MIME_TYPE, 0) == 0)
		names.push_back("application-x-executable");
	QMimeType known = QMimeDatabase().mimeTypeForName(QString::fromStdString(text));
	if (known.isValid()) {
		names.push_back(known.iconName().toStdString());
		names.push_back(known.genericIconName().toStdString());
	}
	std::string dashed = text;
	std::replace(dashed.begin(), dashed.end(), '/', '-');
	names.push_back(dashed);
	// "image/png" ends its list with "image-png" and "image-x-generic".
	names.push_back(text.substr(0, text.find('/')) + "-x-generic");
	return names;
}

bool IconTheme::IsInstalled(const char* name)
{
	const auto hasPicture = [name](const std::string& folder) {
		struct stat status;
		for (const char* suffix : {".png", ".svg", ".xpm"}) {
			if (stat((folder + name + suffix).c_str(), &status) == 0)
				return true;
		}
		return false;
	};
	for (const std::string& base : IconBases()) {
		const std::string theme = base + "/hicolor/";
		DIR* sizes = opendir(theme.c_str());
		if (sizes == nullptr)
			continue;
		bool found = false;
		// Once a picture is found the condition yields null without another read, so both outcomes
		// reach closedir. Names with a leading dot, "." and ".." among them, are skipped.
		while (const struct dirent* size = found ? nullptr : readdir(sizes))
			found = size->d_name[0] != '.' && hasPicture(theme + size->d_name + "/apps/");
		closedir(sizes);
		if (found)
			return true;
	}
	return false;
}
